#include "virtual_camera/SourceSelection.h"

#include "virtual_camera/DirectoryImageSource.h"
#include "virtual_camera/ImageFileSource.h"

#include <filesystem>
#include <system_error>

namespace VirtualCamera {

GenTL::Expected<image_source_selection> open_image_source(generator_sink_base& sink, const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto canonical = fs::canonical(path, ec);
    const auto kind = ec ? fs::file_type::not_found : fs::status(canonical, ec).type();
    auto made = [&]() -> GenTL::Expected<std::unique_ptr<generator_source_base>> {
        switch (kind) {
        case fs::file_type::directory: return create_directory_generator(sink, canonical);
        case fs::file_type::regular: return create_image_file_generator(sink, canonical);
        default: return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "Path is not a file or directory '{}'.", path);
        }
    }();
    if (!made)
        return std::move(made).error();
    return image_source_selection{std::move(made).value(), canonical.string()};
}

} // namespace VirtualCamera
