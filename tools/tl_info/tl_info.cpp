// qrv_tl_info: loads a GenTL producer as a consumer does and prints its transport-layer identity.
#include "ProducerLoading.h"
#include "ProducerLocation.h"
#include "ShownText.h"
#include "StandardOutput.h"
#include "ToolCommandLine.h"

#include <GenTL/GenTL.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace GenTL;

namespace {

// A failure, on stderr, as "qrv_tl_info: <text>"; the text shows what came from outside already.
void print_failure(const std::string& text)
{
    // The text goes in as an argument, not as the format, so a percent sign in a path or a
    // producer's message prints as it is.
    std::fprintf(stderr, "qrv_tl_info: %s\n", text.c_str());
}

std::string usage_text()
{
    return "usage: qrv_tl_info [producer.cti]\n"
           "  producer.cti  the producer file (default: the first .cti in the " +
           std::string(qrv_tools::producer_path_variable) + " folders, else in\n"
           "                " QRV_PRODUCER_FROM_TOOLS " from the tool's folder); a name without a folder is the file\n"
           "                in the current folder, and one that starts with '-' is given as ./-name\n"
           "  --help, -h    this text\n"
           "  --version     the version\n"
           "Prints what the producer's GCGetInfo answers: its ID, vendor, model, version, transport type, file, path\n"
           "and name. The exit status is 0 when it printed them, 1 when the producer could not be loaded or\n"
           "initialised or standard output could not be written, 2 for a wrong command line.\n";
}

// The producer path given, empty for the default, or what is wrong with the command line.
struct command_line {
    // Stays empty when no argument named a producer; run then searches for the default.
    std::string producer_path;
    // Empty means the command line was accepted, and run tests this before it looks at the path.
    std::string error;
};

// Stops at the first argument it refuses and returns that error with an empty path, so a path
// taken from an earlier argument is dropped.
command_line parse(const std::vector<std::string>& args)
{
    command_line parsed;
    for (const std::string& arg : args) {
        // Every argument that starts with '-' is an option, as for qrv_grab.
        if (arg.starts_with("-"))
            return {{}, qrv_tools::unknown_option(arg, qrv_tools::information_options)};
        if (auto refused = qrv_tools::take_producer_argument(arg, parsed.producer_path))
            return {{}, std::move(*refused)};
    }
    return parsed;
}

// Returns the exit status. Only a failed GCInitLib gives 1; a query the producer refuses just
// leaves its row out.
int print_identity(Consumer::ProducerModule& gentl)
{
    if (const GC_ERROR status = gentl.GCInitLib(); status != GC_ERR_SUCCESS) {
        print_failure(qrv_tools::call_failure(gentl, "GCInitLib", status));
        return 1;
    }
    // A path, a file name and an ID that holds a path are shown longer than a name.
    const struct {
        TL_INFO_CMD command;
        const char* label;
        std::size_t longest;
    } rows[] = {{TL_INFO_ID, "ID", qrv_tools::longest_path_shown},
                {TL_INFO_VENDOR, "Vendor", text::shown_length},
                {TL_INFO_MODEL, "Model", text::shown_length},
                {TL_INFO_VERSION, "Version", text::shown_length},
                {TL_INFO_TLTYPE, "Type", text::shown_length},
                {TL_INFO_NAME, "File", qrv_tools::longest_path_shown},
                {TL_INFO_PATHNAME, "Path", qrv_tools::longest_path_shown},
                {TL_INFO_DISPLAYNAME, "Name", text::shown_length}};
    for (const auto& row : rows) {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        // The first call passes no buffer and only asks for the size, which the second call needs
        // for its buffer.
        if (gentl.GCGetInfo(row.command, &type, nullptr, &size) != GC_ERR_SUCCESS)
            continue;
        std::string answer(size, '\0');
        if (gentl.GCGetInfo(row.command, &type, answer.data(), &size) != GC_ERR_SUCCESS)
            continue;
        // Cuts the answer at its first NUL. "GEV" with its terminator has size 4, find gives 3 and
        // three characters stay; without a NUL, find gives npos, the largest value, and min keeps
        // the whole size.
        answer.resize(std::min(answer.find('\0'), answer.size()));
        std::string line = row.label;
        // Pads the label to 8 columns so the values line up: "ID" gains six spaces, "Version" one.
        // The max keeps a longer label from being cut by resize.
        line.resize(std::max<std::size_t>(line.size(), 8), ' ');
        qrv_tools::write_output(line + " " + text::printable(answer, row.longest) + "\n");
    }
    gentl.GCCloseLib();
    return 0;
}

int run(const std::vector<std::string>& args)
{
    // Comes before parse and the producer search, so these options are answered even where no
    // producer is installed.
    if (const auto answer = qrv_tools::information_answer(args, "qrv_tl_info", usage_text())) {
        qrv_tools::write_output(*answer);
        return 0;
    }
    const command_line parsed = parse(args);
    if (!parsed.error.empty()) {
        // The error quotes the command line.
        print_failure(qrv_tools::shown_path(parsed.error));
        std::fputs(usage_text().c_str(), stderr);
        return 2;
    }
    // A search that finds nothing becomes an empty path, so the one check below covers it.
    const std::string path =
        parsed.producer_path.empty() ? qrv_tools::find_producer().value_or("") : parsed.producer_path;
    if (path.empty()) {
        print_failure(qrv_tools::no_producer_found());
        return 1;
    }
    // Holds the module that print_identity uses by reference, so it has to live until that call
    // returns.
    const auto loaded = qrv_tools::load_producer(path);
    if (!loaded.module) {
        print_failure(loaded.error);
        return 1;
    }
    return print_identity(*loaded.module);
}

} // namespace

int main(int argc, char** argv)
{
    // The program name is skipped. run finishes before checked_exit_status is entered, so all rows
    // have been handed to write_output by then.
    return qrv_tools::checked_exit_status("qrv_tl_info", run({argv + 1, argv + argc}));
}
