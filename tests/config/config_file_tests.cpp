/*
 * Loads and stores configuration files for interfaces held in memory and compares the devices, the
 * answer and the log text that come out. The load tests mostly write a JSON text into the
 * fixture's folder, load it into a new interface and read its devices; the store tests go the
 * other way, and some do both in turn. The fixture's log gathers text across calls, so tests with
 * several cases clear it before a case whose log they compare. A failed load must leave the
 * devices as they were, and a failed store must leave no new or changed file.
 */
#include "virtual_camera/DeviceIdentity.h"
#include "virtual_camera/InterfaceConfigFile.h"
#include "virtual_camera/PropertySetJson.h"
#include "virtual_camera/RegisteredInterface.h"
#include "virtual_camera/UserSetCommands.h"

#include "virtual_camera/ConfigFailure.h"

#include "gentl_producer/Logging.h"

#include "ConfigFileFixture.h"
#include "RandomBytes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <text/characters.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace VirtualCamera {
namespace {

using namespace config_test;
using nlohmann::json;
using namespace std::chrono_literals;

// The fixed start of a failed load's answer; the reason follows it after one space.
constexpr std::string_view load_failed = "Failed to load virtual interface config file.";

// Every value different from its default and inside its feature's limits, so a field that does not come back
// shows.
device_properties changed_properties()
{
    device_properties p;
    // The two bytes are one UTF-8 character, so the round trip also covers text beyond ASCII.
    p.GeneratorSourcePath = "/nowhere/\xC3\xA4.png";
    p.Width = 640;
    p.Height = 480;
    p.AcquisitionFrameRate = 12.0f;
    // In decimal this is 17301505, the Mono8 entry that the refused-values test names.
    p.PixelFormat = 0x01080001;
    p.TriggerMode = true;
    p.ChunkModeActive = true;
    p.ChunkFrameIDActive = false;
    p.ChunkTimeStampActive = false;
    p.ReverseX = true;
    p.ReverseY = true;
    p.BinningHorizontal = 2;
    p.BinningVertical = 4;
    p.DecimationHorizontal = 4;
    p.DecimationVertical = 2;
    p.GenerateNewData = false;
    p.GeneratorSourceUpdateDimensions = false;
    p.GeneratorShowDeviceOverlay = true;
    p.Gamma = 2.2;
    p.BlackLevel = 7;
    p.OffsetX = 8;
    p.OffsetY = 9;
    p.DeviceLinkThroughputLimitMode = 1;
    // This is more than 32 bits can hold, so a conversion through a 32-bit integer on the way to
    // the file or back would change it.
    p.DeviceLinkThroughputLimit = 5'000'000'000;
    p.ExposureTime = 1234.5;
    p.ExposureAuto = 0;
    p.ExposureAutoLowerLimit = 2.5;
    p.ExposureAutoUpperLimit = 3000.25;
    p.ExposureAutoUpperLimitAuto = false;
    p.Gain = 6.5;
    p.GainAuto = 0;
    p.ExposureAutoReference = 77;
    p.GainAutoLowerLimit = 1.5;
    p.GainAutoUpperLimit = 24.0;
    p.TriggerActivation = 1;
    p.TriggerSource = 2;
    p.TriggerDelay = 3.0;
    p.TriggerDebouncer = 4.0;
    p.LineSelector = 1;
    p.LineMode = 1;
    p.LineInverter = true;
    p.LineStatus = true;
    p.LineSource = 3;
    p.LineFormat = 2;
    p.UserOutputSelector = 1;
    p.UserOutputValue = true;
    p.StrobeEnable = 1;
    p.StrobePolarity = 1;
    p.StrobeOperation = 1;
    return p;
}

// Takes one device through a file into a second interface. The user set is saved after the
// properties are changed, so slot 0 holds the changed values, while slot 1 is not saved and must
// come back with plain defaults. UserSetDefault names slot 1 and not the saved slot, so a mix-up
// of the two would show.
TEST_F(ConfigFile, StoreThenLoadRestoresEveryStoredField)
{
    auto source = make_interface();
    add_registered_device(*source, {"Model A", "S-1", "", "user"}, false);
    ASSERT_EQ(source->devices.size(), 1u);
    registered_device& device = *source->devices.front();
    device.set_properties(changed_properties());
    ASSERT_TRUE(user_set_save(user_set_0, device).ok());
    ASSERT_TRUE(set_user_set_default(device, user_set_1).ok());

    const fs::path path = dir / "stored.json";
    ASSERT_TRUE(save_interface_config(*source, path.string()).ok());

    auto target = make_interface();
    ASSERT_TRUE(load_interface_config(*target, path.string()).ok()) << log.str();
    ASSERT_EQ(target->devices.size(), 1u);
    const registered_device& loaded = *target->devices.front();
    EXPECT_EQ(loaded.info().id, device.info().id);
    EXPECT_EQ(loaded.info().model, "Model A");
    EXPECT_EQ(loaded.info().serial_number, "S-1");
    EXPECT_EQ(loaded.info().user_defined_name, "user");
    // Neither stored nor read: these come back at their defaults.
    device_properties expected = changed_properties();
    EXPECT_EQ(loaded.properties(), expected);
    const user_set_slots sets = loaded.user_sets();
    // The flag is true for an entry that carries user sets; an entry with only an Id loads with it
    // false, as EntryWithOnlyAnIdTakesDefaults expects.
    EXPECT_TRUE(sets.user_sets_dirty);
    EXPECT_EQ(sets.user_sets[user_set_0], expected);
    EXPECT_EQ(sets.user_sets[user_set_1], device_properties{});
    EXPECT_EQ(sets.UserSetDefault, user_set_1);
    // GenerateNewData and the overlay flag keep their own values.
    EXPECT_FALSE(loaded.properties().GenerateNewData);
    EXPECT_TRUE(loaded.properties().GeneratorShowDeviceOverlay);
}

// Stores to the same path twice, before and after a user set is saved, so the second store also
// has to replace an existing file.
TEST_F(ConfigFile, StoredFileIsCompactWithSortedKeysAndUserSetsOnlyAfterASave)
{
    auto iface = make_interface();
    add_registered_device(*iface, {}, false);
    const fs::path path = dir / "out.json";
    ASSERT_TRUE(save_interface_config(*iface, path.string()).ok());
    std::string text = read_file(path);
    // dump() without an indent writes no spaces, and nlohmann's default object type keeps its keys
    // sorted. Equal text therefore shows both properties at once, whatever order the file was
    // written in.
    EXPECT_EQ(text, json::parse(text).dump()) << "compact, keys in ascending order";
    EXPECT_EQ(text.find("UserSet1"), std::string::npos);
    // Parsing sorts the keys again, so the order is also checked on the raw text, where the
    // smaller position is the earlier key.
    EXPECT_LT(text.find("\"Device\""), text.find("\"Properties\""));
    EXPECT_LT(text.find("\"Id\""), text.find("\"ModelName\""));
    EXPECT_LT(text.find("\"GenerateNewData\""), text.find("\"GeneratorShowDeviceOverlay\""));

    ASSERT_EQ(iface->devices.size(), 1u);
    ASSERT_TRUE(user_set_save(user_set_0, *iface->devices.front()).ok());
    ASSERT_TRUE(save_interface_config(*iface, path.string()).ok());
    text = read_file(path);
    const json root = json::parse(text);
    // One saved slot is enough for both keys to appear. The keys count from 1 while the slots
    // count from 0: user_set_1 is stored as UserSet2.
    EXPECT_TRUE(root["Devices"][0].contains("UserSet1"));
    EXPECT_TRUE(root["Devices"][0].contains("UserSet2"));
    EXPECT_EQ(text, root.dump()) << "keys in ascending order, no spaces";
}

// With no overlay key beside it, GenerateNewData sets both fields. Both start at the opposite
// value, so a field that the read leaves alone fails the comparison. When a file has both keys,
// each field takes its own, which the round trip above checks with false and true.
TEST_F(ConfigFile, OneGenerateNewDataKeyOfTheOldFormFillsBothFlags)
{
    for (const bool value : {true, false}) {
        device_properties set;
        set.GenerateNewData = !value;
        set.GeneratorShowDeviceOverlay = !value;
        read_property_set(set, json{{"GenerateNewData", value}});
        EXPECT_EQ(set.GenerateNewData, value);
        EXPECT_EQ(set.GeneratorShowDeviceOverlay, value);
    }
}

// A fraction is cut, not rounded: 640.7 becomes 640 and not 641. A null counts as a key that is
// not there, so Height keeps its default of 1080 and the read does not fail.
TEST_F(ConfigFile, NumbersConvertAsTheFieldHoldsThem)
{
    device_properties set;
    read_property_set(set, json{{"Width", 640.7}, {"Height", nullptr}, {"PixelFormat", 35127317u}});
    EXPECT_EQ(set.Width, 640);
    EXPECT_EQ(set.Height, 1080);
    EXPECT_EQ(set.PixelFormat, 35127317u);
}

// Id is the one key that an entry cannot do without; the broken files below include one without
// it. The model name is made from the interface's type, here GEV, and the other values are those
// of a new device.
TEST_F(ConfigFile, EntryWithOnlyAnIdTakesDefaults)
{
    auto iface = make_interface(interface_tl_type::GEV);
    const fs::path path = write("only_id.json", R"({"Devices":[{"Device":{"Id":"Cam7"}}]})");
    ASSERT_TRUE(load_interface_config(*iface, path.string()).ok());
    ASSERT_EQ(iface->devices.size(), 1u);
    const registered_device& device = *iface->devices.front();
    EXPECT_EQ(device.info().id, "Cam7");
    EXPECT_EQ(device.info().model, "Virtual GEV Camera");
    // A search backwards from position 0 can match only at the start, so this tests for the
    // prefix; the rest of the serial number is left open.
    EXPECT_EQ(device.info().serial_number.rfind("ser_", 0), 0u);
    EXPECT_EQ(device.info().user_defined_name, "");
    EXPECT_EQ(device.properties(), new_device_properties());
    EXPECT_FALSE(device.user_sets().user_sets_dirty);
    EXPECT_EQ(device.user_sets().UserSetDefault, user_set_default);
}

// The first device takes the interface's default IP address, the second that address plus 1, the
// third plus 2. The MAC addresses are compared with the first device's, so only their steps are
// fixed here and not where they begin.
TEST_F(ConfigFile, GigEVisionEntriesCountTheirAddressesUp)
{
    auto iface = make_interface(interface_tl_type::GEV);
    const fs::path path =
        write("three.json", R"({"Devices":[{"Device":{"Id":"A"}},{"Device":{"Id":"B"}},{"Device":{"Id":"C"}}]})");
    ASSERT_TRUE(load_interface_config(*iface, path.string()).ok());
    ASSERT_EQ(iface->devices.size(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(iface->devices[k]->info().gev_ip_address, iface->info.gev.default_ip_address + k);
        EXPECT_EQ(iface->devices[k]->info().gev_mac_address, iface->devices[0]->info().gev_mac_address + k);
    }
}

// The file gives a new entry the ID of a device that the interface already has. The callback notes
// each ID it is called with before it marks that device as removed, so the test sees that it ran
// once and for the shared ID. The devices are counted after refresh_devices, when one device must
// carry the ID.
TEST_F(ConfigFile, LoadedIdReplacesTheDeviceThatCarriesIt)
{
    auto iface = make_interface();
    add_registered_device(*iface, {}, false);
    ASSERT_EQ(iface->devices.size(), 1u);
    const std::string old_id = iface->devices.front()->info().id;
    const fs::path path = write("replace.json", R"({"Devices":[{"Device":{"Id":")" + old_id + R"("}}]})");
    std::vector<std::string> removed;
    ASSERT_TRUE(load_interface_config(*iface, path.string(), [&](registered_interface& i, std::string_view id) {
                    removed.emplace_back(id);
                    mark_devices_removed(i, id);
                }).ok());
    EXPECT_EQ(removed, std::vector<std::string>{old_id});
    refresh_devices(*iface);
    ASSERT_EQ(iface->devices.size(), 1u);
    EXPECT_EQ(iface->devices.front()->info().id, old_id);
}

// The answer says what is wrong with the key, and the log line names the file.
TEST_F(ConfigFile, DevicesThatAreNotAnArrayFailAndTheLogSaysWhatTheyAre)
{
    auto iface = make_interface();
    const fs::path path = write("object.json", R"({"Devices":{"Device":{"Id":"A"}}})");
    const GenTL::Error result = load_interface_config(*iface, path.string());
    EXPECT_EQ(result.code(), GenTL::GC_ERR_ERROR);
    EXPECT_EQ(log.str(),
              "[error] Invalid data format (" + path.string() + ": \"Devices\" must be an array, but is an object)\n");
    // This answer has a second sentence about the key before the logged reason, so the common
    // load_failed text would not match here.
    expect_logged_reason("Failed to load virtual interface config file. 'Devices' is not an array.", result.message(),
                         log.str());
    EXPECT_TRUE(iface->devices.empty());
}

struct broken_file {
    const char* name;
    // A std::string and not a C string, because some texts hold a NUL, at which a C string would
    // end.
    std::string text;
};

// Each broken file leaves the interface with its devices and logs why.
TEST_F(ConfigFile, BrokenFilesChangeNothingAndLogTheReason)
{
    const std::string valid = R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"Width":640}}]})";
    // The cases go from text that is no JSON, through missing keys and wrong types, to numbers
    // that a field cannot hold. 4294967296 is 2 to the power of 32, 1e300 is far past the largest
    // float of about 3.4e38, and 1e19 is past the largest 64-bit signed integer of about 9.2e18.
    // Types are not converted into each other: true is no Width, and 1 is no TriggerMode. A reader
    // that stopped at the first NUL would take the valid text before it for a good file.
    const std::vector<broken_file> files{
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"empty", ""},
        {"root array", "[]"},
        {"no Devices", "{}"},
        {"no Device", R"({"Devices":[{"Properties":{}}]})"},
        {"no Id", R"({"Devices":[{"Device":{}}]})"},
        {"Id number", R"({"Devices":[{"Device":{"Id":5}}]})"},
        {"ModelName number", R"({"Devices":[{"Device":{"Id":"A","ModelName":1}}]})"},
        {"Width string", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"Width":"640"}}]})"},
        {"Width boolean", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"Width":true}}]})"},
        {"TriggerMode number", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"TriggerMode":1}}]})"},
        {"Properties number", R"({"Devices":[{"Device":{"Id":"A"},"Properties":3}]})"},
        {"UserSet1 string", R"({"Devices":[{"Device":{"Id":"A"},"UserSet1":"x"}]})"},
        {"Width too big", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"Width":4294967296}}]})"},
        {"Width huge fraction", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"Width":1e300}}]})"},
        {"PixelFormat negative", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"PixelFormat":-1}}]})"},
        {"frame rate beyond float", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"AcquisitionFrameRate":1e300}}]})"},
        {"link limit beyond int64", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{"DeviceLinkThroughputLimit":1e19}}]})"},
        {"valid then garbage", valid + "x"},
        {"valid, a NUL, then garbage", valid + std::string(1, '\0') + "x"},
        {"a NUL inside", valid.substr(0, 10) + std::string(1, '\0') + valid.substr(10)},
        {"random 10 MB", random_bytes(10 * 1024 * 1024)},
    };
    for (const broken_file& file : files) {
        SCOPED_TRACE(file.name);
        auto iface = make_interface();
        // The interface starts with one device, so a load that emptied the list before it failed
        // would show.
        add_registered_device(*iface, {}, false);
        const std::vector<std::string> before = ids(*iface);
        log.str("");
        const fs::path path = write("broken.json", file.text);
        const GenTL::Error result = load_interface_config(*iface, path.string());
        EXPECT_EQ(result.code(), GenTL::GC_ERR_ERROR);
        expect_logged_reason(load_failed, result.message(), log.str());
        // This has to be an ASSERT: the next line takes the first device, which an empty list does
        // not have.
        ASSERT_EQ(ids(*iface), before);
        EXPECT_TRUE(iface->devices.front()->live());
    }
}

// A value past its feature's minimum or maximum, or no entry's of an enumeration, fails the load as a wrong type
// does, and the log names the file, the device, the key, the value and the limits: ranges with and without an
// increment, entries kept from the reference, entries made by the device, and the stored user sets alike, which
// the message names.
TEST_F(ConfigFile, ValuesPastTheirLimitsFailTheLoadNamingFileDeviceKeyValueAndLimits)
{
    // The expected text begins right after the device's name in the log line. Where it ends with
    // the line's closing bracket, nothing may follow the listed limits or entries. The PixelFormat
    // case stops after its first entry, so the rest of that list is left open.
    struct refused_value {
        const char* entry; // after the device's identity
        const char* logged;
    };
    // Values are compared as the file gives them, before they are converted: 15.5 is reported as
    // 15.5, and 4294967296 is refused, although its low 32 bits are 0. Several cases are just one
    // step outside, such as -8097 against a minimum of -8096. "UserSet2" is a key for a stored set
    // but no name for UserSetDefault, whose names count from UserSet0.
    const std::vector<refused_value> values{
        {R"("Properties":{"Width":15.5})", "'Width' is 15.5, outside its limits: minimum 16, maximum 8192)"},
        {R"("Properties":{"Height":8194})", "'Height' is 8194, outside its limits: minimum 16, maximum 8192)"},
        {R"("Properties":{"Gamma":4})", "'Gamma' is 4, outside its limits: minimum 0.001, maximum 3.999)"},
        {R"("Properties":{"OffsetX":-8097})", "'OffsetX' is -8097, outside its limits: minimum -8096, maximum 8096)"},
        {R"("Properties":{"ExposureAuto":1})",
         "'ExposureAuto' is 1, the value of none of its entries: 0 (Off), 2 (Continuous))"},
        {R"("Properties":{"DeviceLinkThroughputLimitMode":2})",
         "'DeviceLinkThroughputLimitMode' is 2, the value of none of its entries: 0 (On), 1 (Off))"},
        {R"("Properties":{"StrobeEnable":2})", "'StrobeEnable' is 2, the value of none of its entries: 0 (Off), 1 (On))"},
        {R"("Properties":{"PixelFormat":17301506})",
         "'PixelFormat' is 17301506, the value of none of its entries: 17301505 (Mono8)"},
        {R"("Properties":{"ExposureAutoUpperLimit":0.5})",
         "'ExposureAutoUpperLimit' is 0.5, outside its limits: minimum 1, maximum 4000000)"},
        {R"("Properties":{"BinningHorizontal":4294967296})",
         "'BinningHorizontal' is 4294967296, outside its limits: minimum -2147483648, maximum 2147483647)"},
        {R"("UserSet2":{"Gain":48.5})", "'Gain' in \"UserSet2\" is 48.5, outside its limits: minimum 0, maximum 48)"},
        {R"("UserSet1":{"AcquisitionFrameRate":-5})",
         "'AcquisitionFrameRate' in \"UserSet1\" is -5, outside its limits: minimum 1, maximum 100000000)"},
        {R"("UserSetDefault":"UserSet2")",
         "'UserSetDefault' is \"UserSet2\", the name of none of its entries: Default, UserSet0, UserSet1)"},
        {R"("UserSetDefault":1)", "'UserSetDefault' must be a user set's name, but is 1)"},
    };
    for (const refused_value& value : values) {
        SCOPED_TRACE(value.entry);
        auto iface = make_interface();
        add_registered_device(*iface, {}, false);
        const std::vector<std::string> before = ids(*iface);
        log.str("");
        // The first literal becomes a std::string because two C strings cannot be joined with +.
        // The last literal closes the device's entry, the array and the root object.
        const fs::path path =
            write("refused.json", std::string(R"({"Devices":[{"Device":{"Id":"A"},)") + value.entry + "}]}");
        const GenTL::Error result = load_interface_config(*iface, path.string());
        EXPECT_EQ(result.code(), GenTL::GC_ERR_ERROR);
        expect_logged_reason(load_failed, result.message(), log.str());
        EXPECT_NE(log.str().find("[error] Invalid data format (" + path.string() + ": device 'A': " + value.logged),
                  std::string::npos)
            << log.str();
        EXPECT_EQ(ids(*iface), before);
    }
}

// The limits themselves load.
TEST_F(ConfigFile, ValuesAtTheirLimitsLoad)
{
    auto iface = make_interface();
    // The two ends of a range are shared between fields with equal limits: Width takes 16 and
    // Height 8192, OffsetX takes -8096 and OffsetY 8096. These are the limits that the refused
    // values above are reported with, so a comparison that shut out the limit itself would fail
    // here.
    const fs::path path = write("limits.json", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{
        "Width":16,"Height":8192,"Gamma":3.999,"OffsetX":-8096,"OffsetY":8096,"BinningVertical":4,"ExposureAuto":0,
        "TriggerDelay":4000000,"BlackLevel":-255,"StrobeOperation":1,"PixelFormat":2189426947,
        "ExposureAutoUpperLimit":1}}]})");
    ASSERT_TRUE(load_interface_config(*iface, path.string()).ok()) << log.str();
    ASSERT_EQ(iface->devices.size(), 1u);
    const device_properties p = iface->devices.front()->properties();
    EXPECT_EQ(p.Width, 16);
    // The same number as 2189426947 in the file. It is above 2147483647, so a read through a
    // signed 32-bit integer would not give it back.
    EXPECT_EQ(p.PixelFormat, 0x82800103u);
}

// What the producer stores it loads again, also after the automatic exposure limit followed the highest frame
// rate, whose period is shorter than the limit's minimum, and was then left there.
TEST_F(ConfigFile, FilesTheProducerStoresAlwaysLoad)
{
    auto source = make_interface();
    add_registered_device(*source, {}, false);
    ASSERT_EQ(source->devices.size(), 1u);
    registered_device& device = *source->devices.front();
    // The highest rate that the feature allows, 100000000 frames a second. Its period is 1000000 /
    // 100000000 = 0.01 microseconds, below the limit's minimum of 1.
    device.with_properties([](device_properties& p) { p.AcquisitionFrameRate = 1e8f; });
    device.run_auto_steps();
    // The order matters: the automatic step must run while the limit still follows the rate.
    // Turned off afterwards, the limit stays at the 1 it was given, and that is what the file
    // stores. A stored 0.01 would be refused by the load.
    device.with_properties([](device_properties& p) { p.ExposureAutoUpperLimitAuto = false; });
    // Saved while the limit is at its minimum, so the stored user set has to pass the load's
    // checks as well.
    ASSERT_TRUE(user_set_save(user_set_1, device).ok());
    EXPECT_DOUBLE_EQ(device.properties().ExposureAutoUpperLimit, 1.0);
    const fs::path path = dir / "stored.json";
    ASSERT_TRUE(save_interface_config(*source, path.string()).ok());
    auto target = make_interface();
    ASSERT_TRUE(load_interface_config(*target, path.string()).ok()) << log.str();
    ASSERT_EQ(target->devices.size(), 1u);
    EXPECT_EQ(target->devices.front()->properties(), device.properties());
}

// The automatic steps give only what a set leaves out, as after writes of the features they follow; a value the set
// gives loads as written, also one outside the automatic limits, as a feature write applies it.
TEST_F(ConfigFile, AutomaticValuesFillOnlyWhatASetLeavesOut)
{
    // 1920 x 1080 BGR8 frames on the default link of 1.25 GB/s.
    const double link_rate = 1.25e9 / (1920.0 * 1080 * 3);
    // Exposures are in microseconds, so 1000000 divided by one gives the highest rate it leaves
    // room for. The expected frame rate is the smallest of that, the configured rate and the
    // link's rate of about 200.94, where the configured rate is 30 if the case gives none.
    struct auto_case {
        const char* properties;
        double upper_limit;
        double exposure;
        double gain;
        double frame_rate;
    };
    // In the first case 500 frames a second give a limit of 1000000 / 500 = 2000, which pulls the
    // default exposure of 10000 down to 2000; that would allow 500 frames, so the link decides. In
    // the second the file gives 10000 itself, so it stays above the limit and allows 100. With
    // ExposureAuto at 0 the default 10000 stays too. A lower limit works the other way: 50000
    // lifts the exposure to 50000 and leaves 20 frames, and a gain limit of 20 lifts the gain from
    // 0 to 20.
    const std::vector<auto_case> cases{
        {R"("AcquisitionFrameRate":500)", 2000, 2000, 0, link_rate},
        {R"("AcquisitionFrameRate":500,"ExposureTime":10000)", 2000, 10000, 0, 100},
        {R"("AcquisitionFrameRate":500,"ExposureAutoUpperLimit":5000)", 5000, 5000, 0, 200},
        {R"("ExposureAutoUpperLimit":100000,"ExposureTime":100000)", 100000, 100000, 0, 10},
        {R"("AcquisitionFrameRate":500,"ExposureAuto":0)", 2000, 10000, 0, 100},
        {R"("ExposureAutoUpperLimitAuto":false,"ExposureAutoLowerLimit":50000)", 4000000, 50000, 0, 20},
        {R"("GainAutoLowerLimit":20)", 1e6f / 30.0f, 10000, 20, 30},
        {R"("GainAutoLowerLimit":20,"Gain":5)", 1e6f / 30.0f, 10000, 5, 30},
        {R"("GainAutoLowerLimit":20,"GainAuto":0)", 1e6f / 30.0f, 10000, 0, 30},
    };
    for (const auto_case& c : cases) {
        SCOPED_TRACE(c.properties);
        auto iface = make_interface();
        // In a fmt format string a doubled brace stands for one brace of the JSON text; the single
        // pair takes the case's properties.
        const fs::path path = write(
            "auto.json", fmt::format(R"({{"Devices":[{{"Device":{{"Id":"A"}},"Properties":{{{}}}}}]}})", c.properties));
        ASSERT_TRUE(load_interface_config(*iface, path.string()).ok()) << log.str();
        ASSERT_EQ(iface->devices.size(), 1u);
        registered_device& device = *iface->devices.front();
        const device_properties p = device.properties();
        // The cases at 30 frames a second expect a quotient of two floats. A quotient of doubles
        // differs from it by more than this comparison allows.
        EXPECT_DOUBLE_EQ(p.ExposureAutoUpperLimit, c.upper_limit);
        EXPECT_DOUBLE_EQ(p.ExposureTime, c.exposure);
        EXPECT_DOUBLE_EQ(p.Gain, c.gain);
        // The rate comes out of divisions, so it is compared within a hundredth of a frame.
        EXPECT_NEAR(device.effective_frame_rate(), c.frame_rate, 0.01);
    }
}

// A set that names an image source and gives no size of its own takes its images' size while
// GeneratorSourceUpdateDimensions is set; a size that its features refuse stays, logged.
TEST_F(ConfigFile, ASourceWithoutAConfiguredSizeGivesItsImagesSize)
{
    // cv::Mat takes rows before columns, so this image is 40 wide and 30 high.
    ASSERT_TRUE(cv::imwrite((dir / "small.png").string(), cv::Mat(30, 40, CV_8UC3, cv::Scalar(1, 2, 3))));
    ASSERT_TRUE(cv::imwrite((dir / "odd.png").string(), cv::Mat(30, 41, CV_8UC3, cv::Scalar(1, 2, 3))));
    fs::create_directory(dir / "folder");
    fs::copy_file(dir / "small.png", dir / "folder" / "only.png");
    // With '/' between the folders, which a JSON string holds as it is.
    const std::string small = (dir / "small.png").generic_string();
    // An empty logged text means that the load must log nothing at all.
    struct size_case {
        std::string properties;
        int32_t width;
        int32_t height;
        const char* logged;
    };
    // A folder gives the size of the image in it. One configured dimension is enough to keep the
    // images' size out: with only Height given, Width stays at its default of 1920 and does not
    // become 40. The image 41 wide is refused as a whole, so its height of 30 is not taken either.
    const std::vector<size_case> cases{
        {R"("GeneratorSourcePath":")" + small + '"', 40, 30, ""},
        {R"("GeneratorSourcePath":")" + (dir / "folder").generic_string() + '"', 40, 30, ""},
        {R"("GeneratorSourcePath":")" + small + R"(","Width":640,"Height":480)", 640, 480, ""},
        {R"("GeneratorSourcePath":")" + small + R"(","Height":480)", 1920, 480, ""},
        {R"("GeneratorSourcePath":")" + small + R"(","GeneratorSourceUpdateDimensions":false)", 1920, 1080, ""},
        {R"("GeneratorSourcePath":")" + (dir / "odd.png").generic_string() + '"', 1920, 1080,
         "Width and Height stay 1920 x 1080 for the source"},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.properties);
        auto iface = make_interface();
        log.str("");
        const fs::path path =
            write("sized.json", R"({"Devices":[{"Device":{"Id":"A"},"Properties":{)" + c.properties + "}}]}");
        ASSERT_TRUE(load_interface_config(*iface, path.string()).ok()) << log.str();
        ASSERT_EQ(iface->devices.size(), 1u);
        const device_properties p = iface->devices.front()->properties();
        EXPECT_EQ(p.Width, c.width);
        EXPECT_EQ(p.Height, c.height);
        // A search for an empty text succeeds in any log, so the empty case needs a comparison of
        // its own.
        if (*c.logged != '\0')
            EXPECT_NE(log.str().find(c.logged), std::string::npos) << log.str();
        else
            EXPECT_EQ(log.str(), "");
    }
}

// An empty path fails like a file that is not there, with the same system text, and shows in the
// answer as a pair of empty quotes.
TEST_F(ConfigFile, MissingFileFailsTheLoad)
{
    auto iface = make_interface();
    for (const std::string& path : {std::string{}, (dir / "absent.json").string()}) {
        const GenTL::Error result = load_interface_config(*iface, path);
        EXPECT_EQ(result.message(),
                  std::string(load_failed) + " cannot read '" + path + "': No such file or directory");
    }
    EXPECT_TRUE(iface->devices.empty());
}

// The path as written: UTF-8 shows as it is, a control character escaped. What the store left is said as it is:
// the file as it was only where there was one.
TEST_F(ConfigFile, StoreThatCannotWriteNamesThePathAndWhatItLeft)
{
    struct refusal_case {
        std::string path;
        std::string said;
    };
    fs::create_directory(dir / "folder.json");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the next one takes the write permission away.
    std::ofstream(dir / "read_only.json") << R"({"Devices":[]})";
    fs::permissions(dir / "read_only.json", fs::perms(0444));
    const std::string d = dir.string();
    // The literals are split after \x9c because a hex escape takes every hex digit that follows
    // it, and the b and e of the next word are hex digits. A path that ends with a slash is
    // refused as a folder, even though nothing of that name exists. The read-only file lies in a
    // folder where new files can be made, so the refusal has to come from the file's own
    // permission.
    const std::vector<refusal_case> cases{
        {d + "/no_such_dir/out.json", "No new file can be made in the folder '" + d +
                                          "/no_such_dir' to replace 'out.json': No such file or directory; no file "
                                          "was made."},
        {d + "/Kamera \xc3\x9c" + "berblick/out.json",
         "No new file can be made in the folder '" + d +
             "/Kamera \xc3\x9c" + "berblick' to replace 'out.json': No such file or directory; no file was made."},
        {d + "/line\nbreak/out.json", "No new file can be made in the folder '" + d +
                                           "/line\\nbreak' to replace 'out.json': No such file or directory; no file "
                                           "was made."},
        {d + "/gone/", "Cannot write '" + d + "/gone/': the path names a folder, not a file; no file was made."},
        {d + "/folder.json", "Cannot write '" + d + "/folder.json': the path names a folder, not a file; no file was "
                                                    "made."},
        {d + "/read_only.json",
         "Cannot write '" + d + "/read_only.json': the file is read-only; the file is as it was."},
    };
    auto iface = make_interface();
    add_registered_device(*iface, {}, false);
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.path);
        log.str("");
        const GenTL::Error result = save_interface_config(*iface, c.path);
        EXPECT_EQ(result.code(), GenTL::GC_ERR_IO);
        const std::string said = "Failed to store virtual interface config file. " + c.said;
        // The last error's text is cut where a long temporary folder makes it pass its limit; the log keeps it whole.
        EXPECT_EQ(result.message(), last_error_text(said));
        EXPECT_EQ(log.str(), "[error] " + said + "\n");
    }
    EXPECT_EQ(read_file(dir / "read_only.json"), R"({"Devices":[]})");
    // The folder must also hold nothing that the refused store began to write.
    EXPECT_TRUE(fs::is_empty(dir / "folder.json"));
}

// GCGetLastError's 255 characters lose the middle of a longer text, cut between characters.
TEST_F(ConfigFile, ATextCutForTheLastErrorKeepsItsCharactersWhole)
{
    // Two hundred characters of two bytes each make 400 bytes, well past the limit of 255.
    std::string umlauts;
    for (int i = 0; i < 200; ++i)
        umlauts += "\xc3\x9c";
    // A start of one byte puts the two-byte characters at odd positions, and a start of two bytes
    // puts them at even ones. A cut at a fixed byte would therefore split a character in one of
    // the two. The ends with and without a last byte do the same for the part kept from the end.
    for (const std::string& start : {std::string("a"), std::string("ab")}) {
        for (const std::string& end : {std::string(), std::string("z")}) {
            SCOPED_TRACE(start + "..." + end);
            const std::string cut = last_error_text(start + umlauts + end);
            EXPECT_LE(cut.size(), 255u);
            // Up to three bytes may be given up to keep whole characters; a cut that lost more of
            // the text would fail here.
            EXPECT_GE(cut.size(), 252u);
            EXPECT_TRUE(text::is_utf8(cut)) << cut;
            EXPECT_EQ(cut.rfind(start + "\xc3\x9c", 0), 0u);
            EXPECT_TRUE(cut.ends_with("\xc3\x9c" + end));
        }
    }
}

// Every text is checked, and the refusal names the device and the key as the load would.
TEST_F(ConfigFile, StoreOfTextThatIsNotUtf8FailsAndWritesNothing)
{
    // Each case names the device's entry, a change made to the finished device, and the part of
    // the refusal that tells where the text stands and which bytes it has.
    struct not_utf8 {
        registry_device_entry entry;
        std::function<void(registered_device&)> change;
        std::string named;
    };
    // The texts fail in different ways: FF and FE occur nowhere in UTF-8, E9 opens a longer
    // character that never follows, and C0 AF is an overlong form of the slash, which a check of
    // the bit patterns alone would let through. The refusal shows such bytes as hex escapes, so
    // that the message itself stays readable text.
    const std::vector<not_utf8> cases{
        {{}, [](registered_device& d) { d.with_properties([](device_properties& p) { p.GeneratorSourcePath = "\xFF\xFE"; }); },
         "'GeneratorSourcePath' is '\\xff\\xfe'"},
        {{},
         [](registered_device& d) {
             d.with_user_sets([](user_set_slots& sets, device_properties&) {
                 sets.user_sets[user_set_1].GeneratorSourcePath = "caf\xE9";
                 // The text stands only in a user set, and these are stored only once the flag is
                 // set; without it the store would have no such text to refuse.
                 sets.user_sets_dirty = true;
             });
         },
         "'GeneratorSourcePath' in \"UserSet2\" is 'caf\\xe9'"},
        {{"Cam\xC0\xAF", {}, {}, {}}, [](registered_device&) {}, "'ModelName' in \"Device\" is 'Cam\\xc0\\xaf'"},
    };
    for (const not_utf8& c : cases) {
        SCOPED_TRACE(c.named);
        log.str("");
        auto iface = make_interface();
        add_registered_device(*iface, c.entry, false);
        c.change(*iface->devices.front());
        const fs::path path = dir / "bad.json";
        const GenTL::Error result = save_interface_config(*iface, path.string());
        // Unlike a store that fails while writing, which answers GC_ERR_IO, this one fails on the
        // content.
        EXPECT_EQ(result.code(), GenTL::GC_ERR_ERROR);
        EXPECT_EQ(result.message(), "Failed to store virtual interface config file. device '" +
                                        iface->devices.front()->info().id + "': " + c.named +
                                        ", which is not UTF-8; nothing was written.");
        EXPECT_EQ(log.str(), "[error] " + std::string(result.message()) + "\n");
        // The texts have to be checked before the target is made, or an empty or partial file
        // would be left here.
        EXPECT_FALSE(fs::exists(path));
    }
}

// A path that is more than "stdout" is named in a warning: whoever gave it may have meant a file.
TEST_F(ConfigFile, StoreToStdoutPrintsIndentedAndCreatesNoFile)
{
    struct print_case {
        std::string path;
        std::string logged;
    };
    // The beginning of the path decides, not the whole of it: the second one names a folder and a
    // file, yet it is printed because it starts with "stdout".
    const std::vector<print_case> cases{
        {"stdout", ""},
        {"stdout_backup/cams.json", "[warning] 'stdout_backup/cams.json' starts with \"stdout\": the file is printed "
                                    "to standard output, and no file is written\n"},
    };
    auto iface = make_interface();
    const fs::path cwd = fs::current_path();
    for (const print_case& c : cases) {
        SCOPED_TRACE(c.path);
        log.str("");
        // A relative path would be written below the current folder. With the fixture's empty
        // folder in that place, a file made by mistake is found by the last check.
        fs::current_path(dir);
        testing::internal::CaptureStdout();
        const GenTL::Error result = save_interface_config(*iface, c.path);
        const std::string printed = testing::internal::GetCapturedStdout();
        // The old folder is set again before the checks, so a failing one cannot leave later tests
        // in the wrong place.
        fs::current_path(cwd);
        EXPECT_TRUE(result.ok());
        // The printed form is indented by four spaces and ends with a line break, while a stored
        // file is compact.
        EXPECT_EQ(printed, "{\n    \"Devices\": []\n}\n");
        EXPECT_EQ(log.str(), c.logged);
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

// A document nested as deep as the text is long would take far more memory than the text: the scan refuses one
// past the limit before the document is built, naming the place of the bracket that passed it.
TEST_F(ConfigFile, ALoadRefusesObjectsAndArraysNestedPastTheLimit)
{
    struct nesting_case {
        std::string name;
        std::string text;
        std::string refused; // empty: the file loads
    };
    // Gives closed arrays inside each other; nested(2) is "[[]]".
    const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    // The root object counts as a level, so 255 arrays inside it reach 256, and the 256th array is
    // one too many. On the second line "Deep": takes 7 columns, so the first bracket is in column
    // 8 and the 256th in column 8 + 255 = 263. The ten million brackets have no object around
    // them, so there the 257th passes the limit, in column 257. That text is never closed either,
    // so the depth has to be reported before the missing end is.
    const std::vector<nesting_case> cases{
        {"at the limit", "{\"Devices\":[],\"Deep\":" + nested(255) + "}", ""},
        {"one level past it, on the second line", "{\"Devices\":[],\n\"Deep\":" + nested(256) + "}",
         "line 2, column 263"},
        {"ten million levels", std::string(10'000'000, '['), "line 1, column 257"},
        {"in a string, which is no nesting", "{\"Devices\":[],\"Deep\":\"" + std::string(1000, '[') + "\"}", ""},
    };
    for (const nesting_case& c : cases) {
        SCOPED_TRACE(c.name);
        log.str("");
        auto iface = make_interface();
        const fs::path path = write("deep.json", c.text);
        const GenTL::Error result = load_interface_config(*iface, path.string());
        if (c.refused.empty()) {
            EXPECT_TRUE(result.ok()) << result.message();
            continue;
        }
        EXPECT_EQ(result.code(), GenTL::GC_ERR_ERROR);
        const std::string reason = path.string() + ": objects and arrays nest deeper than the 256 levels a "
                                                   "configuration file may hold (" + c.refused + ")";
        EXPECT_EQ(result.message(), std::string(load_failed) + " " + reason);
        EXPECT_EQ(log.str(), "[error] Invalid data format (" + reason + ")\n");
    }
}

// Stores over the file that was just loaded, and the compact form must match the text first
// written, byte for byte. An interface without devices still gets its "Devices" array, which the
// load cannot do without.
TEST_F(ConfigFile, EmptyDevicesLoadAndStore)
{
    auto iface = make_interface();
    const fs::path path = write("empty.json", R"({"Devices":[]})");
    EXPECT_TRUE(load_interface_config(*iface, path.string()).ok());
    EXPECT_TRUE(iface->devices.empty());
    ASSERT_TRUE(save_interface_config(*iface, path.string()).ok());
    EXPECT_EQ(read_file(path), R"({"Devices":[]})");
}

} // namespace
} // namespace VirtualCamera
