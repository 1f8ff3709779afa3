/*
 * Drives the virtual interface through raw producer calls, so that a test sees the error code of
 * each access. Register names are turned into addresses with the interface's own description
 * document, which is fetched through a GenApi device opened on first use and kept for the rest of
 * the test. SetUp makes the scratch folder before the base fixture starts, and TearDown goes the
 * opposite way: features, base fixture, folder.
 */
#pragma once
// The virtual interface's features through the loaded producer, beside its first device: raw port accesses for
// the error codes, features by name through Aravis' GenApi, and a scratch folder for configuration files.
#include "FileText.h"
#include "RemoteDeviceFixture.h"
#include "TestScratchFolder.h"

#include <pugixml.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace config_e2e {

namespace fs = std::filesystem;
using GenTL::GC_ERROR;

inline constexpr uint64_t device_list_changed = 0x3001;

// EventGetData writes straight into this struct, so the order and sizes of its fields must stay as
// they are.
struct error_event_data {
    int32_t code;
    char text[256];
};

// The register's address in a port's document.
inline uint64_t register_address(const std::string& document, std::string_view register_name)
{
    pugi::xml_document xml;
    EXPECT_TRUE(xml.load_string(document.c_str()));
    // Only an element with a direct Address child counts, so other nodes of the same name are
    // passed over. The address is read with base 0, which accepts both 0x-prefixed and decimal
    // text. If nothing matches, std::stoull finds no digits and throws, which ends the test.
    const pugi::xml_node node = xml.find_node([&](const pugi::xml_node& n) {
        return n.child("Address") && register_name == n.attribute("Name").value();
    });
    EXPECT_TRUE(node) << register_name;
    return std::stoull(node.child_value("Address"), nullptr, 0);
}

class InterfaceManagement : public RemoteDevice {
protected:
    void SetUp() override
    {
        dir = GenTL::Testing::test_scratch_folder("qrv_ifmgmt");
        fs::create_directories(dir);
        RemoteDevice::SetUp();
    }
    void TearDown() override
    {
        // The GenApi device was opened with the producer's functions and the interface handle, so
        // it is released before the base fixture tears down.
        interface_features_.reset();
        RemoteDevice::TearDown();
        fs::remove_all(dir);
    }

    GenTL::Consumer::GenApiDevice& interface_features()
    {
        if (!interface_features_) {
            std::string error;
            interface_features_ = GenTL::Consumer::GenApiDevice::open(
                {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, interface, error);
            EXPECT_TRUE(interface_features_) << error;
        }
        return *interface_features_;
    }
    uint64_t interface_address(std::string_view register_name)
    {
        return register_address(interface_features().document(), register_name);
    }
    GC_ERROR interface_execute(std::string_view register_name)
    {
        // A command is executed by writing 1 to its register, here a single byte.
        uint8_t value = 1;
        size_t size = sizeof value;
        return gentl.GCWritePort(interface, interface_address(register_name), &value, &size);
    }
    // A whole-register write, as GenApi does it: the text, a NUL, and whatever follows.
    GC_ERROR interface_write_text(std::string_view register_name, std::string_view text, size_t register_size,
                                  std::string_view after_nul = "leftover")
    {
        // The text must fit into register_size. A register of 16 bytes with a text of 10 has 16 -
        // 11 = 5 bytes left after the NUL, which take "lefto"; the inner minimum keeps the
        // unsigned subtraction from wrapping when the text fills the register.
        std::string bytes(register_size, '\0');
        std::memcpy(bytes.data(), text.data(), text.size());
        // As much of what follows as the register holds.
        const std::size_t after = std::min(after_nul.size(), register_size - std::min(register_size, text.size() + 1));
        std::memcpy(bytes.data() + text.size() + 1, after_nul.data(), after);
        size_t size = bytes.size();
        return gentl.GCWritePort(interface, interface_address(register_name), bytes.data(), &size);
    }
    GC_ERROR set_config_path(const fs::path& path)
    {
        return interface_write_text("VirtualInterfaceConfigFilePath_Register", path.string(), 4096);
    }
    fs::path write_file(std::string_view name, std::string_view text)
    {
        const fs::path path = dir / name;
        // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
        // statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::vector<uint64_t> drain_event_ids(GenTL::EVENT_HANDLE hEvent)
    {
        return gentl.drain_event_ids(hEvent);
    }
    std::string device_info_text(const std::string& id, GenTL::DEVICE_INFO_CMD command)
    {
        GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
        size_t size = 0;
        // The first call has no buffer and only asks for the size. That size includes the closing
        // NUL, which is cut off at the end; a size of 0 is kept from wrapping around.
        if (gentl.IFGetDeviceInfo(interface, id.c_str(), command, &type, nullptr, &size) != GenTL::GC_ERR_SUCCESS)
            return "<failed>";
        std::string text(size, '\0');
        gentl.IFGetDeviceInfo(interface, id.c_str(), command, &type, text.data(), &size);
        text.resize(size == 0 ? 0 : size - 1);
        return text;
    }
    // Waits for the device-lost error event.
    std::string next_error_text(GenTL::EVENT_HANDLE errors)
    {
        error_event_data data{};
        size_t size = sizeof data;
        // Waits up to 1000 ms. A timeout comes back as a marker text, so the caller's comparison
        // fails with a readable message.
        if (gentl.EventGetData(errors, &data, &size, 1000) != GenTL::GC_ERR_SUCCESS)
            return "<no event>";
        EXPECT_EQ(data.code, GenTL::GC_ERR_CUSTOM_ID);
        return data.text;
    }

    fs::path dir;

private:
    std::unique_ptr<GenTL::Consumer::GenApiDevice> interface_features_;
};

} // namespace config_e2e
