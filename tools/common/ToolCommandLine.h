#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qrv_tools {

// What both tools answer on their command lines before anything else.

// The text that --help, -h or --version asks for, whichever comes first on the command line: the usage, or
// "<tool> <version>"; nothing without one of them.
std::optional<std::string> information_answer(const std::vector<std::string>& args, std::string_view tool,
                                              const std::string& usage);

// "unknown option --frame; did you mean --frames?": an option that starts with "--" is given the nearest of the
// tool's long options, when one is near (text::nearest_key).
std::string unknown_option(std::string_view option, std::span<const std::string_view> long_options);

// The options both tools take beside their own.
inline constexpr std::string_view information_options[] = {"--help", "--version"};

} // namespace qrv_tools
