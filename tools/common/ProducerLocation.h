#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace qrv_tools {

// The variable that a consumer finds producers through: GENICAM_GENTL32_PATH in a 32-bit process,
// GENICAM_GENTL64_PATH in a 64-bit one.
constexpr const char* producer_path_variable_for(std::size_t pointer_size)
{
    return pointer_size == 4 ? "GENICAM_GENTL32_PATH" : "GENICAM_GENTL64_PATH";
}
// The one the tools read, and name in their messages.
inline constexpr const char* producer_path_variable = producer_path_variable_for(sizeof(void*));

// The first file ending in ".cti" in the directories that producer_path_variable lists (separated by ':', on Windows by ';'), in
// the listed order and by name within a directory.
std::optional<std::string> find_producer_on_path();

// Where an installed tool finds the producer installed with it: <prefix>/lib/qrv_virtcam from <prefix>/bin.
std::string installed_producer_dir();

// The producer found through producer_path_variable, else the first one in the installed producer's folder.
std::optional<std::string> find_producer();
// Why a tool given no producer has none: the places find_producer looked in.
std::string no_producer_found();

// The path to hand to the loader for a producer file: a name without a folder is the file in the current
// folder, which the loader would otherwise search for on the library path.
struct loadable_producer {
    std::optional<std::string> path; // none when the path names no regular file
    std::string why_not;             // then why: no such file, a folder, another kind of file, an error
};
loadable_producer loadable_path(const std::string& path);

// A command line's argument that is no option, taken as the producer path into `path`, which is empty while none
// is given; why not, in the user's words, when it cannot be one.
std::optional<std::string> take_producer_argument(const std::string& argument, std::string& path);

} // namespace qrv_tools
