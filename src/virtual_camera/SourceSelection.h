#pragma once
#include "virtual_camera/GeneratorSource.h"

#include "util/Error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace VirtualCamera {

class generator_sink_base;
class last_decoded_file;

struct image_source_selection {
    std::unique_ptr<generator_source_base> source;
    std::string canonical_path; // what GeneratorSourcePath reads back
};

// The source that a non-empty GeneratorSourcePath names: a directory source for a directory, an image-file
// source for a regular file (decoded through `last_file` when given), each under the canonical path. -1009 for a
// path that is neither; the factories' errors (-1008 for a file that is not an image) pass through.
GenTL::Expected<image_source_selection> open_image_source(generator_sink_base& sink, const std::string& path,
                                                          last_decoded_file* last_file = nullptr);

// What a path names, links followed: a regular file or a directory opens a source; not_found stands for a path
// that names nothing.
std::filesystem::file_type source_kind(const std::string& path);

// The size of the images a path names, as its source measures it (a folder: its first image that decodes),
// without a stream; nothing for a path that opens no source or holds no image.
std::optional<std::pair<int32_t, int32_t>> native_image_size_at(const std::string& path);

} // namespace VirtualCamera
