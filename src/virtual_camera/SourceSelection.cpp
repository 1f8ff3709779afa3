/*
 * Turns a path into the frame source that can play it. resolve follows links and finds the file
 * type once, and open_image_source picks the factory from that result. native_image_size_at opens
 * a source the same way, with a sink that supplies no buffers, just to ask for its image size.
 */
#include "virtual_camera/SourceSelection.h"

#include "virtual_camera/DirectoryImageSource.h"
#include "virtual_camera/GeneratorSink.h"
#include "virtual_camera/ImageFileSource.h"

#include <platform/utf8_path.h>

#include <filesystem>
#include <system_error>

namespace VirtualCamera {
namespace {

// A source opened only to measure its images is never started, so nothing asks it for a buffer.
class measuring_sink final : public generator_sink_base {
public:
    std::shared_ptr<GenTL::Producer::Buffer> acquire_buffer(bool) override { return nullptr; }
    void deliver_buffer(const std::shared_ptr<GenTL::Producer::Buffer>&) override {}
    registered_device* device_state() override { return nullptr; }
};

namespace fs = std::filesystem;

struct resolved_path {
    fs::path canonical;
    fs::file_type kind;
};

resolved_path resolve(const std::string& path)
{
    std::error_code ec;
    // canonical fails for a path that does not exist; the error code turns this into not_found
    // with an empty path instead of an exception.
    const auto canonical = fs::canonical(platform::path_from_utf8(path), ec);
    return {canonical, ec ? fs::file_type::not_found : fs::status(canonical, ec).type()};
}

} // namespace

fs::file_type source_kind(const std::string& path)
{
    return resolve(path).kind;
}

GenTL::Expected<image_source_selection> open_image_source(generator_sink_base& sink, const std::string& path,
                                                          last_decoded_file* last_file)
{
    const resolved_path resolved = resolve(path);
    // The lambda gives the factories' results and the error one common type, so a single check
    // below handles every failure.
    auto made = [&]() -> GenTL::Expected<std::unique_ptr<generator_source_base>> {
        switch (resolved.kind) {
        case fs::file_type::directory: return create_directory_generator(sink, resolved.canonical);
        case fs::file_type::regular: return create_image_file_generator(sink, resolved.canonical, last_file);
        // The message quotes the path as given, since the canonical one is empty when resolving
        // failed.
        default: return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "Path is not a file or directory '{}'.", path);
        }
    }();
    if (!made)
        return std::move(made).error();
    return image_source_selection{std::move(made).value(), platform::utf8_of(resolved.canonical)};
}

std::optional<std::pair<int32_t, int32_t>> native_image_size_at(const std::string& path)
{
    // Declared before the source, so it is destroyed after it; the source was created with a
    // reference to this sink.
    measuring_sink sink;
    auto opened = open_image_source(sink, path);
    if (!opened)
        return std::nullopt;
    return opened->source->native_image_size();
}

} // namespace VirtualCamera
