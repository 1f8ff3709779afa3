#pragma once
#include "virtual_camera/SourceImageSize.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace VirtualCamera {

// What one configuration load learns of each GeneratorSourcePath it meets, once a path: a file that a thousand
// entries name is decoded once.
class config_source_probes {
public:
    enum class kind { nothing, file, folder };

    kind kind_at(const std::string& path);
    // The size of the images: a file's, nothing when it does not decode; a folder's first image that decodes.
    std::optional<image_size> size_at(const std::string& path);

private:
    struct probe {
        kind found;
        std::optional<std::optional<image_size>> size; // once measured
    };
    probe& at(const std::string& path);

    std::unordered_map<std::string, probe> probes_;
};

} // namespace VirtualCamera
