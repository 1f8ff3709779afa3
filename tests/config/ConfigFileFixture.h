#pragma once
// A temporary folder for configuration files and the producer's log lines while a test runs.
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/RegisteredInterface.h"

#include "gentl_producer/Logging.h"

#include "FileText.h"
#include "LoggedReason.h"
#include "TestScratchFolder.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace VirtualCamera::config_test {

namespace fs = std::filesystem;

inline std::shared_ptr<registered_interface> make_interface(interface_tl_type type = interface_tl_type::Custom)
{
    return std::make_shared<registered_interface>(make_interface_info("HCYVirt/T0", "T", type, 0));
}

inline std::vector<std::string> ids(registered_interface& iface)
{
    std::vector<std::string> result;
    for (const GenTL::Producer::DeviceInfo& info : device_infos(iface))
        result.push_back(info.id);
    return result;
}

// The defaults as a new device holds them: the automatic exposure limit follows the default frame rate.
inline device_properties new_device_properties()
{
    device_properties p;
    p.ExposureAutoUpperLimit = 1e6f / p.AcquisitionFrameRate;
    return p;
}

class ConfigFile : public testing::Test {
protected:
    void SetUp() override
    {
        dir = GenTL::Testing::test_scratch_folder("qrv_config");
        fs::create_directories(dir);
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
        auto logger = std::make_shared<spdlog::logger>("config-test", sink);
        logger->set_pattern("[%l] %v"); // one line per message, its level and text
        GenTL::Producer::set_loggers(logger, logger);
    }
    void TearDown() override
    {
        GenTL::Producer::set_loggers(nullptr, nullptr);
        // A file made read-only is removed too, where the system keeps it otherwise (Windows).
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path write(std::string_view name, std::string_view text)
    {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path dir;
    std::ostringstream log;
};

} // namespace VirtualCamera::config_test
