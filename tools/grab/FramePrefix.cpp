/*
 * Settles the prefix that saved frames are named from and finds out early whether its folder takes
 * files. The path is split into a folder and the start of a file name, the folder's status is
 * read, then a temporary file is made in it. The first check that fails answers with the reason
 * and no prefix.
 */
#include "FramePrefix.h"

#include "ShownText.h"

#include <platform/temporary_file.h>

#include <filesystem>

namespace qrv_grab {

frame_prefix checked_frame_prefix(const std::string& png_prefix, bool given)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool names_folder = png_prefix.ends_with('/') || fs::is_directory(png_prefix, ec);
    // With a folder "out", both "out" and "out/" become "out/frame"; when no such folder exists,
    // "out" stays a file name prefix.
    const std::string prefix = names_folder ? (fs::path(png_prefix) / "frame").string() : png_prefix;
    // A bare "run" has an empty parent path, which names no folder to check, so "." takes its
    // place.
    const bool current_folder = fs::path(prefix).parent_path().empty();
    const fs::path folder = current_folder ? fs::path(".") : fs::path(prefix).parent_path();
    const std::string shown = qrv_tools::shown_path(folder.string());
    // "." is named as the folder it stands for.
    const std::string cwd = current_folder ? fs::current_path(ec).string() : std::string();
    const std::string the_folder =
        current_folder ? "the current folder " + qrv_tools::shown_path(cwd.empty() ? "." : cwd) : "the folder " + shown;
    const auto refused = [&](const std::string& why) {
        if (!given)
            return frame_prefix{std::nullopt, why + " (frames go there without --png-prefix)"};
        return frame_prefix{std::nullopt, "--png-prefix " + qrv_tools::shown_path(png_prefix) + ": " + why};
    };
    if (const fs::file_status status = fs::status(folder, ec); status.type() == fs::file_type::not_found)
        return refused(the_folder + " does not exist");
    else if (status.type() != fs::file_type::directory)
        return refused(ec ? the_folder + ": " + ec.message() : shown + " is not a folder");
    // Permissions do not tell what root may write, nor a read-only file system: a file made and dropped does.
    const platform::temporary_file probe(folder, fs::path(prefix).filename().string(), ec);
    if (ec)
        return refused("cannot write in " + the_folder + ": " + ec.message());
    return {prefix, {}};
}

} // namespace qrv_grab
