/*
 * Runs a generator from its command line: parses the arguments, loads the producer, and prints the
 * document the generator's `write` returns. Errors travel as exceptions, and their type decides
 * the exit status.
 */
#include "GeneratorCommandLine.h"

#include <GenTL/GenTL_producer_ext.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace qrv_feature_doc {
namespace {

// A type of its own, so that `run_generator` can tell a wrong call (status 2, with a hint to
// --help) from a failed run (status 1).
struct bad_arguments : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct options {
    std::string producer;
    std::string notes;
};

options parse(int argc, char** argv, const std::string& default_notes)
{
    options parsed{{}, default_notes};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--notes") {
            if (i + 1 == argc)
                throw bad_arguments("--notes needs a file");
            parsed.notes = argv[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            throw bad_arguments("unknown option " + argument);
        } else if (parsed.producer.empty()) {
            parsed.producer = argument;
        } else {
            throw bad_arguments("one producer only, not also " + argument);
        }
    }
    // Also reached when the producer is given as an empty argument, since an empty name counts as
    // not given.
    if (parsed.producer.empty())
        throw bad_arguments("no producer file");
    return parsed;
}

void print_lines(const std::string& tool, const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        std::fprintf(stderr, "%s: %s\n", tool.c_str(), line.c_str());
}

} // namespace

void throw_problems(const std::vector<std::string>& problems, const std::string& advice)
{
    if (problems.empty())
        return;
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    // The newline after each problem puts `advice` on a line of its own, and `print_lines` later
    // prefixes every line with the tool's name.
    throw std::runtime_error(text + advice);
}

int run_generator(int argc, char** argv, const Generator& generator)
{
    // Help is looked for before any parsing, so it wins even where the other arguments are wrong:
    // `--notes --help` prints the usage.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(generator.usage.c_str(), stdout);
            return 0;
        }
    options parsed;
    try {
        parsed = parse(argc, argv, generator.default_notes);
    } catch (const bad_arguments& error) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", generator.name.c_str(), error.what(),
                     generator.name.c_str());
        return 2;
    }
    // Must come before the producer is loaded, so that neither its loading nor its later calls
    // find the variable set.
    unsetenv(HCY_CONFIG_FILE_VARIABLE);
    try {
        GenTL::Consumer::ProducerModule gentl(parsed.producer);
        if (!gentl.missing_standard().empty())
            throw std::runtime_error(parsed.producer + " is no GenTL producer: it lacks " +
                                     gentl.missing_standard().front());
        // `write` returns the whole document before anything is printed, so a generator that
        // throws leaves standard output empty.
        std::fputs(generator.write(gentl, parsed.notes).c_str(), stdout);
    } catch (const std::exception& error) {
        print_lines(generator.name, error.what());
        return 1;
    }
    return 0;
}

} // namespace qrv_feature_doc
