// The interface's store command through the loaded producer: what it writes, and how it replaces the file.
#include "InterfaceManagementFixture.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace GenTL;

namespace {

using namespace config_e2e;
using nlohmann::json;

constexpr std::string_view store_command = "VirtualInterfaceStoreConfigFile_Register";
constexpr std::string_view load_command = "VirtualInterfaceLoadConfigFile_Register";

// The interface of each kind the registry makes, holding one device.
class StoreOnEachInterfaceKind : public InterfaceManagement, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        GenTL::Testing::ProducerModule registry;
        registry.DoResetEnumeration(GetParam());
        registry.DoAddDevice(nullptr, nullptr, "1.0", nullptr);
        InterfaceManagement::SetUp();
    }

    // Stores to `path` and gives the entries' Ids and Widths, as "Id 1920".
    std::vector<std::string> stored_devices(const fs::path& path)
    {
        EXPECT_EQ(set_config_path(path), GC_ERR_SUCCESS);
        EXPECT_EQ(interface_execute(store_command), GC_ERR_SUCCESS) << gentl.last_error().text;
        const json root = json::parse(read_file(path));
        std::vector<std::string> devices;
        for (const json& entry : root["Devices"])
            devices.push_back(entry["Device"]["Id"].get<std::string>() + " " +
                              entry["Properties"]["Width"].dump());
        return devices;
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, StoreOnEachInterfaceKind, testing::Values("Custom", "GEV", "U3V"));

// The device a load replaced is not written, though no device-list update has dropped it yet.
TEST_P(StoreOnEachInterfaceKind, AStoreRightAfterALoadWritesTheLoadedDeviceAlone)
{
    const fs::path file = write_file(
        "cam.json", R"({"Devices":[{"Device":{"Id":")" + device_id + R"(","ModelName":"cam"},"Properties":{"Width":640}}]})");
    ASSERT_EQ(set_config_path(file), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute(load_command), GC_ERR_SUCCESS);
    EXPECT_EQ(stored_devices(dir / "stored.json"), std::vector<std::string>{device_id + " 640"});
}

TEST_P(StoreOnEachInterfaceKind, EachStoreAndLoadOfOneFileKeepsOneEntry)
{
    ASSERT_EQ(features().set("Width", "640"), std::nullopt);
    const fs::path file = dir / "cameras.json";
    ASSERT_EQ(stored_devices(file), std::vector<std::string>{device_id + " 640"});
    for (int cycle = 1; cycle <= 5; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(interface_execute(load_command), GC_ERR_SUCCESS);
        EXPECT_EQ(stored_devices(file), std::vector<std::string>{device_id + " 640"});
    }
}

TEST_P(StoreOnEachInterfaceKind, AStoreAfterARemovalWritesNoRemovedDevice)
{
    ASSERT_EQ(interface_execute("VirtualInterfaceDeviceAdd_Register"), GC_ERR_SUCCESS);
    const std::vector<std::string> ids = device_ids();
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_EQ(interface_features().set("DeviceSelector", "0"), std::nullopt);
    ASSERT_EQ(interface_execute("DeviceInstanceRemove_Register"), GC_ERR_SUCCESS);
    EXPECT_EQ(stored_devices(dir / "one.json"), std::vector<std::string>{ids[1] + " 1920"});

    ASSERT_EQ(interface_execute("VirtualInterfaceRemoveAllDevices_Register"), GC_ERR_SUCCESS);
    ASSERT_EQ(set_config_path(dir / "none.json"), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute(store_command), GC_ERR_SUCCESS);
    EXPECT_EQ(read_file(dir / "none.json"), R"({"Devices":[]})");
}

// A reset device is written once, as the next update lists it: from the user set its UserSetDefault names.
TEST_P(StoreOnEachInterfaceKind, AStoreAfterAResetWritesTheDeviceAsItIsListedNext)
{
    ASSERT_EQ(features().set("Width", "640"), std::nullopt);
    ASSERT_EQ(features().set("UserSetSelector", "UserSet1"), std::nullopt);
    ASSERT_EQ(features().execute("UserSetSave"), std::nullopt);
    ASSERT_EQ(features().set("UserSetDefault", "UserSet1"), std::nullopt);
    ASSERT_EQ(features().set("Width", "800"), std::nullopt);
    ASSERT_EQ(features().execute("DeviceReset"), std::nullopt);
    EXPECT_EQ(stored_devices(dir / "before.json"), std::vector<std::string>{device_id + " 640"});

    ASSERT_EQ(device_ids(), std::vector<std::string>{device_id});
    EXPECT_EQ(stored_devices(dir / "after.json"), std::vector<std::string>{device_id + " 640"});
    EXPECT_EQ(read_file(dir / "before.json"), read_file(dir / "after.json"));
}

} // namespace
