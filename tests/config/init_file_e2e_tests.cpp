// QRV_ZEVIZIV_INIT_FILE: each new system takes its devices from the named file.
#include "GenTLConsumer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace GenTL;

namespace {

namespace fs = std::filesystem;

template <typename Query>
std::string text_of(Query&& query)
{
    size_t size = 0;
    if (query(nullptr, &size) != GC_ERR_SUCCESS)
        return "<failed>";
    std::string text(size, '\0');
    query(text.data(), &size);
    text.resize(size == 0 ? 0 : size - 1);
    return text;
}

class InitFile : public testing::Test {
protected:
    void TearDown() override
    {
        if (gentl.GCCloseLib != nullptr)
            gentl.GCCloseLib();
        ::unsetenv("QRV_ZEVIZIV_INIT_FILE");
        fs::remove(path);
    }
    // Opens a system with the variable naming a file of this text; answers its interface IDs.
    std::vector<std::string> open_with(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        ::setenv("QRV_ZEVIZIV_INIT_FILE", path.c_str(), 1);
        EXPECT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.TLOpen(&system), GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.TLUpdateInterfaceList(system, nullptr, 0), GC_ERR_SUCCESS);
        uint32_t count = 0;
        EXPECT_EQ(gentl.TLGetNumInterfaces(system, &count), GC_ERR_SUCCESS);
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < count; ++i)
            ids.push_back(text_of([&](char* text, size_t* size) { return gentl.TLGetInterfaceID(system, i, text, size); }));
        return ids;
    }
    std::string interface_type(const std::string& id)
    {
        return text_of([&](char* text, size_t* size) {
            INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
            return gentl.TLGetInterfaceInfo(system, id.c_str(), INTERFACE_INFO_TLTYPE, &type, text, size);
        });
    }
    std::vector<std::string> device_ids(const std::string& interface_id)
    {
        IF_HANDLE iface = nullptr;
        EXPECT_EQ(gentl.TLOpenInterface(system, interface_id.c_str(), &iface), GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.IFUpdateDeviceList(iface, nullptr, 0), GC_ERR_SUCCESS);
        uint32_t count = 0;
        EXPECT_EQ(gentl.IFGetNumDevices(iface, &count), GC_ERR_SUCCESS);
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < count; ++i)
            ids.push_back(text_of([&](char* text, size_t* size) { return gentl.IFGetDeviceID(iface, i, text, size); }));
        return ids;
    }

    GenTL::Testing::ProducerModule gentl;
    TL_HANDLE system = nullptr;
    const fs::path path = fs::temp_directory_path() / ("qrv_init_" + std::to_string(::getpid()) + ".json");
};

TEST_F(InitFile, ListsTheFilesDevicesOnOneCustomInterface)
{
    const auto interfaces = open_with(
        R"({"Devices":[{"Device":{"Id":"Init/A"}},{"Device":{"Id":"Init/B"}},{"Device":{"Id":"Init/C"}}]})");
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interface_type(interfaces[0]), "Custom");
    EXPECT_EQ(device_ids(interfaces[0]), (std::vector<std::string>{"Init/A", "Init/B", "Init/C"}));
}

TEST_F(InitFile, FileThatDoesNotParseStillGivesTheInterfaceAndLogsWhy)
{
    testing::internal::CaptureStdout();
    const auto interfaces = open_with(R"({"Devices":[{"Device":)");
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interface_type(interfaces[0]), "Custom");
    EXPECT_TRUE(device_ids(interfaces[0]).empty());
    EXPECT_NE(printed.find("Invalid data format ("), std::string::npos) << printed;
}

} // namespace
