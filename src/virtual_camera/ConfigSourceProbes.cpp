/*
 * Remembers what was found at each source path, so that asking again reads from the map instead of
 * the file system.
 */
#include "virtual_camera/ConfigSourceProbes.h"

#include "virtual_camera/SourceSelection.h"

#include <filesystem>

namespace VirtualCamera {

config_source_probes::probe& config_source_probes::at(const std::string& path)
{
    if (const auto found = probes_.find(path); found != probes_.end())
        return found->second;
    // Whatever is neither a regular file nor a directory stays `nothing`.
    kind found = kind::nothing;
    switch (source_kind(path)) {
    case std::filesystem::file_type::regular: found = kind::file; break;
    case std::filesystem::file_type::directory: found = kind::folder; break;
    default: break;
    }
    return probes_.emplace(path, probe{found}).first->second;
}

config_source_probes::kind config_source_probes::kind_at(const std::string& path)
{
    return at(path).found;
}

std::optional<image_size> config_source_probes::size_at(const std::string& path)
{
    probe& probed = at(path);
    // The outer optional tells whether the path was measured, the inner one whether a size was
    // found, so a failed measurement is remembered too.
    if (!probed.size)
        probed.size = probed.found == kind::nothing ? std::nullopt : to_image_size(native_image_size_at(path));
    return *probed.size;
}

} // namespace VirtualCamera
