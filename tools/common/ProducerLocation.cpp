/*
 * Finds a producer file and checks a path before the loader sees it. find_producer tries the
 * directories of the environment variable first and the installed folder second, so a producer in
 * a listed directory wins over the installed one. take_producer_argument accepts a path from the
 * command line instead, and loadable_path tells whether a path names a regular file.
 */
#include "ProducerLocation.h"
#include "ShownText.h"

#include <platform/environment.h>
#include <platform/module_path.h>
#include <platform/utf8_path.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

namespace qrv_tools {

namespace {

// The first file ending in ".cti" in the folder, by name.
std::optional<std::string> first_producer_in(const std::filesystem::path& directory)
{
    // With an error code, a directory that cannot be opened gives an empty range instead of an
    // exception, so the search goes on to the next one.
    std::error_code ec;
    std::vector<std::filesystem::path> producers;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".cti")
            producers.push_back(entry.path());
    if (producers.empty())
        return std::nullopt;
    // Directory iteration has no fixed order; taking the smallest path makes the choice the same
    // on each run.
    return platform::utf8_of(*std::min_element(producers.begin(), producers.end()));
}

} // namespace

std::optional<std::string> find_producer_on_path()
{
    const std::optional<std::string> variable = platform::environment_variable(producer_path_variable);
    if (!variable)
        return std::nullopt;
    std::istringstream directories(*variable);
    for (std::string directory; std::getline(directories, directory, platform::path_list_separator);)
        if (auto producer = first_producer_in(platform::path_from_utf8(directory)))
            return producer;
    return std::nullopt;
}

std::string installed_producer_dir()
{
    const auto tool = platform::path_from_utf8(platform::executable_path());
    // The ".." parts are resolved in the text alone, without asking the file system.
    return platform::utf8_of((tool.parent_path() / QRV_PRODUCER_FROM_TOOLS).lexically_normal());
}

std::optional<std::string> find_producer()
{
    if (auto producer = find_producer_on_path())
        return producer;
    return first_producer_in(platform::path_from_utf8(installed_producer_dir()));
}

std::string no_producer_found()
{
    return std::string("no producer given, and none found through ") + producer_path_variable + " nor in " +
           shown_path(installed_producer_dir());
}

loadable_producer loadable_path(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path file = platform::path_from_utf8(path);
    // status follows symbolic links, so a link to a regular file is accepted.
    const auto status = std::filesystem::status(file, ec);
    switch (status.type()) {
    // "cam.cti" becomes "./cam.cti", while "lib/cam.cti" stays as it is.
    case std::filesystem::file_type::regular: return {file.has_parent_path() ? path : "./" + path, {}};
    case std::filesystem::file_type::directory: return {std::nullopt, "a folder, not a producer file"};
    case std::filesystem::file_type::not_found: return {std::nullopt, "no such file"};
    // This type means the query itself failed, so ec holds the reason.
    case std::filesystem::file_type::none: return {std::nullopt, ec.message()};
    default: return {std::nullopt, "not a regular file"};
    }
}

std::optional<std::string> take_producer_argument(const std::string& argument, std::string& path)
{
    // An empty path stands for "none given yet", so storing an empty argument would let a second
    // one through unnoticed.
    if (argument.empty())
        return "the producer path is empty";
    if (!path.empty())
        return "more than one producer path: " + argument;
    path = argument;
    return std::nullopt;
}

} // namespace qrv_tools
