// The interface's store command through the loaded producer: what it writes, and how it replaces the file.
#include "FileOwners.h"
#include "InterfaceManagementFixture.h"

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <optional>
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
        GenTL::Testing::BuiltProducer registry;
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
    const fs::path file = write_file("cam.json", R"({"Devices":[{"Device":{"Id":")" + device_id +
                                                     R"(","ModelName":"cam"},"Properties":{"Width":640}}]})");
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

// The store's replacement of the file it writes, on the first interface.
class StoreReplacement : public InterfaceManagement {
protected:
    struct outcome {
        GC_ERROR code;
        std::string error; // GCGetLastError's
        std::string logged;
    };

    outcome store(const fs::path& path)
    {
        EXPECT_EQ(set_config_path(path), GC_ERR_SUCCESS);
        testing::internal::CaptureStderr();
        const GC_ERROR code = interface_execute(store_command);
        std::string logged = testing::internal::GetCapturedStderr();
        return {code, code == GC_ERR_SUCCESS ? std::string{} : gentl.last_error().text, std::move(logged)};
    }
    // Devices added until the interface lists `count`.
    void add_devices(int count)
    {
        const uint64_t add = interface_address("VirtualInterfaceDeviceAdd_Register");
        for (int i = 1; i < count; ++i) {
            uint8_t value = 1;
            size_t size = sizeof value;
            ASSERT_EQ(gentl.GCWritePort(interface, add, &value, &size), GC_ERR_SUCCESS);
        }
    }
    // The names in a folder, the store's new files among them.
    static std::vector<std::string> names_in(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }
};

// How often something was tried while the stores ran, and how it failed.
struct attempts {
    int count = 0;
    int failures = 0;
    std::string first_failure;
};

// Each load reads the old file or the new one whole, however the stores and loads fall. Beside the loads, which
// take a while, the file is read as fast as it can be, to catch it between a store's first and last byte.
TEST_F(StoreReplacement, LoadsBesideStoresNeverReadACutFile)
{
    add_devices(500);
    const fs::path path = dir / "cameras.json";
    ASSERT_EQ(store(path).code, GC_ERR_SUCCESS);
    const uint64_t load = interface_address(load_command);
    const uint64_t store_register = interface_address(store_command);
    std::atomic<bool> storing{true};
    const auto until_stored = [&](auto&& attempt) {
        return std::async(std::launch::async, [&storing, attempt] {
            attempts made;
            for (; storing || made.count == 0; ++made.count)
                if (std::optional<std::string> failure = attempt(); failure && made.failures++ == 0)
                    made.first_failure = std::move(*failure);
            return made;
        });
    };
    auto loads = until_stored([&]() -> std::optional<std::string> {
        uint8_t value = 1;
        size_t size = sizeof value;
        if (gentl.GCWritePort(interface, load, &value, &size) != GC_ERR_SUCCESS)
            return gentl.last_error().text;
        return std::nullopt;
    });
    auto reads = until_stored([&]() -> std::optional<std::string> {
        const std::string text = read_file(path);
        if (!json::accept(text))
            return "a read of " + std::to_string(text.size()) + " bytes";
        return std::nullopt;
    });
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i) {
        uint8_t value = 1;
        size_t size = sizeof value;
        EXPECT_EQ(gentl.GCWritePort(interface, store_register, &value, &size), GC_ERR_SUCCESS)
            << gentl.last_error().text;
    }
    storing = false;
    const attempts loaded = loads.get();
    const attempts read = reads.get();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded.failures, 0) << loaded.count << " loads, the first failure: " << loaded.first_failure << "\n"
                                  << logged.substr(0, 1000);
    EXPECT_EQ(read.failures, 0) << read.count << " reads, the first failure: " << read.first_failure;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"cameras.json"});
}

// The store replaces the file a link points to, or makes it, and the link stays as it was.
TEST_F(StoreReplacement, AStoreThroughASymbolicLinkKeepsTheLink)
{
    fs::create_directory(dir / "kept");
    const fs::path old_target = dir / "kept" / "old.json";
    std::ofstream(old_target) << R"({"Devices":[]})";
    for (const char* target : {"kept/old.json", "kept/new.json"}) {
        SCOPED_TRACE(target);
        const fs::path link = dir / "cameras.json";
        fs::remove(link);
        fs::create_symlink(target, link);
        ASSERT_EQ(store(link).code, GC_ERR_SUCCESS);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), target);
        EXPECT_EQ(json::parse(read_file(dir / target))["Devices"].size(), 1u);
    }
    EXPECT_EQ(names_in(dir / "kept"), (std::vector<std::string>{"new.json", "old.json"}));
}

TEST_F(StoreReplacement, AStoreKeepsTheFilesPermissionBits)
{
    const fs::path path = dir / "cameras.json";
    for (const fs::perms bits : {fs::perms(0640), fs::perms(0604), fs::perms(0755)}) {
        std::ofstream(path) << R"({"Devices":[]})";
        fs::permissions(path, bits);
        ASSERT_EQ(store(path).code, GC_ERR_SUCCESS);
        EXPECT_EQ(fs::status(path).permissions(), bits);
        EXPECT_EQ(json::parse(read_file(path))["Devices"].size(), 1u);
    }
}

// A file whose name is not UTF-8 streams, but no configuration file can name it: the store says so, naming the
// device and the key, and leaves the file as it was.
TEST_F(StoreReplacement, ASourcePathNotInUtf8StreamsAndFailsTheStore)
{
    const fs::path path = dir / "cameras.json";
    ASSERT_EQ(store(path).code, GC_ERR_SUCCESS);
    const std::string old_file = read_file(path);
    const fs::path image = dir / "caf\xE9.png";
    ASSERT_TRUE(cv::imwrite(image.string(), cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 20, 30))));
    ASSERT_EQ(features().set("GeneratorSourcePath", image.string()), std::nullopt);
    EXPECT_EQ(features().get_integer("Width"), 64);

    const outcome refused = store(path);
    EXPECT_EQ(refused.code, GC_ERR_ERROR);
    const std::string said = "Failed to store virtual interface config file. device '" + device_id +
                             "': 'GeneratorSourcePath' is '" + dir.string() +
                             "/caf\\xe9.png', which is not UTF-8; nothing was written.";
    EXPECT_EQ(refused.error, said);
    EXPECT_EQ(refused.logged, "[VirtualCamera] [error] " + said + "\n");
    EXPECT_EQ(read_file(path), old_file);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"caf\xE9.png", "cameras.json"}));
}

// The file itself could be written in place, but the store writes only a new file beside it.
TEST_F(StoreReplacement, AFolderWhereNoFileCanBeMadeIsRefusedNamingTheFolder)
{
    const fs::path folder = dir / "locked";
    fs::create_directory(folder);
    const fs::path path = folder / "cameras.json";
    const std::string old_file = R"({"Devices":[]})";
    std::ofstream(path) << old_file;
    fs::permissions(folder, fs::perms(0555));
    const bool refused = !std::ofstream(folder / "probe");
    if (!refused) {
        fs::remove(folder / "probe");
        fs::permissions(folder, fs::perms(0755));
        GTEST_SKIP() << "the permission bits do not stop this user (root) from making files";
    }
    const outcome failed = store(path);
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(failed.code, GC_ERR_IO);
    EXPECT_EQ(failed.error, "Failed to store virtual interface config file. No new file can be made in the folder '" +
                                folder.string() +
                                "' to replace 'cameras.json': Permission denied; the file is as it was.");
    EXPECT_EQ(read_file(path), old_file);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"cameras.json"});
}

// A service's file that an administrator's consumer stores over keeps its owner, its group, its ACL and its
// extended attributes.
TEST_F(StoreReplacement, AStoreKeepsTheOwnerTheAclAndTheAttributesOfAServicesFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may keep another user's file as its owner";
    constexpr uid_t service_owner = 65534;
    constexpr gid_t service_group = 1;
    const fs::path path = dir / "cameras.json";
    std::ofstream(path) << R"({"Devices":[]})";
    ASSERT_EQ(::chown(path.c_str(), service_owner, service_group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // user:1:rw- beside the owner's rw-, the group's r--, the mask rw- and the others' ---.
    const std::string acl("\x02\0\0\0"
                          "\x01\0\x06\0\xff\xff\xff\xff"
                          "\x02\0\x06\0\x01\0\0\0"
                          "\x04\0\x04\0\xff\xff\xff\xff"
                          "\x10\0\x06\0\xff\xff\xff\xff"
                          "\x20\0\0\0\xff\xff\xff\xff",
                          44);
    const std::string note = "the service's";
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(path.c_str(), "user.note", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no ACL or user attribute: " << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    const outcome stored = store(path);
    ASSERT_EQ(stored.code, GC_ERR_SUCCESS) << stored.error;
    EXPECT_EQ(stored.logged, "");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, service_owner);
    EXPECT_EQ(after.st_gid, service_group);
    EXPECT_EQ(after.st_mode, before.st_mode);
    for (const auto& [name, value] : {std::pair{"system.posix_acl_access", acl}, {"user.note", note}}) {
        std::string kept(256, '\0');
        const ssize_t size = ::getxattr(path.c_str(), name, kept.data(), kept.size());
        ASSERT_GE(size, 0) << name << ": " << std::strerror(errno);
        kept.resize(static_cast<std::size_t>(size));
        EXPECT_EQ(kept, value) << name;
    }
    EXPECT_EQ(json::parse(read_file(path))["Devices"].size(), 1u);
}

// A file its user made read-only stays as it was, also for a user whom the permission bits do not stop.
TEST_F(StoreReplacement, AReadOnlyFileIsNotReplaced)
{
    const fs::path path = dir / "cameras.json";
    const std::string old_file = R"({"Devices":[]})";
    std::ofstream(path) << old_file;
    fs::permissions(path, fs::perms(0444));
    const outcome refused = store(path);
    EXPECT_EQ(refused.code, GC_ERR_IO);
    const std::string said = "Failed to store virtual interface config file. Cannot write '" + path.string() +
                             "': the file is read-only; the file is as it was.";
    EXPECT_EQ(refused.error, said);
    EXPECT_EQ(refused.logged, "[VirtualCamera] [error] " + said + "\n");
    EXPECT_EQ(read_file(path), old_file);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"cameras.json"});
}

// Only the file's own name counts against the folder's limit: a path of 4,091 bytes, as any program makes it,
// is stored to and loaded from.
TEST_F(StoreReplacement, APathAsLongAsTheSystemTakesIsStoredAndLoaded)
{
    constexpr std::size_t longest = 4091;
    const std::string name = "cams.json";
    const fs::path folder = file_cases::folder_for_path_of(dir, name, longest);
    fs::create_directories(folder);
    const fs::path path = folder / name;
    ASSERT_EQ(path.string().size(), longest);
    std::ofstream(path) << R"({"Devices":[]})";
    const outcome stored = store(path);
    ASSERT_EQ(stored.code, GC_ERR_SUCCESS) << stored.error;
    EXPECT_EQ(json::parse(read_file(path))["Devices"].size(), 1u);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{name});
    EXPECT_EQ(interface_execute(load_command), GC_ERR_SUCCESS) << gentl.last_error().text;
}

// A store gives the name a new file: another name of the old one keeps the old content.
TEST_F(StoreReplacement, AHardLinkToTheOldFileKeepsTheOldContent)
{
    const fs::path path = dir / "cameras.json";
    const std::string old_file = R"({"Devices":[]})";
    std::ofstream(path) << old_file;
    fs::create_hard_link(path, dir / "backup.json");
    ASSERT_EQ(store(path).code, GC_ERR_SUCCESS);
    EXPECT_EQ(json::parse(read_file(path))["Devices"].size(), 1u);
    EXPECT_EQ(read_file(dir / "backup.json"), old_file);
    EXPECT_EQ(fs::hard_link_count(path), 1u);
}

} // namespace
