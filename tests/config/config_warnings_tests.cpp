// What a configuration load warns about while it loads: keys it ignores, an Id given twice, an image
// source that is not there; and what it must load without a word.
#include "virtual_camera/InterfaceConfigFile.h"
#include "virtual_camera/UserSetCommands.h"

#include "ConfigFileFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace VirtualCamera {
namespace {

using namespace config_test;
using nlohmann::json;

class ConfigWarnings : public ConfigFile {
protected:
    // Loads the text as cameras.json from the test's folder; the warnings then name the path as given.
    GenTL::Error load(registered_interface& iface, const std::string& text)
    {
        write("cameras.json", text);
        const fs::path cwd = fs::current_path();
        fs::current_path(dir);
        GenTL::Error result = load_interface_config(iface, "cameras.json");
        fs::current_path(cwd);
        return result;
    }
    fs::path write_image(std::string_view name)
    {
        const fs::path path = dir / name;
        EXPECT_TRUE(cv::imwrite(path.string(), cv::Mat(48, 64, CV_8UC3, cv::Scalar(1, 2, 3))));
        return path;
    }
};

struct typo_case {
    const char* name;
    std::string file;
    std::string warning; // the whole log
};

std::string one_device(std::string_view after_identity, std::string_view identity_extra = "")
{
    return std::string(R"({"Devices":[{"Device":{"Id":"cam_left")") + std::string(identity_extra) + "}" +
           std::string(after_identity) + "}]}";
}

constexpr std::string_view properties = "in \"Properties\"";

// The warning line for an unknown key of the device 'cam_left' that has a near neighbour.
std::string unknown(std::string_view key, std::string_view where, std::string_view meant)
{
    return "[warning] cameras.json: device 'cam_left': unknown key '" + std::string(key) + "' " + std::string(where) +
           ", ignored (did you mean '" + std::string(meant) + "'?)\n";
}

// Each key the loader does not know is named with where it is and, when one is close, the key meant; the device
// loads as if the key were not there.
TEST_F(ConfigWarnings, UnknownKeysAreNamedWithTheNearestKnownOneAndTheDeviceLoadsItsDefaults)
{
    const std::vector<typo_case> cases{
        {"root key", R"({"Devices":[{"Device":{"Id":"cam_left"}}],"Devics":[]})",
         "[warning] cameras.json: unknown key 'Devics' at the root, ignored (did you mean 'Devices'?)\n"},
        {"device entry key", one_device(R"(,"Propertes":{"Width":640})"),
         "[warning] cameras.json: device 'cam_left': unknown key 'Propertes' in the device entry, ignored (did you "
         "mean 'Properties'?)\n"},
        {"identity key", one_device("", R"(,"SerialNumbr":"L0001")"),
         unknown("SerialNumbr", "in \"Device\"", "SerialNumber")},
        {"property key", one_device(R"(,"Properties":{"Widht":640})"), unknown("Widht", properties, "Width")},
        {"property key in another case", one_device(R"(,"Properties":{"width":640})"),
         unknown("width", properties, "Width")},
        {"a third user set", one_device(R"(,"UserSet3":{"Width":640})"),
         unknown("UserSet3", "in the device entry", "UserSet1")},
        {"key in a user set", one_device(R"(,"UserSet2":{"Gian":6})"), unknown("Gian", "in \"UserSet2\"", "Gain")},
        {"older feature name", one_device(R"(,"Properties":{"ExposureTimeAbs":5000})"),
         unknown("ExposureTimeAbs", properties, "ExposureTime")},
        {"no near neighbour", one_device(R"(,"Properties":{"Colour":"red"})"),
         "[warning] cameras.json: device 'cam_left': unknown key 'Colour' in \"Properties\", ignored\n"},
        {"two unknown keys", one_device(R"(,"Properties":{"Hieght":480,"Widht":640})"),
         unknown("Hieght", properties, "Height") + unknown("Widht", properties, "Width")},
        // What a key holds cannot break the log's lines or flood it.
        {"a line break in a key", one_device(R"(,"Properties":{"Wid\nth":640})"),
         unknown("Wid\\nth", properties, "Width")},
        {"a long key", one_device(R"(,"Properties":{")" + std::string(5000, 'x') + R"(":1})"),
         "[warning] cameras.json: device 'cam_left': unknown key '" + std::string(80, 'x') +
             "... (5000 bytes)' in \"Properties\", ignored\n"},
        // Three letters are two edits from 'Gain': too many to be meant.
        {"a short key far from all", one_device(R"(,"Properties":{"Bin":2})"),
         "[warning] cameras.json: device 'cam_left': unknown key 'Bin' in \"Properties\", ignored\n"},
        // An invisible character is one edit, not the three bytes it takes.
        {"a zero-width space after a key", one_device(R"(,"Properties":{"Width\u200b":640})"),
         unknown("Width\\u200b", properties, "Width")},
        {"a feature in the identity", one_device("", R"(,"Width":640)"),
         "[warning] cameras.json: device 'cam_left': unknown key 'Width' in \"Device\", ignored (it belongs in "
         "\"Properties\")\n"},
        {"a feature in the entry itself", one_device(R"(,"PixelFormat":17301505)"),
         "[warning] cameras.json: device 'cam_left': unknown key 'PixelFormat' in the device entry, ignored (it "
         "belongs in \"Properties\")\n"},
    };
    for (const typo_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto iface = make_interface();
        log.str("");
        ASSERT_TRUE(load(*iface, c.file).ok()) << log.str();
        EXPECT_EQ(log.str(), c.warning);
        ASSERT_EQ(ids(*iface), std::vector<std::string>{"cam_left"});
        const registered_device& device = *iface->devices.front();
        EXPECT_EQ(device.properties(), new_device_properties());
        const user_set_slots sets = device.user_sets();
        EXPECT_EQ(sets.user_sets[user_set_0], device_properties{});
        EXPECT_EQ(sets.user_sets[user_set_1], device_properties{});
    }
}

// A value within its feature's minimum and maximum loads as written, as a consumer's GenApi lets it through; one off
// its increment or valid-value set, or a fraction for an integer key, is named with the value and what it is off.
TEST_F(ConfigWarnings, ValuesOffTheirIncrementOrValidValuesLoadAsWrittenWithAWarning)
{
    struct off_value {
        std::string entry; // after the identity
        std::function<double(const registered_device&)> loaded;
        double expected;
        std::string warnings; // after "[warning] cameras.json: device 'cam_left': ", one per line
    };
    const auto current = [](auto field) {
        return [field](const registered_device& d) { return static_cast<double>(d.properties().*field); };
    };
    const std::vector<off_value> cases{
        {R"(,"Properties":{"Width":30})", current(&device_properties::Width), 30,
         "'Width' is 30, off its increment of 4 from 16; loaded as written"},
        {R"(,"Properties":{"AcquisitionFrameRate":29.97})", current(&device_properties::AcquisitionFrameRate),
         static_cast<double>(29.97f), "'AcquisitionFrameRate' is 29.97, off its increment of 1 from 1; loaded as written"},
        {R"(,"Properties":{"BinningHorizontal":3})", current(&device_properties::BinningHorizontal), 3,
         "'BinningHorizontal' is 3, not one of its valid values 1, 2, 4; loaded as written"},
        {R"(,"Properties":{"Width":640.5})", current(&device_properties::Width), 640,
         "'Width' is 640.5, a fraction; loaded as 640"},
        {R"(,"Properties":{"Height":481.9})", current(&device_properties::Height), 481,
         "'Height' is 481.9, a fraction; loaded as 481\n'Height' is 481.9, off its increment of 2 from 16; loaded as "
         "written"},
        {R"(,"UserSet1":{"Gamma":2.2345})",
         [](const registered_device& d) { return d.user_sets().user_sets[user_set_0].Gamma; }, 2.2345,
         "'Gamma' in \"UserSet1\" is 2.2345, off its increment of 0.001 from 0.001; loaded as written"},
    };
    for (const off_value& c : cases) {
        SCOPED_TRACE(c.entry);
        auto iface = make_interface();
        log.str("");
        ASSERT_TRUE(load(*iface, one_device(c.entry)).ok()) << log.str();
        std::string expected;
        std::istringstream lines(c.warnings);
        for (std::string line; std::getline(lines, line);)
            expected += "[warning] cameras.json: device 'cam_left': " + line + "\n";
        EXPECT_EQ(log.str(), expected);
        ASSERT_EQ(iface->devices.size(), 1u);
        EXPECT_EQ(c.loaded(*iface->devices.front()), c.expected);
    }
}

// A misspelt key that the load needs is named before the load fails for want of it.
TEST_F(ConfigWarnings, AMisspeltRequiredKeyIsNamedBeforeTheLoadFails)
{
    const std::vector<typo_case> cases{
        {"Devices", R"({"devices":[{"Device":{"Id":"cam_left"}}]})",
         "[warning] cameras.json: unknown key 'devices' at the root, ignored (did you mean 'Devices'?)\n"},
        {"Id", R"({"Devices":[{"Device":{"ID":"cam_left"}}]})",
         "[warning] cameras.json: entry 1 of \"Devices\": unknown key 'ID' in \"Device\", ignored (did you mean "
         "'Id'?)\n"},
    };
    for (const typo_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto iface = make_interface();
        log.str("");
        const GenTL::Error result = load(*iface, c.file);
        expect_logged_reason("Failed to load virtual interface config file.", result.message(), log.str());
        EXPECT_EQ(log.str().rfind(c.warning + "[error] Invalid data format (", 0), 0u) << log.str();
        EXPECT_TRUE(iface->devices.empty());
    }
}

// A consumer that opens a device by its ID reaches only the first of several with it: said once per Id.
TEST_F(ConfigWarnings, EntriesSharingAnIdAllLoadAndTheIdIsNamedOnce)
{
    auto iface = make_interface();
    const std::string file = R"({"Devices":[{"Device":{"Id":"cam_left"}},{"Device":{"Id":"cam_right"}},)"
                             R"({"Device":{"Id":"cam_left"}},{"Device":{"Id":"cam_left"}}]})";
    ASSERT_TRUE(load(*iface, file).ok()) << log.str();
    EXPECT_EQ(ids(*iface), (std::vector<std::string>{"cam_left", "cam_right", "cam_left", "cam_left"}));
    EXPECT_EQ(log.str(), "[warning] cameras.json: device 'cam_left': more than one entry has this Id; all load, but a "
                         "consumer that opens a device by its ID reaches only the first\n");
}

// A GeneratorSourcePath that names neither a file nor a folder is named, in whichever set it is; the device
// loads and keeps the path, which its stream then replaces with the test pattern.
TEST_F(ConfigWarnings, ASourcePathThatIsNeitherFileNorFolderIsNamedAndTheDeviceLoads)
{
    // With '/' between the folders, which a JSON string holds as it is.
    const std::string image = write_image("frame.png").generic_string();
    struct path_case {
        std::string entry;
        std::string warning; // empty: none
    };
    const std::vector<path_case> cases{
        {R"("Properties":{"GeneratorSourcePath":"/nowhere/frames"})",
         "[warning] cameras.json: device 'cam_left': \"GeneratorSourcePath\" in \"Properties\" is neither a file nor "
         "a folder: '/nowhere/frames'; the test pattern is shown instead\n"},
        {R"("UserSet1":{"GeneratorSourcePath":"missing.png"})",
         "[warning] cameras.json: device 'cam_left': \"GeneratorSourcePath\" in \"UserSet1\" is neither a file nor "
         "a folder: 'missing.png'; the test pattern is shown instead\n"},
        {R"("Properties":{"GeneratorSourcePath":"/dev/null"})",
         "[warning] cameras.json: device 'cam_left': \"GeneratorSourcePath\" in \"Properties\" is neither a file nor "
         "a folder: '/dev/null'; the test pattern is shown instead\n"},
        {R"("Properties":{"GeneratorSourcePath":")" + image + R"("})", ""},
        {R"("Properties":{"GeneratorSourcePath":"frame.png"})", ""},
        {R"("Properties":{"GeneratorSourcePath":")" + dir.generic_string() + R"("})", ""},
        {R"("Properties":{"GeneratorSourcePath":""})", ""},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.entry);
        auto iface = make_interface();
        log.str("");
        ASSERT_TRUE(load(*iface, one_device("," + c.entry)).ok()) << log.str();
        EXPECT_EQ(log.str(), c.warning);
        EXPECT_EQ(ids(*iface), std::vector<std::string>{"cam_left"});
    }
}

// What the store writes, with features changed and both user sets saved, loads again without a word.
TEST_F(ConfigWarnings, AStoredFileLoadsWithoutAWarning)
{
    auto source = make_interface();
    add_registered_device(*source, {"Model A", "S-1", "", "user"}, false);
    add_registered_device(*source, {}, false);
    ASSERT_EQ(source->devices.size(), 2u);
    registered_device& device = *source->devices.front();
    // With '/' between the folders, which a JSON string holds as it is.
    const std::string image = write_image("frame.png").generic_string();
    device.with_properties([&](device_properties& p) {
        p.GeneratorSourcePath = image;
        p.Width = 640;
        p.PixelFormat = 0x01080001;
        p.ReverseX = true;
        p.GeneratorShowDeviceOverlay = true;
    });
    ASSERT_TRUE(user_set_save(user_set_0, device).ok());
    device.with_properties([](device_properties& p) { p.TriggerMode = true; });
    ASSERT_TRUE(user_set_save(user_set_1, device).ok());
    const fs::path path = dir / "stored.json";
    ASSERT_TRUE(save_interface_config(*source, path.string()).ok());
    ASSERT_TRUE(json::parse(read_file(path))["Devices"][0].contains("UserSet2"));

    auto target = make_interface();
    log.str("");
    ASSERT_TRUE(load_interface_config(*target, path.string()).ok()) << log.str();
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(target->devices.size(), 2u);
}

// The README's first JSON block, as it reads when the test runs, with its image folder (which the README makes
// in a later step) made here.
TEST_F(ConfigWarnings, TheReadmesExampleLoadsWithoutAWarning)
{
    const std::string readme = read_file(QRV_README_PATH);
    constexpr std::string_view opening = "```json\n";
    const std::size_t start = readme.find(opening);
    ASSERT_NE(start, std::string::npos) << "no JSON block in " << QRV_README_PATH;
    const std::size_t body = start + opening.size();
    const std::size_t end = readme.find("```", body);
    ASSERT_NE(end, std::string::npos);
    json example = json::parse(readme.substr(body, end - body));

    fs::create_directory(dir / "frames");
    write_image("frames/first.png");
    for (json& entry : example.at("Devices"))
        for (const char* set : {"Properties", "UserSet1", "UserSet2"})
            if (entry.contains(set) && entry[set].contains("GeneratorSourcePath"))
                entry[set]["GeneratorSourcePath"] = (dir / "frames").string();

    auto iface = make_interface();
    ASSERT_TRUE(load(*iface, example.dump()).ok()) << log.str();
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(iface->devices.size(), example["Devices"].size());
}

// The configuration files the repository keeps for the fuzzer load without a word, or fail with their error alone.
TEST_F(ConfigWarnings, TheRepositorysFilesGiveNoWarning)
{
    std::size_t loaded = 0;
    for (const auto& file : fs::directory_iterator(QRV_CONFIG_CORPUS_PATH)) {
        SCOPED_TRACE(file.path().string());
        auto iface = make_interface();
        log.str("");
        if (load_interface_config(*iface, file.path().string()).ok())
            ++loaded;
        EXPECT_EQ(log.str().find("[warning]"), std::string::npos) << log.str();
    }
    EXPECT_GE(loaded, 1u);
}

} // namespace
} // namespace VirtualCamera
