// The JSON configuration loader over arbitrary file contents, into an interface that already holds a
// device; whatever it loads is written back out and loaded again.
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/InterfaceConfigFile.h"
#include "virtual_camera/RegisteredInterface.h"

#include <spdlog/spdlog.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace VirtualCamera;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("qrv_fuzz_config_" + std::to_string(::getpid()) + ".json")).string();
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    auto iface = std::make_shared<registered_interface>(make_interface_info("HCYVirt/F0", "F", interface_tl_type::Custom, 0));
    if (load_interface_config(*iface, path).ok() && save_interface_config(*iface, path).ok()) {
        auto again = std::make_shared<registered_interface>(make_interface_info("HCYVirt/F1", "F", interface_tl_type::Custom, 1));
        (void)load_interface_config(*again, path);
    }
    return 0;
}
