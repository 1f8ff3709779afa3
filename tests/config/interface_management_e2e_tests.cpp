// The virtual interface's device management, user sets and the configuration file through the loaded
// producer: raw port accesses for the error codes, features by name through Aravis' GenApi.
#include "InterfaceManagementFixture.h"

#include "FifoFile.h"
#include "LoggedReason.h"
#include "RandomBytes.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

using namespace GenTL;

namespace {

using namespace config_e2e;
namespace fs = std::filesystem;

// Cfg/A carries a model, a serial and a width, Cfg/B nothing but its ID, Cfg/C a user-defined
// name. The two literals join into one JSON text, so the comma ending the first separates two
// array entries. Tests rely on this order and these names, and one cuts the text ten characters
// before its end.
std::string three_devices_file()
{
    return R"({"Devices":[{"Device":{"Id":"Cfg/A","ModelName":"Model A","SerialNumber":"SA"},"Properties":{"Width":640}},)"
           R"({"Device":{"Id":"Cfg/B"}},{"Device":{"Id":"Cfg/C","UserDefinedName":"cee"}}]})";
}

// The selector's entry UserSet0 is stored under the key "UserSet1": the default set takes number
// 0, so the keys run one ahead of the entries' names.
TEST_F(InterfaceManagement, SavedUserSetIsStoredWithSortedKeys)
{
    // The set has to be saved before the store, since the test looks for it in the file.
    ASSERT_EQ(features().set("UserSetSelector", "UserSet0"), std::nullopt);
    ASSERT_EQ(features().execute("UserSetSave"), std::nullopt);
    const fs::path path = dir / "stored.json";
    ASSERT_EQ(set_config_path(path), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceStoreConfigFile_Register"), GC_ERR_SUCCESS);

    const std::string text = read_file(path);
    const nlohmann::json root = nlohmann::json::parse(text);
    // nlohmann::json keeps an object's keys in ascending order and dump() without arguments adds
    // no whitespace. Parsing the text and dumping it again therefore gives the same bytes only if
    // the file was compact and sorted to begin with.
    EXPECT_EQ(text, root.dump()) << "compact, keys in ascending order";
    ASSERT_EQ(root["Devices"].size(), 1u);
    EXPECT_EQ(root["Devices"][0]["Device"]["Id"], device_id);
    EXPECT_TRUE(root["Devices"][0].contains("UserSet1"));

    // The parent folder does not exist, so the store has to fail with an I/O error instead of
    // creating it, and the message must name both the folder and the file.
    const fs::path missing = dir / "no_such_dir" / "stored.json";
    ASSERT_EQ(set_config_path(missing), GC_ERR_SUCCESS);
    EXPECT_EQ(interface_execute("VirtualInterfaceStoreConfigFile_Register"), GC_ERR_IO);
    EXPECT_NE(gentl.last_error().text.find("in the folder '" + missing.parent_path().string() +
                                           "' to replace 'stored.json'"),
              std::string::npos)
        << gentl.last_error().text;
}

// A file the store command wrote, with features changed and both user sets saved, loads back without a word.
TEST_F(InterfaceManagement, AFileTheStoreCommandWroteLoadsBackWithoutAWarning)
{
    ASSERT_EQ(features().set("Width", "640"), std::nullopt);
    ASSERT_EQ(features().set("ReverseX", "true"), std::nullopt);
    // The height changes after each save, so the two sets differ: the first holds the height the
    // device had before, the second holds 480.
    for (const char* set : {"UserSet0", "UserSet1"}) {
        ASSERT_EQ(features().set("UserSetSelector", set), std::nullopt);
        ASSERT_EQ(features().execute("UserSetSave"), std::nullopt);
        ASSERT_EQ(features().set("Height", "480"), std::nullopt);
    }
    const fs::path path = dir / "stored.json";
    ASSERT_EQ(set_config_path(path), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceStoreConfigFile_Register"), GC_ERR_SUCCESS);
    // Checks that the second save reached the file, as otherwise the load below would have less to
    // warn about. The key "UserSet2" belongs to the entry UserSet1.
    ASSERT_TRUE(nlohmann::json::parse(read_file(path))["Devices"][0].contains("UserSet2"));

    // Capturing begins after the store, so only what the load prints counts. The result is kept in
    // a variable and judged once the capture has ended: an ASSERT that left the test in between
    // would leave standard error captured.
    testing::internal::CaptureStderr();
    const GC_ERROR result = interface_execute("VirtualInterfaceLoadConfigFile_Register");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, GC_ERR_SUCCESS);
    EXPECT_EQ(printed.find("[VirtualCamera] [warning]"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("[VirtualCamera] [error]"), std::string::npos) << printed;
    // The stored device has the ID of the one it replaces, so the list shows that ID once, not
    // twice.
    EXPECT_EQ(device_ids(), std::vector<std::string>{device_id});
}

// A load takes at most 100,000 devices, so a store of more is refused rather than written for no load to take. The
// limit counts the devices the store would write: not the default device, which a first load replaced.
TEST_F(InterfaceManagement, AStoreOfMoreDevicesThanALoadTakesIsRefusedAndWritesNothing)
{
    // Exactly as many devices as one load accepts, with the IDs d0 to d99999, so that this load
    // itself succeeds.
    const fs::path most = dir / "most.json";
    {
        std::ofstream file(most, std::ios::binary);
        file << R"({"Devices":[)";
        // The comma goes in front of each entry but the first, which keeps the array free of a
        // trailing comma that JSON does not allow.
        for (int i = 0; i < 100'000; ++i)
            file << (i == 0 ? "" : ",") << R"({"Device":{"Id":"d)" << i << R"("}})";
        file << "]}";
    }
    // This file puts one loaded device in the place of the default device. The second file then
    // adds its own to it: 1 + 100,000 = 100,001, one more than the limit.
    const fs::path replacing =
        write_file("replacing.json", R"({"Devices":[{"Device":{"Id":")" + device_id + R"("}}]})");
    // Loads add up: a device whose ID the next file does not name stays listed. That is how two
    // files that are each within the limit take the interface over it.
    for (const fs::path& loaded : {replacing, most}) {
        ASSERT_EQ(set_config_path(loaded), GC_ERR_SUCCESS);
        ASSERT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS);
    }

    const fs::path stored = dir / "stored.json";
    ASSERT_EQ(set_config_path(stored), GC_ERR_SUCCESS);
    testing::internal::CaptureStderr();
    const GC_ERROR result = interface_execute("VirtualInterfaceStoreConfigFile_Register");
    const std::string printed = testing::internal::GetCapturedStderr();
    // The refusal is GC_ERR_ERROR, unlike the GC_ERR_IO of a store whose folder is missing, since
    // nothing went wrong with the file system here.
    EXPECT_EQ(result, GC_ERR_ERROR);
    const std::string said = "The interface holds 100001 devices, more than the 100000 a configuration file may hold; "
                             "nothing was written.";
    EXPECT_NE(gentl.last_error().text.find(said), std::string::npos) << gentl.last_error().text;
    EXPECT_NE(printed.find(said), std::string::npos) << printed;
    // The count has to be checked before the file is made: not even an empty one may be left
    // behind.
    EXPECT_FALSE(fs::exists(stored));
}

// A feature as a GenApi consumer writes it, by name through the document, after choosing its selector's entry.
struct consumer_write {
    std::string feature;
    std::string value;
    // The selector's name and the entry to choose. An empty name means the feature is read and
    // written without choosing anything first, which is why most rows can leave it out.
    std::pair<std::string, std::string> selector = {};
};

// For every key a stored file holds, a value within the feature's minimum and maximum, off its increment or valid-
// value set where it has one, as a consumer's GenApi lets it through. LineStatus is read-only: only a file sets it.
std::vector<consumer_write> every_stored_feature(const fs::path& source_folder)
{
    // The rows are written from top to bottom, so their order matters: LineSelector comes before
    // the line features, UserOutputSelector before UserOutputValue, and ExposureAuto and GainAuto
    // are switched off before ExposureTime and Gain are written.
    return {
        {"GeneratorSourcePath", source_folder.string()},
        {"GeneratorSourceUpdateDimensions", "false"},
        {"Width", "642"},
        {"Height", "481"},
        {"OffsetX", "8"},
        {"OffsetY", "9"},
        {"BinningHorizontal", "3"},
        {"BinningVertical", "3"},
        {"DecimationHorizontal", "3"},
        {"DecimationVertical", "3"},
        {"PixelFormat", "Mono8"},
        {"ReverseX", "true"},
        {"ReverseY", "true"},
        {"AcquisitionFrameRate", "29.97"},
        {"TriggerMode", "On"},
        {"TriggerSource", "UserOutput1"},
        {"TriggerActivation", "LevelLow"},
        {"TriggerDelay", "3.5"},
        {"TriggerDebouncer", "4.25"},
        {"ChunkModeActive", "true"},
        {"ChunkEnable", "false", {"ChunkSelector", "FrameID"}},
        {"ChunkEnable", "false", {"ChunkSelector", "Timestamp"}},
        {"GenerateNewData", "false"},
        {"GeneratorShowDeviceOverlay", "true"},
        {"Gamma", "2.2345"},
        {"BlackLevel", "7"},
        {"DeviceLinkThroughputLimitMode", "Off"},
        {"DeviceLinkThroughputLimit", "5000000000"},
        {"ExposureAuto", "Off"},
        {"ExposureTime", "1234.5"},
        {"ExposureAutoLowerLimit", "2.5"},
        {"ExposureAutoUpperLimitAuto", "false"},
        {"ExposureAutoUpperLimit", "3000.25"},
        {"ExposureAutoReference", "77"},
        {"GainAuto", "Off"},
        {"Gain", "6.5"},
        {"GainAutoLowerLimit", "1.5"},
        {"GainAutoUpperLimit", "24"},
        {"LineSelector", "Line3"},
        {"LineMode", "Output"},
        {"LineInverter", "true"},
        {"LineSource", "UserOutput1"},
        {"LineFormat", "OpenDrain"},
        {"UserOutputSelector", "UserOutput2"},
        {"UserOutputValue", "true"},
        {"StrobeEnable", "On"},
        {"StrobePolarity", "ActiveHigh"},
        {"StrobeOperation", "Exposure"},
    };
}

// What a consumer that writes a file's keys is shown of them, read back through the document.
std::vector<std::string> read_back(GenTL::Consumer::GenApiDevice& features, const std::vector<consumer_write>& writes)
{
    // Gives one "feature = value" text per row in the order of the rows, so that two readings can
    // be compared as whole lists and a difference shows which feature it concerns.
    std::vector<std::string> values;
    for (const consumer_write& write : writes) {
        // The entry is chosen again before each read, because ChunkEnable appears twice and would
        // otherwise be read for whichever chunk was chosen last.
        if (!write.selector.first.empty()) {
            // EXPECT rather than ASSERT, since a fatal assertion returns without a value and does
            // not compile in a function that returns one.
            EXPECT_EQ(features.set(write.selector.first, write.selector.second), std::nullopt) << write.feature;
        }
        // A feature that cannot be read still gets its place in the list, so the texts after it
        // stay lined up.
        values.push_back(write.feature + " = " + features.get(write.feature).value_or("<unreadable>"));
    }
    // LineStatus has no row as it cannot be written, but it is stored too, so it is added by hand.
    // It is read for the line that LineSelector names at this point.
    values.push_back("LineStatus = " + features.get("LineStatus").value_or("<unreadable>"));
    return values;
}

// Whatever a consumer's GenApi writes within the limits, the store writes and the load takes back, also values off
// their increment: the loaded device reads every value back as it was, in its current set and in a saved user set.
// The values off their increment or valid-value set are warned about, naming the file, the device, key and value.
TEST_F(InterfaceManagement, EveryValueAConsumerWritesIsStoredAndLoadsBack)
{
    // GeneratorSourcePath gets a folder that exists but holds no files.
    fs::create_directory(dir / "frames");
    const std::vector<consumer_write> writes = every_stored_feature(dir / "frames");
    for (const consumer_write& write : writes) {
        if (!write.selector.first.empty()) {
            ASSERT_EQ(features().set(write.selector.first, write.selector.second), std::nullopt);
        }
        ASSERT_EQ(features().set(write.feature, write.value), std::nullopt) << write.feature << " = " << write.value;
    }
    // Confirms that the odd values were taken as written and not rounded to the nearest allowed
    // one; otherwise the comparison after the load would prove little.
    EXPECT_EQ(features().get_integer("Width"), 642);
    EXPECT_EQ(features().get_integer("BinningHorizontal"), 3);
    // The rate is held in single precision, where 29.97 becomes 29.969999313354492. The difference
    // of about 0.0000007 is well within the tolerance.
    EXPECT_NEAR(features().get_float("AcquisitionFrameRate").value_or(0), 29.97, 1e-5);
    // Read before the store and the load, as the reference for both comparisons at the end.
    const std::vector<std::string> written = read_back(features(), writes);
    // Saved with the same values still current, so the set in the file and the current values must
    // both match the one reference.
    ASSERT_EQ(features().set("UserSetSelector", "UserSet0"), std::nullopt);
    ASSERT_EQ(features().execute("UserSetSave"), std::nullopt);

    const fs::path path = dir / "stored.json";
    ASSERT_EQ(set_config_path(path), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceStoreConfigFile_Register"), GC_ERR_SUCCESS);
    testing::internal::CaptureStderr();
    const GC_ERROR loaded = interface_execute("VirtualInterfaceLoadConfigFile_Register");
    const std::string printed = testing::internal::GetCapturedStderr();
    // The captured text goes into the message, since nothing of it reaches the console while it is
    // captured.
    ASSERT_EQ(loaded, GC_ERR_SUCCESS) << printed;
    EXPECT_EQ(printed.find("[error]"), std::string::npos) << printed;
    const std::string device = "[VirtualCamera] [warning] " + path.string() + ": device '" + device_id + "': ";
    // Steps count from the minimum: 642 - 16 = 626, which is 156 steps of 4 and 2 left over. The
    // rate is warned about with the single-precision value, not the 29.97 that was written.
    // Binning has a list of values instead of an increment, so its warning names the list.
    for (const std::string& warning :
         {device + "'Width' is 642, off its increment of 4 from 16; loaded as written\n",
          device + "'AcquisitionFrameRate' is 29.969999313354492, off its increment of 1 from 1; loaded as written\n",
          device + "'BinningHorizontal' is 3, not one of its valid values 1, 2, 4; loaded as written\n"})
        EXPECT_NE(printed.find(warning), std::string::npos) << warning << "\nin:\n" << printed;

    // The load replaced the device behind the open handle, so the new one must be opened before
    // anything can be read from it.
    reopen_device();
    EXPECT_EQ(read_back(features(), writes), written);
    // Loading the set overwrites the current values, so those had to be compared first.
    ASSERT_EQ(features().set("UserSetSelector", "UserSet0"), std::nullopt);
    ASSERT_EQ(features().execute("UserSetLoad"), std::nullopt);
    EXPECT_EQ(read_back(features(), writes), written);
}

// The loaded device's ResultingFrameRate is what its loaded inputs give: the file leaves ExposureTime out, so
// the automatic exposure holds it at the lower limit, 5000 us.
TEST_F(InterfaceManagement, ALoadedDeviceReadsTheFrameRateOfItsLoadedValues)
{
    // Taken before the load, to show further down that the file really changes the rate.
    const double before = frame_rate_of_inputs();
    // An exposure of 5000 us allows 1 / 0.005 s = 200 frames per second. The file asks for 1000,
    // so the exposure is what holds the rate down.
    const fs::path path = write_file(
        "rate.json", R"({"Devices":[{"Device":{"Id":")" + device_id +
                         R"("},"Properties":{"Width":64,"Height":64,"PixelFormat":17301505,)"
                         R"("DeviceLinkThroughputLimit":1000000,"AcquisitionFrameRate":1000,)"
                         R"("ExposureAutoLowerLimit":5000}}]})");
    ASSERT_EQ(set_config_path(path), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS);
    reopen_device();
    const double after = frame_rate_of_inputs();
    ASSERT_NEAR(after, 200.0, 1e-3);
    // Guards the test itself: if the rate were about the same before and after, a device that
    // still reported its old value would pass as well.
    ASSERT_GT(std::abs(after - before), 1.0);
    // The tolerance is relative: at 200 frames per second it is 0.0002.
    EXPECT_NEAR(resulting_frame_rate(), after, after * 1e-6);
}

// Name and serial are written to the interface first and are used by the add command that follows.
TEST_F(InterfaceManagement, NewDeviceAddAnnouncesTheDeviceWithItsNameAndSerial)
{
    // The event has to be registered before the device is added, or its announcement would be
    // missed. The lambda returns a value, so it can hold only an EXPECT.
    const EVENT_HANDLE events = [&] {
        EVENT_HANDLE hEvent = nullptr;
        EXPECT_EQ(gentl.GCRegisterEvent(interface, EVENT_MODULE, &hEvent), GC_ERR_SUCCESS);
        return hEvent;
    }();
    ASSERT_EQ(interface_write_text("VirtualInterfaceNewDeviceName_Register", "Added Cam", 128), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_write_text("VirtualInterfaceNewDeviceSerial_Register", "SN-42", 128), GC_ERR_SUCCESS);
    EXPECT_EQ(interface_features().get("VirtualInterfaceNewDeviceName"), "Added Cam");
    ASSERT_EQ(interface_execute("VirtualInterfaceDeviceAdd_Register"), GC_ERR_SUCCESS);
    // Compared as a whole list: one added device gives one event, not one for each text written
    // before it.
    EXPECT_EQ(drain_event_ids(events), std::vector<uint64_t>{device_list_changed});

    // The new device goes to the end of the list, behind the default one, so back() is the added
    // device.
    const auto ids = device_ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(device_info_text(ids.back(), DEVICE_INFO_MODEL), "Added Cam");
    EXPECT_EQ(device_info_text(ids.back(), DEVICE_INFO_SERIAL_NUMBER), "SN-42");
}

TEST_F(InterfaceManagement, EmptyNameGivesTheDefaultModelAndRemoveAllEmptiesTheList)
{
    EVENT_HANDLE events = nullptr;
    ASSERT_EQ(gentl.GCRegisterEvent(interface, EVENT_MODULE, &events), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_write_text("VirtualInterfaceNewDeviceName_Register", "", 128, ""), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceDeviceAdd_Register"), GC_ERR_SUCCESS);
    const auto ids = device_ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(device_info_text(ids.back(), DEVICE_INFO_MODEL), "Virtual Camera");
    // rfind with position 0 tests for a prefix. No serial was written in this test, and only the
    // start of the one the device gets is fixed.
    EXPECT_EQ(device_info_text(ids.back(), DEVICE_INFO_SERIAL_NUMBER).rfind("ser_", 0), 0u);

    // The second round meets a list that is already empty: the command still succeeds, and it
    // still sends its event.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(interface_execute("VirtualInterfaceRemoveAllDevices_Register"), GC_ERR_SUCCESS);
        EXPECT_TRUE(device_ids().empty());
    }
    // An empty path: the loader's error, and the event all the same.
    ASSERT_EQ(interface_write_text("VirtualInterfaceConfigFilePath_Register", "", 4096, ""), GC_ERR_SUCCESS);
    EXPECT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_ERROR);
    // One event for the add, two for the removals and one for the failed load make four.
    EXPECT_EQ(drain_event_ids(events), std::vector<uint64_t>(4, device_list_changed));
}

// Removal has to work in the middle of an acquisition, with the device open and buffers queued.
TEST_F(InterfaceManagement, RemovingTheOpenDeviceStopsItAndReportsItLost)
{
    EVENT_HANDLE errors = nullptr;
    ASSERT_EQ(gentl.GCRegisterEvent(device, EVENT_ERROR, &errors), GC_ERR_SUCCESS);
    ASSERT_EQ(features().set("Width", "640"), std::nullopt);
    ASSERT_EQ(features().set("Height", "480"), std::nullopt);
    // 640 * 480 * 3 = 921,600 bytes, room for three bytes per pixel. The size rests on the width
    // and height set just above, so those come first.
    queue_buffers(3, 640 * 480 * 3);
    ASSERT_EQ(execute("AcquisitionStartRegister"), GC_ERR_SUCCESS);
    // Waiting for a frame makes sure that the acquisition is really running when the device is
    // removed.
    ASSERT_GE(next_frame_id(2000), 0);

    ASSERT_EQ(interface_execute("DeviceInstanceRemove_Register"), GC_ERR_SUCCESS);
    EXPECT_EQ(next_error_text(errors), "Device lost");
    // Frames filled before the removal may still be waiting. They are taken out first, so that the
    // longer wait below would show only a frame made afterwards.
    while (next_frame_id(0) >= 0) {
    }
    EXPECT_EQ(next_frame_id(300), -1);

    EXPECT_TRUE(device_ids().empty());
    // The selector now points past the empty list.
    EXPECT_EQ(interface_execute("DeviceInstanceRemove_Register"), GC_ERR_INVALID_INDEX);
}

// The file names the ID of the open device, so the load replaces it instead of adding a second
// one. The open handle learns of it through the error event.
TEST_F(InterfaceManagement, LoadThatReplacesTheOpenDeviceReportsItLost)
{
    EVENT_HANDLE errors = nullptr;
    ASSERT_EQ(gentl.GCRegisterEvent(device, EVENT_ERROR, &errors), GC_ERR_SUCCESS);
    const fs::path path = write_file("same_id.json", R"({"Devices":[{"Device":{"Id":")" + device_id + R"("}}]})");
    ASSERT_EQ(set_config_path(path), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS);
    EXPECT_EQ(next_error_text(errors), "Device lost");
    // The ID is still listed, now for the device from the file, although the open handle has lost
    // its own.
    EXPECT_EQ(device_ids(), std::vector<std::string>{device_id});
}

// As after a DeviceReset: the acquisition stops, the remote port refuses writes with -10000 and no message, and
// DevGetInfo answers "Device lost".
TEST_F(InterfaceManagement, ALoadThatReplacesTheAcquiringDeviceStopsIt)
{
    ASSERT_EQ(features().set("Width", "640"), std::nullopt);
    ASSERT_EQ(features().set("Height", "480"), std::nullopt);
    queue_buffers(3, 640 * 480 * 3);
    ASSERT_EQ(execute("AcquisitionStartRegister"), GC_ERR_SUCCESS);
    ASSERT_GE(next_frame_id(2000), 0);

    // The file gives nothing but the ID, which is enough to replace the device.
    const fs::path path = write_file("same_id.json", R"({"Devices":[{"Device":{"Id":")" + device_id + R"("}}]})");
    ASSERT_EQ(set_config_path(path), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS);
    while (next_frame_id(0) >= 0) {
    }
    EXPECT_EQ(next_frame_id(300), -1);

    // Written through the raw port, because the test needs the error code itself.
    EXPECT_EQ(write<uint32_t>("WidthRegister", 800), GC_ERR_CUSTOM_ID);
    // Checked directly after the refused write, as DevGetInfo below leaves a message of its own.
    EXPECT_EQ(gentl.last_error().text, "");
    EXPECT_EQ(execute("AcquisitionStartRegister"), GC_ERR_CUSTOM_ID);
    GenTL::INFO_DATATYPE type{};
    char model[256] = {};
    // The size goes in as the room in the buffer, so it must be set before the call.
    size_t size = sizeof model;
    EXPECT_EQ(gentl.DevGetInfo(device, GenTL::DEVICE_INFO_MODEL, &type, model, &size), GC_ERR_CUSTOM_ID);
    EXPECT_EQ(gentl.last_error().text, "Device lost");
}

// After a reset the open device keeps its old record while a renewed one is listed under the same id.
TEST_F(InterfaceManagement, RemovingAResetDeviceThatIsStillOpenTakesItsIdOutOfTheList)
{
    EVENT_HANDLE errors = nullptr;
    ASSERT_EQ(gentl.GCRegisterEvent(device, EVENT_ERROR, &errors), GC_ERR_SUCCESS);
    ASSERT_EQ(features().execute("DeviceReset"), std::nullopt);
    // Takes the reset's own event out of the queue, so that the check at the end can only find a
    // second one.
    EXPECT_EQ(next_error_text(errors), "Device lost");
    ASSERT_EQ(device_ids(), std::vector<std::string>{device_id});

    ASSERT_EQ(interface_execute("DeviceInstanceRemove_Register"), GC_ERR_SUCCESS);
    EXPECT_TRUE(device_ids().empty());
    // Asked twice on purpose: the ID must not come back with a later listing either.
    EXPECT_TRUE(device_ids().empty());
    // Lost once, not again for the removal.
    EXPECT_EQ(next_error_text(errors), "<no event>");
}

// Three devices share one ID here: the reset one that is still open, the renewed one in the list
// and the one from the file. Opening the ID must reach the last.
TEST_F(InterfaceManagement, LoadOverAResetNamesakeOpensTheFilesDevice)
{
    ASSERT_EQ(features().execute("DeviceReset"), std::nullopt);
    ASSERT_EQ(device_ids(), std::vector<std::string>{device_id});
    // The model name is what tells the file's device from the other two.
    const fs::path path = write_file(
        "namesake.json", R"({"Devices":[{"Device":{"Id":")" + device_id + R"(","ModelName":"From File"}}]})");
    ASSERT_EQ(set_config_path(path), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS);
    EXPECT_EQ(device_ids(), std::vector<std::string>{device_id});

    // The handle still belongs to the device from before the reset. It is closed first, and the
    // new handle takes its place in the fixture.
    ASSERT_EQ(gentl.DevClose(device), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.IFOpenDevice(interface, device_id.c_str(), DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
    char model[64] = {};
    size_t size = sizeof model;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(gentl.DevGetInfo(device, DEVICE_INFO_MODEL, &type, model, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(model, "From File");
}

// A loaded device replaces its namesake, which the next update drops: the devices after it move up the list,
// and every ID still reaches its own device.
TEST_F(InterfaceManagement, AReplacedDeviceLeavesTheListAndEveryIdStillReachesItsDevice)
{
    // The three devices are added behind the default one, in the order of the file.
    ASSERT_EQ(set_config_path(write_file("three.json", three_devices_file())), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS);
    ASSERT_EQ(device_ids(), (std::vector<std::string>{device_id, "Cfg/A", "Cfg/B", "Cfg/C"}));
    // The same ID with another model name, so that the test can tell the new Cfg/A from the old.
    const fs::path again = write_file("again.json", R"({"Devices":[{"Device":{"Id":"Cfg/A","ModelName":"Model A2"}}]})");
    ASSERT_EQ(set_config_path(again), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS);

    // The old Cfg/A leaves the second place and the new one joins at the end, so Cfg/B and Cfg/C
    // each move up by one.
    EXPECT_EQ(device_ids(), (std::vector<std::string>{device_id, "Cfg/B", "Cfg/C", "Cfg/A"}));
    EXPECT_EQ(device_info_text("Cfg/A", DEVICE_INFO_MODEL), "Model A2");
    EXPECT_EQ(device_info_text("Cfg/C", DEVICE_INFO_USER_DEFINED_NAME), "cee");
    // Cfg/C moved from index 3 to index 2, and index 3 is now the new Cfg/A. A lookup by a
    // remembered position would open the wrong device, so the opened one is asked for its name as
    // well.
    DEV_HANDLE opened = nullptr;
    ASSERT_EQ(gentl.IFOpenDevice(interface, "Cfg/C", DEVICE_ACCESS_CONTROL, &opened), GC_ERR_SUCCESS);
    char name[64] = {};
    size_t size = sizeof name;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(gentl.DevGetInfo(opened, DEVICE_INFO_USER_DEFINED_NAME, &type, name, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(name, "cee");
    EXPECT_EQ(gentl.DevClose(opened), GC_ERR_SUCCESS);
}

TEST_F(InterfaceManagement, DevicesGivenAsAnObjectFailTheLoadCommand)
{
    EVENT_HANDLE events = nullptr;
    ASSERT_EQ(gentl.GCRegisterEvent(interface, EVENT_MODULE, &events), GC_ERR_SUCCESS);
    // An empty object holds no devices, just as an empty array would, but it is an error and not a
    // file without devices.
    const fs::path path = write_file("object.json", R"({"Devices":{}})");
    ASSERT_EQ(set_config_path(path), GC_ERR_SUCCESS);
    testing::internal::CaptureStderr();
    EXPECT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_ERROR);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The whole output is compared, so the load may print this one line and nothing else.
    EXPECT_EQ(printed, "[VirtualCamera] [error] Invalid data format (" + path.string() +
                           ": \"Devices\" must be an array, but is an object)\n");
    // The caller gets the command's own sentence, while the log line names the file and what was
    // found in it.
    expect_logged_reason("Failed to load virtual interface config file. 'Devices' is not an array.",
                         gentl.last_error().text, printed);
    // The event comes also when loading failed.
    EXPECT_EQ(drain_event_ids(events), std::vector<uint64_t>{device_list_changed});
}

// A load takes all of a file or none of it: after each failure the list must be exactly what it
// was.
TEST_F(InterfaceManagement, BrokenFilesKeepThePreviousDevicesAndLogTheError)
{
    const std::string valid = three_devices_file();
    // Four ways to fail: JSON that breaks off after the key "UserDefinedName", although Cfg/A and
    // Cfg/B before it are complete; well-formed JSON with values of the wrong type; a value of the
    // right type that the feature refuses; and bytes that are no JSON at all.
    const std::vector<std::pair<const char*, std::string>> files{
        {"truncated", valid.substr(0, valid.size() - 10)},
        {"wrong types", R"({"Devices":[{"Device":{"Id":"X"},"Properties":{"Width":"wide","TriggerMode":1}}]})"},
        {"value its feature refuses", R"({"Devices":[{"Device":{"Id":"X"},"Properties":{"AcquisitionFrameRate":-5}}]})"},
        {"random 10 MB", random_bytes(10 * 1024 * 1024)},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        // Each round overwrites the same file, so the path stays the same and only the contents
        // differ.
        ASSERT_EQ(set_config_path(write_file("broken.json", text)), GC_ERR_SUCCESS);
        testing::internal::CaptureStderr();
        const GC_ERROR result = interface_execute("VirtualInterfaceLoadConfigFile_Register");
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, GC_ERR_ERROR);
        // On standard error with the producer's tag, as its other log lines, and for GCGetLastError.
        EXPECT_NE(printed.find("[VirtualCamera] [error] Invalid data format ("), std::string::npos)
            << printed.substr(0, 300);
        expect_logged_reason("Failed to load virtual interface config file.", gentl.last_error().text, printed);
        EXPECT_EQ(device_ids(), std::vector<std::string>{device_id});
    }
    // The open device still works.
    EXPECT_EQ(features().set("Width", "640"), std::nullopt);
}

// GCGetLastError holds 255 characters: a longer reason loses its middle, so that the start, which says what failed,
// and the end, which says why, both stay.
TEST_F(InterfaceManagement, AReasonTooLongForTheLastErrorKeepsItsStartAndItsEnd)
{
    // A folder name of 150 characters makes the path, and with it the message, too long for the
    // limit.
    const fs::path folder = dir / std::string(150, 'f');
    fs::create_directory(folder);
    const fs::path refused = folder / "refused.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the load reads it.
    std::ofstream(refused) << R"({"Devices":[{"Device":{"Id":"cam"},"Properties":{"Width":15}}]})";
    // Paired by index with the texts below. The load fails on a width of 15, one under the minimum
    // of 16, and the store on a folder that does not exist.
    const std::pair<std::string_view, fs::path> commands[] = {
        {"VirtualInterfaceLoadConfigFile_Register", refused},
        {"VirtualInterfaceStoreConfigFile_Register", folder / "missing" / "stored.json"}};
    const std::pair<std::string_view, std::string_view> said[] = {
        {"Failed to load virtual interface config file. ",
         "'Width' is 15, outside its limits: minimum 16, maximum 8192"},
        {"Failed to store virtual interface config file. ",
         "to replace 'stored.json': No such file or directory; no file was made."}};
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(commands[i].first);
        ASSERT_EQ(set_config_path(commands[i].second), GC_ERR_SUCCESS);
        testing::internal::CaptureStderr();
        // The two commands fail with different codes, and only the text matters here.
        EXPECT_NE(interface_execute(commands[i].first), GC_ERR_SUCCESS);
        const std::string printed = testing::internal::GetCapturedStderr();
        const std::string error = gentl.last_error().text;
        // Exactly 255: a shortened message uses all the room there is, including the mark that
        // stands for the part left out.
        EXPECT_EQ(error.size(), 255u) << error;
        EXPECT_EQ(error.rfind(said[i].first, 0), 0u) << error;
        EXPECT_NE(error.find(" [...] "), std::string::npos) << error;
        EXPECT_TRUE(error.ends_with(said[i].second)) << error;
        EXPECT_NE(printed.find(said[i].second), std::string::npos) << printed;
    }
}

// A FIFO nobody opens as the file: both commands fail at once, and other threads reach the interface meanwhile.
TEST_F(InterfaceManagement, AFifoAsTheFileFailsBothCommandsWithoutWaiting)
{
    // Opening a FIFO normally blocks until another process opens its other end, so a plain open of
    // this path could hang the command.
    const fifo_file fifo{dir / "pipe.json"};
    ASSERT_TRUE(fifo.made());
    ASSERT_EQ(set_config_path(fifo.path()), GC_ERR_SUCCESS);
    // The future of std::async waits in its destructor for its task to end. A command stuck in an
    // open would hang the whole test unless it can be freed.
    const auto unblock = [&] { fifo.unblock(); };
    const std::pair<const char*, GC_ERROR> commands[] = {{"VirtualInterfaceStoreConfigFile_Register", GC_ERR_IO},
                                                         {"VirtualInterfaceLoadConfigFile_Register", GC_ERR_ERROR}};
    for (const auto& [command, code] : commands) {
        SCOPED_TRACE(command);
        // Begins as success, which neither command should return, so a result that was never
        // written fails the check.
        GC_ERROR result = GC_ERR_SUCCESS;
        // A C++17 lambda cannot capture a structured binding by name, hence the copy made in the
        // capture list.
        auto running = std::async(std::launch::async, [&, command = command] { result = interface_execute(command); });
        GC_ERROR listed = GC_ERR_ERROR;
        // Runs on the interface while the command may still be busy with the FIFO: the listing
        // must not have to wait for it.
        EXPECT_TRUE(returns_within(
            std::chrono::seconds(1), [&] { listed = gentl.IFUpdateDeviceList(interface, nullptr, 0); }, unblock));
        EXPECT_TRUE(returns_within(std::chrono::seconds(1), [&] { running.wait(); }, unblock));
        EXPECT_EQ(listed, GC_ERR_SUCCESS);
        // Read after the wait, when the other thread has finished writing it.
        EXPECT_EQ(result, code);
    }
    EXPECT_EQ(device_ids(), std::vector<std::string>{device_id});
}

// Three widths tell the sources apart: 640 is in the saved set, 800 is current before the reset,
// and 1920 belongs to the built-in default set.
TEST_F(InterfaceManagement, ResetDeviceStartsFromTheDefaultUserSet)
{
    ASSERT_EQ(features().set("Width", "640"), std::nullopt);
    ASSERT_EQ(features().set("UserSetSelector", "UserSet1"), std::nullopt);
    ASSERT_EQ(features().execute("UserSetSave"), std::nullopt);
    ASSERT_EQ(features().set("Width", "800"), std::nullopt);
    ASSERT_EQ(features().set("UserSetDefault", "UserSet1"), std::nullopt);
    // The register takes 0 to 2, for the default set and the two saved ones. The refused 3 must
    // leave UserSet1 in force, which the width at the end confirms.
    EXPECT_EQ(write<int32_t>("UserSetDefault_Register", 3), GC_ERR_INVALID_VALUE);
    ASSERT_EQ(features().execute("DeviceReset"), std::nullopt);

    ASSERT_EQ(gentl.DevClose(device), GC_ERR_SUCCESS);
    // Keeps the closed handle from being used again should an ASSERT below end the test early.
    device = nullptr;
    ASSERT_EQ(device_ids(), std::vector<std::string>{device_id});
    ASSERT_EQ(gentl.IFOpenDevice(interface, device_id.c_str(), DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
    // The port belonged to the old handle, so it has to be fetched again before the register can
    // be read.
    ASSERT_EQ(gentl.DevGetPort(device, &port), GC_ERR_SUCCESS);
    uint32_t width = 0;
    ASSERT_EQ(read("WidthRegister", width), GC_ERR_SUCCESS);
    EXPECT_EQ(width, 640u);
}

// UserSetDefault acts at a reset alone: a device closed and opened again keeps its values.
TEST_F(InterfaceManagement, UserSetDefaultLeavesADeviceOpenedAgainAsItWas)
{
    // The set holds 640 and the current width is 800. Reading 640 after opening again would mean
    // that the default set had been loaded.
    ASSERT_EQ(features().set("Width", "640"), std::nullopt);
    ASSERT_EQ(features().set("UserSetSelector", "UserSet0"), std::nullopt);
    ASSERT_EQ(features().execute("UserSetSave"), std::nullopt);
    ASSERT_EQ(features().set("UserSetDefault", "UserSet0"), std::nullopt);
    ASSERT_EQ(features().set("Width", "800"), std::nullopt);
    // An ASSERT inside a helper only leaves the helper; this wrapper makes the test stop as well.
    ASSERT_NO_FATAL_FAILURE(reopen_device());
    EXPECT_EQ(features().get_integer("Width"), 800);
}

// The first half goes through the features by name, the second through the raw registers, where
// the selector can be given a number that is no entry.
TEST_F(InterfaceManagement, UserSetLoadRestoresTheSavedSetAndRefusesBadSelectors)
{
    ASSERT_EQ(features().set("Width", "640"), std::nullopt);
    ASSERT_EQ(features().set("UserSetSelector", "UserSet0"), std::nullopt);
    ASSERT_EQ(features().execute("UserSetSave"), std::nullopt);
    ASSERT_EQ(features().set("Width", "800"), std::nullopt);
    ASSERT_EQ(features().execute("UserSetLoad"), std::nullopt);
    EXPECT_EQ(features().get_integer("Width"), 640);

    // Number 0 is the default set: it can be loaded, which brings back the width of 1920, but not
    // saved over.
    ASSERT_EQ(write<uint32_t>("UserSetSelector_Register", 0), GC_ERR_SUCCESS);
    EXPECT_EQ(execute("UserSetSave_Register"), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(gentl.last_error().text, "UserSetDefault is not overwrite able.");
    ASSERT_EQ(execute("UserSetLoad_Register"), GC_ERR_SUCCESS);
    EXPECT_EQ(features().get_integer("Width"), 1920);
    // The selector register accepts the 3, unlike UserSetDefault_Register, and it is the commands
    // that refuse it. Both must therefore check the selector themselves.
    ASSERT_EQ(write<uint32_t>("UserSetSelector_Register", 3), GC_ERR_SUCCESS);
    for (const char* command : {"UserSetSave_Register", "UserSetLoad_Register"}) {
        EXPECT_EQ(execute(command), GC_ERR_INVALID_PARAMETER) << command;
        EXPECT_EQ(gentl.last_error().text, "Invalid UserSet selected.");
    }
}

// On a GigE Vision interface the devices of one load count their addresses up from the interface's.
class GigEInterfaceManagement : public InterfaceManagement {
protected:
    // The reset runs before the base fixture's SetUp, so that the setup starts from the state it
    // leaves.
    void SetUp() override
    {
        GenTL::Testing::BuiltProducer registry;
        registry.DoResetForTests();
        InterfaceManagement::SetUp();
    }
};

// The addresses follow the order of the devices in the file.
TEST_F(GigEInterfaceManagement, LoadedDevicesGetConsecutiveAddresses)
{
    ASSERT_EQ(set_config_path(write_file("three.json", three_devices_file())), GC_ERR_SUCCESS);
    ASSERT_EQ(interface_execute("VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS);
    const auto ids = device_ids();
    ASSERT_EQ(ids, (std::vector<std::string>{device_id, "Cfg/A", "Cfg/B", "Cfg/C"}));
    std::vector<int64_t> addresses;
    // Index 0 is the default device, so the loaded ones are 1 to 3. DeviceSelector decides whose
    // address the next read returns.
    for (int index = 1; index <= 3; ++index) {
        ASSERT_EQ(interface_features().set("DeviceSelector", std::to_string(index)), std::nullopt);
        // An address that cannot be read becomes -1. Three of those are equal, not consecutive, so
        // they fail the checks below.
        addresses.push_back(interface_features().get_integer("GevDeviceIPAddress").value_or(-1));
    }
    // The address is read as one integer, so the next address is one more. Both are compared with
    // the first, which leaves its actual value open.
    EXPECT_EQ(addresses[1], addresses[0] + 1);
    EXPECT_EQ(addresses[2], addresses[0] + 2);
    EXPECT_EQ(device_info_text("Cfg/A", DEVICE_INFO_MODEL), "Model A");
}

} // namespace
