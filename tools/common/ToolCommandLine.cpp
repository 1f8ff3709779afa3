#include "ToolCommandLine.h"

#include <text/nearest_key.h>

#include <qrv_version.h>

namespace qrv_tools {

std::optional<std::string> information_answer(const std::vector<std::string>& args, std::string_view tool,
                                              const std::string& usage)
{
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h")
            return usage;
        if (arg == "--version")
            return std::string(tool) + " " QRV_VERSION "\n";
    }
    return std::nullopt;
}

std::string unknown_option(std::string_view option, std::span<const std::string_view> long_options)
{
    std::string text = "unknown option " + std::string(option);
    // A short option is too short for a near one to be more than a guess.
    if (option.starts_with("--"))
        if (const auto nearest = text::nearest_key(option, long_options))
            text += "; did you mean " + std::string(*nearest) + "?";
    return text;
}

} // namespace qrv_tools
