#pragma once
// A folder of a name in no single ANSI code page for configuration files, beside the shipped module, whose
// interface's store and load are reached through their registers by name.
#include "VirtualProducer.h"

#include <gentl_consumer/PortDocument.h>
#include <platform/environment.h>
#include <platform/utf8_path.h>

#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace VirtualCameraTest {

// A folder name in no single ANSI code page: German, Cyrillic and Japanese, as UTF-8.
inline constexpr std::string_view folder_name = "qrv Kamera \xc3\x9c" "berblick \xd0\xb6 \xe3\x82\xab\xe3\x83\xa1\xe3\x83\xa9";

class ConfigFilePaths : public testing::Test, public VirtualProducer {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  platform::path_from_utf8(std::string(folder_name) + " " + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        ASSERT_EQ(gentl.GCInitLib(), GenTL::GC_ERR_SUCCESS);
    }
    void TearDown() override
    {
        gentl.GCCloseLib();
        platform::set_environment_variable(HCY_CONFIG_FILE_VARIABLE, std::nullopt);
        std::filesystem::remove_all(folder_);
    }

    std::string file(std::string_view name) const { return platform::utf8_of(folder_) + "/" + std::string(name); }
    std::string content(std::string_view name) const
    {
        std::ifstream in(platform::path_from_utf8(file(name)), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    GenTL::TL_HANDLE open_system()
    {
        GenTL::TL_HANDLE hTL = nullptr;
        EXPECT_EQ(gentl.TLOpen(&hTL), GenTL::GC_ERR_SUCCESS);
        return hTL;
    }

    // The interface's register of that name, by its address in the interface's document.
    GenTL::GC_ERROR write_register(GenTL::IF_HANDLE hIface, std::string_view name, const void* bytes, size_t size)
    {
        std::string error;
        const auto document = GenTL::Consumer::read_port_document(
            {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, hIface, error);
        EXPECT_TRUE(document) << error;
        pugi::xml_document xml;
        EXPECT_TRUE(xml.load_string(document.value_or("").c_str()));
        const pugi::xml_node node = xml.find_node(
            [&](const pugi::xml_node& n) { return n.child("Address") && name == n.attribute("Name").value(); });
        EXPECT_TRUE(node) << name;
        const uint64_t address = std::stoull(node.child_value("Address"), nullptr, 0);
        return gentl.GCWritePort(hIface, address, bytes, &size);
    }
    GenTL::GC_ERROR set_config_path(GenTL::IF_HANDLE hIface, const std::string& path)
    {
        std::string bytes(4096, '\0');
        std::memcpy(bytes.data(), path.data(), path.size());
        return write_register(hIface, "VirtualInterfaceConfigFilePath_Register", bytes.data(), bytes.size());
    }
    GenTL::GC_ERROR execute(GenTL::IF_HANDLE hIface, std::string_view command)
    {
        const uint8_t one = 1;
        return write_register(hIface, command, &one, sizeof one);
    }

    std::filesystem::path folder_;
};

} // namespace VirtualCameraTest
