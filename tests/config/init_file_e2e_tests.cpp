// HCY_CONFIG_FILE_VARIABLE: each new system takes its devices from the named file.
#include "FifoFile.h"
#include "BuiltProducer.h"
#include "RemoteDeviceFixture.h"
#include "StartupFileFixture.h"

#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <utility>
#include <vector>

using namespace GenTL;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace startup_file_test;

// The checksum of a PNG chunk (CRC-32 as PNG defines it), so that a changed header still reads as a header.
uint32_t crc32_of(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST_F(InitFile, ListsTheFilesDevicesOnOneCustomInterface)
{
    const auto interfaces = open_with(
        R"({"Devices":[{"Device":{"Id":"Init/A"}},{"Device":{"Id":"Init/B"}},{"Device":{"Id":"Init/C"}}]})");
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interface_type(interfaces[0]), "Custom");
    EXPECT_EQ(device_ids(interfaces[0]), (std::vector<std::string>{"Init/A", "Init/B", "Init/C"}));
}

// The variable set but empty, as a shell's `name= consumer` sets it, names no file: the system holds the default
// device.
TEST_F(InitFile, AnEmptyVariableIsTakenAsUnset)
{
    testing::internal::CaptureStderr();
    const auto interfaces = open_file("");
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(interfaces.size(), 1u);
    const std::vector<std::string> devices = device_ids(interfaces[0]);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].rfind("HCyVirtualDevice/", 0), 0u) << devices[0];
    EXPECT_EQ(printed, "");
}

TEST_F(InitFile, FileThatDoesNotParseStillGivesTheInterfaceAndLogsWhy)
{
    testing::internal::CaptureStderr();
    const auto interfaces = open_with(R"({"Devices":[{"Device":)");
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interface_type(interfaces[0]), "Custom");
    EXPECT_TRUE(device_ids(interfaces[0]).empty());
    EXPECT_NE(printed.find("[VirtualCamera] [error] Invalid data format ("), std::string::npos) << printed;
}

// Values past their features' minimum or maximum, or no entry's of an enumeration, load no device, and the log names
// the file, the device, the key, the value and the limits; formats that would make no image are among them. A value
// within the limits loads, also one off its increment or valid-value set.
TEST_F(InitFile, AValuePastItsLimitsLoadsNoDeviceAndNamesFileDeviceKeyValueAndLimits)
{
    struct value_case {
        const char* properties;
        const char* logged; // empty: loads
    };
    const std::vector<value_case> cases{
        {R"({"AcquisitionFrameRate":-5})", "'AcquisitionFrameRate' is -5, outside its limits: minimum 1, maximum 100000000)"},
        {R"({"Width":-16})", "'Width' is -16, outside its limits: minimum 16, maximum 8192)"},
        {R"({"Width":0})", "'Width' is 0, outside its limits"},
        {R"({"Height":-1})", "'Height' is -1, outside its limits: minimum 16, maximum 8192)"},
        {R"({"PixelFormat":0})", "'PixelFormat' is 0, the value of none of its entries: 17301505 (Mono8), "},
        {R"({"PixelFormat":305419896})", "'PixelFormat' is 305419896, the value of none of its entries"},
        {R"({"Width":100000,"Height":100000,"PixelFormat":35127317})", "'Width' is 100000, outside its limits"},
        {R"({"TriggerSource":99})", "'TriggerSource' is 99, the value of none of its entries: 0 (Software), 1 (Line0)"},
        {R"({"Width":640,"Height":480,"PixelFormat":35127317})", ""},
        {R"({"Width":642,"BinningHorizontal":3,"AcquisitionFrameRate":29.97})", ""},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.properties);
        const startup started =
            start_with(std::string(R"({"Devices":[{"Device":{"Id":"Values/0"},"Properties":)") + c.properties + "}]}");
        if (*c.logged == '\0') {
            EXPECT_EQ(started.devices, std::vector<std::string>{"Values/0"});
            EXPECT_EQ(started.printed.find("[error]"), std::string::npos) << started.printed;
        } else {
            EXPECT_TRUE(started.devices.empty());
            EXPECT_NE(started.printed.find("[VirtualCamera] [error] Invalid data format (" + path.string() +
                                           ": device 'Values/0': " + c.logged),
                      std::string::npos)
                << started.printed;
        }
    }
}

// Whatever stops the load is said in one line that names the file and, inside "Devices", the device by its Id or,
// without one, the entry by its number; a wrong type names the key, what it must be and what it is.
TEST_F(InitFile, EveryRefusalNamesTheFileTheDeviceAndTheKey)
{
    struct refusal_case {
        std::string file;
        std::string logged; // after the file's name
    };
    const auto device = [](std::string_view after_identity) {
        return std::string(R"({"Devices":[{"Device":{"Id":"cam7"})") + std::string(after_identity) + "}]}";
    };
    const std::vector<refusal_case> cases{
        {device(R"(,"Properties":{"TriggerMode":1})"), "device 'cam7': 'TriggerMode' must be true or false, but is 1"},
        {device(R"(,"Properties":{"Width":"640"})"), "device 'cam7': 'Width' must be a number, but is \"640\""},
        {device(R"(,"Properties":{"GeneratorSourcePath":5})"),
         "device 'cam7': 'GeneratorSourcePath' must be a string, but is 5"},
        {device(R"(,"UserSet1":{"Gain":[1]})"), "device 'cam7': 'Gain' in \"UserSet1\" must be a number, but is an array"},
        {device(R"(,"UserSet2":{"Gain":48.5})"),
         "device 'cam7': 'Gain' in \"UserSet2\" is 48.5, outside its limits: minimum 0, maximum 48"},
        {device(R"(,"UserSet2":"x")"), "device 'cam7': \"UserSet2\" must be an object, but is \"x\""},
        {device(R"(,"Properties":{"Width":4294967296})"),
         "device 'cam7': 'Width' is 4294967296, outside its limits: minimum 16, maximum 8192"},
        {R"({"Devices":[{"Device":{"Id":"cam7","ModelName":{}}}]})",
         "device 'cam7': 'ModelName' in \"Device\" must be a string, but is an object"},
        {R"({"Devices":[{"Device":"cam7"}]})", "entry 1 of \"Devices\": \"Device\" must be an object, but is \"cam7\""},
        {R"({"Devices":[{"Device":{"Id":"cam7"}},5]})", "entry 2 of \"Devices\": the entry must be an object, but is 5"},
        {R"({"Devices":[{"Device":{"ModelName":"M"}}]})", "entry 1 of \"Devices\": 'Id' in \"Device\" is missing"},
        {R"({"Devices":[{"Device":{"Id":5}}]})", "entry 1 of \"Devices\": 'Id' in \"Device\" must be a string, but is 5"},
        {R"({"Devices":[{"Properties":{}}]})", "entry 1 of \"Devices\": \"Device\" is missing"},
        {R"({"Devices":[{"Device":{"Id":"cam7"}},{"Device":{"Id":""}}]})",
         "entry 2 of \"Devices\": 'Id' in \"Device\" is empty"},
        {R"({"Devices":[{"Device":{"Id":"\u0000cam7"}}]})", "entry 1 of \"Devices\": 'Id' in \"Device\" is empty"},
        {device(R"(,"Properties":{"Width":1e400})"),
         "device 'cam7': 'Width' is 1e400, a number no type holds (line 1, column 59)"},
        {device(R"(,"UserSet1":{"Gain":-)" + std::string(1 << 20, '9') + "}"),
         "device 'cam7': 'Gain' in \"UserSet1\" is -999999999999999999999999999999999999999... (1048577 bytes), a "
         "number no type holds (line 1, column 56)"},
        {R"({"Devices":[{"Properties":{"Width":1e400},"Device":{"Id":"cam7"}}]})",
         "entry 1 of \"Devices\": 'Width' is 1e400, a number no type holds (line 1, column 36)"},
        {R"({"Devices":[],"Limit":1e400})", "'Limit' at the root is 1e400, a number no type holds (line 1, column 23)"},
        {device(R"(,"Properties":{"Width":1E300})"),
         "device 'cam7': 'Width' is 1E300, outside its limits: minimum 16, maximum 8192"},
        {device(R"(,"Properties":{"Height":)" + std::string(300, '7') + "}"),
         "device 'cam7': 'Height' is 7777777777777777777777777777777777777777... (300 bytes), outside its limits: "
         "minimum 16, maximum 8192"},
        {device(R"(,"Properties":{"TriggerMode":12345678901234567890123})"),
         "device 'cam7': 'TriggerMode' must be true or false, but is 12345678901234567890123"},
        {R"({"Devices":{"Device":{"Id":"cam7"}}})", "\"Devices\" must be an array, but is an object"},
        {R"({"Device":[]})", "\"Devices\" is missing at the root"},
        {R"([{"Devices":[]}])", "the root must be an object, but is an array"},
        {R"({"Devices":[)", "parse error at line 1, column 13: syntax error while parsing value - unexpected end of "
                           "input; expected '[', '{', or a literal"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.file);
        const startup started = start_with(c.file);
        EXPECT_TRUE(started.devices.empty());
        EXPECT_NE(started.printed.find("[VirtualCamera] [error] Invalid data format (" + path.string() + ": " +
                                       c.logged + ")\n"),
                  std::string::npos)
            << started.printed;
    }
}

// What the start-up file's load ignores or cannot follow is warned about on standard error with the producer's tag,
// naming the file and the device, and the devices load all the same.
TEST_F(InitFile, KeysItIgnoresAndASourceThatIsNotThereAreWarnedAboutAndTheDevicesLoad)
{
    testing::internal::CaptureStderr();
    const auto interfaces = open_with(R"({"Devices":[{"Device":{"Id":"Warn/0"},"Properties":{"Widht":640,)"
                                      R"("GeneratorSourcePath":"/nowhere/frames"}},{"Device":{"Id":"Warn/0"}}]})");
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(device_ids(interfaces[0]), (std::vector<std::string>{"Warn/0", "Warn/0"}));
    const std::string device = "[VirtualCamera] [warning] " + path.string() + ": device 'Warn/0': ";
    for (const std::string& warning :
         {device + "unknown key 'Widht' in \"Properties\", ignored (did you mean 'Width'?)\n",
          device + "\"GeneratorSourcePath\" in \"Properties\" is neither a file nor a folder: '/nowhere/frames'; the "
                   "test pattern is shown instead\n",
          device + "more than one entry has this Id; all load, but a consumer that opens a device by its ID reaches "
                   "only the first\n"})
        EXPECT_NE(printed.find(warning), std::string::npos) << warning << "\nin:\n" << printed;
}

// TLOpen reads the file without holding the library: a name that is no regular file is refused at once and
// leaves the empty interface and the log line, and other threads' calls return meanwhile.
TEST_F(InitFile, ANameThatIsNoRegularFileGivesTheEmptyInterfaceWithoutHoldingTheLibrary)
{
    const fifo_file fifo{fs::path(path) += ".fifo"}; // nobody ever opens its other end
    ASSERT_TRUE(fifo.made());
    const fs::path folder = fs::path(path) += ".folder";
    fs::create_directory(folder);
    const auto unblock = [&] { fifo.unblock(); };
    for (const fs::path& name : {fifo.path(), folder, fs::path{"/dev/zero"}}) {
        SCOPED_TRACE(name.string());
        ::setenv(HCY_CONFIG_FILE_VARIABLE, name.c_str(), 1);
        ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
        testing::internal::CaptureStderr();
        GC_ERROR opened = GC_ERR_ERROR;
        auto opening = std::async(std::launch::async, [&] { opened = gentl.TLOpen(&system); });
        GC_ERROR info = GC_ERR_ERROR;
        EXPECT_TRUE(returns_within(
            1s,
            [&] {
                uint32_t minor = 0;
                size_t size = sizeof minor;
                INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
                info = gentl.GCGetInfo(TL_INFO_GENTL_VER_MINOR, &type, &minor, &size);
            },
            unblock));
        EXPECT_TRUE(returns_within(1s, [&] { opening.wait(); }, unblock));
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(info, GC_ERR_SUCCESS);
        ASSERT_EQ(opened, GC_ERR_SUCCESS);
        EXPECT_NE(printed.find("Invalid data format ("), std::string::npos) << printed;
        ASSERT_EQ(gentl.TLUpdateInterfaceList(system, nullptr, 0), GC_ERR_SUCCESS);
        const std::string interface_id =
            text_of([&](char* text, size_t* size) { return gentl.TLGetInterfaceID(system, 0, text, size); });
        EXPECT_EQ(interface_type(interface_id), "Custom");
        EXPECT_TRUE(device_ids(interface_id).empty());
        EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    }
    fs::remove(folder);
}

// The producer keeps an Id up to its first NUL, as the C API shows and opens it: two Ids that differ only after one
// are twins, warned about as such, and the device opens by what the consumer is shown.
TEST_F(InitFile, IdsThatDifferOnlyAfterANulAreTwinsAndOpenByWhatIsShown)
{
    testing::internal::CaptureStderr();
    const auto interfaces = open_with(R"({"Devices":[{"Device":{"Id":"a\u0000x"}},{"Device":{"Id":"a\u0000y"}}]})");
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(interfaces.size(), 1u);
    IF_HANDLE iface = nullptr;
    ASSERT_EQ(gentl.TLOpenInterface(system, interfaces[0].c_str(), &iface), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.IFUpdateDeviceList(iface, nullptr, 0), GC_ERR_SUCCESS);
    std::vector<std::string> listed;
    for (uint32_t i = 0; i < 2; ++i)
        listed.push_back(text_of([&](char* text, size_t* size) { return gentl.IFGetDeviceID(iface, i, text, size); }));
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "a"}));
    const std::string device = "[VirtualCamera] [warning] " + path.string() + ": device 'a': ";
    for (const std::string& warning :
         {device + "'Id' in \"Device\" holds a NUL character: 'a\\x00x' is kept as 'a'\n",
          device + "'Id' in \"Device\" holds a NUL character: 'a\\x00y' is kept as 'a'\n",
          device + "more than one entry has this Id; all load, but a consumer that opens a device by its ID reaches "
                   "only the first\n"})
        EXPECT_NE(printed.find(warning), std::string::npos) << warning << "\nin:\n" << printed;
    DEV_HANDLE device_handle = nullptr;
    EXPECT_EQ(gentl.IFOpenDevice(iface, "a", DEVICE_ACCESS_CONTROL, &device_handle), GC_ERR_SUCCESS);
}

// A GeneratorSourcePath that names a file which does not decode loads, and the device streams the test pattern: the
// load says so, naming the device and the file. A size the features refuse is named with the device too.
TEST_F(InitFile, ASourceThatDoesNotDecodeOrFitIsNamedWithItsDevice)
{
    const fs::path folder = fs::path(path) += ".images";
    fs::create_directory(folder);
    std::vector<uchar> png;
    ASSERT_TRUE(cv::imencode(".png", cv::Mat(30, 41, CV_8UC3, cv::Scalar(1, 2, 3)), png));
    const auto write = [&](std::string_view name, std::string_view bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    const std::string_view whole(reinterpret_cast<const char*>(png.data()), png.size());
    // The header's size fields, with the checksum that keeps the header readable.
    std::string huge(whole);
    for (const std::size_t at : {std::size_t{16}, std::size_t{20}})
        for (int byte = 0; byte < 4; ++byte)
            huge[at + static_cast<std::size_t>(byte)] = static_cast<char>((60000u >> (24 - 8 * byte)) & 0xFFu);
    const uint32_t checksum = crc32_of(std::string_view(huge).substr(12, 17));
    for (int byte = 0; byte < 4; ++byte)
        huge[29 + static_cast<std::size_t>(byte)] = static_cast<char>((checksum >> (24 - 8 * byte)) & 0xFFu);
    struct source_case {
        std::string path;
        std::string warning; // after "device 'cam': "
    };
    const auto undecodable = [](const std::string& file) {
        return "\"GeneratorSourcePath\" in \"Properties\" names a file that does not decode as an image: '" + file +
               "'; the test pattern is shown instead";
    };
    const std::string odd = write("odd.png", whole);
    const std::vector<source_case> cases{
        {write("text.png", "not an image\n"), ""},
        {write("empty.png", ""), ""},
        {write("truncated.png", whole.substr(0, whole.size() / 2)), ""},
        {write("huge.png", huge), ""},
        {odd, "Width and Height stay 1920 x 1080 for the source '" + odd +
                  "': its images are 41 x 30, outside the limits of Width (minimum 16, maximum 8192, increment 4)."},
    };
    for (const source_case& c : cases) {
        SCOPED_TRACE(c.path);
        const startup started =
            start_with(R"({"Devices":[{"Device":{"Id":"cam"},"Properties":{"GeneratorSourcePath":")" + c.path + "\"}}]}");
        EXPECT_EQ(started.devices, std::vector<std::string>{"cam"});
        const std::string warning = c.warning.empty() ? undecodable(c.path) : c.warning;
        EXPECT_NE(started.printed.find("[VirtualCamera] [warning] " + path.string() + ": device 'cam': " + warning + "\n"),
                  std::string::npos)
            << warning << "\nin:\n" << started.printed;
    }
    fs::remove_all(folder);
}

// A key that one object gives twice is named where it is; the last one is taken.
TEST_F(InitFile, AKeyGivenTwiceIsNamedAndTheLastOneIsTaken)
{
    testing::internal::CaptureStderr();
    const auto interfaces = open_with(R"({"Devices":[{"Device":{"Id":"cam","Id":"cam7"},"Properties":{"Width":640,)"
                                      R"("Width":800},"Properties":{"Width":1024}}],"Devices":[]})");
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_TRUE(device_ids(interfaces[0]).empty()) << "the last \"Devices\" is taken";
    const std::string file = "[VirtualCamera] [warning] " + path.string() + ": ";
    EXPECT_EQ(printed, file + "key 'Id' given twice in \"Device\"; the last one is taken\n" + file +
                           "key 'Width' given twice in \"Properties\"; the last one is taken\n" + file +
                           "key 'Properties' given twice in the device entry; the last one is taken\n" + file +
                           "key 'Devices' given twice at the root; the last one is taken\n");

    ASSERT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    const startup started = start_with(R"({"Devices":[{"Device":{"Id":"cam"},"Properties":{"Width":640,"Width":800}}]})");
    EXPECT_EQ(started.printed,
              file + "device 'cam': key 'Width' given twice in \"Properties\"; the last one is taken\n");
}

// The first device of a start-up file, opened with its remote port and stream.
class ConfiguredDevice : public RemoteDevice {
protected:
    explicit ConfiguredDevice(std::string text) : text_(std::move(text)) {}
    void SetUp() override
    {
        std::ofstream(path_, std::ios::binary) << text_;
        ::setenv(HCY_CONFIG_FILE_VARIABLE, path_.c_str(), 1);
        RemoteDevice::SetUp();
    }
    void TearDown() override
    {
        RemoteDevice::TearDown();
        ::unsetenv(HCY_CONFIG_FILE_VARIABLE);
        fs::remove(path_);
    }

    // The rate of a short acquisition from the frames' own timestamps and ids. The acquisition keeps to its
    // schedule, making up for a frame that a loaded machine delays with the next ones, so the rate over the
    // whole run holds where single intervals do not.
    double delivered_frame_rate(size_t frames, size_t frame_bytes)
    {
        // Enough buffers that a consumer thread the machine holds up loses no frame.
        queue_buffers(64, frame_bytes);
        EXPECT_EQ(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        EXPECT_EQ(features().execute("AcquisitionStart"), std::nullopt);
        std::vector<std::pair<uint64_t, uint64_t>> stamps; // frame id, timestamp in ns
        while (stamps.size() < frames) {
            EVENT_NEW_BUFFER_DATA data{};
            size_t size = sizeof data;
            if (gentl.EventGetData(new_buffer, &data, &size, 2000) != GC_ERR_SUCCESS)
                break;
            stamps.emplace_back(info<uint64_t>(data.BufferHandle, BUFFER_INFO_FRAMEID),
                                info<uint64_t>(data.BufferHandle, BUFFER_INFO_TIMESTAMP));
            EXPECT_EQ(gentl.DSQueueBuffer(stream, data.BufferHandle), GC_ERR_SUCCESS);
        }
        EXPECT_EQ(features().execute("AcquisitionStop"), std::nullopt);
        EXPECT_EQ(gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        if (stamps.size() < frames || stamps.back().second <= stamps.front().second) {
            ADD_FAILURE() << "only " << stamps.size() << " frames delivered";
            return 0.0;
        }
        EXPECT_EQ(stream_count(STREAM_INFO_NUM_UNDERRUN), 0u) << "frames lost for want of a buffer";
        const auto ids = static_cast<double>(stamps.back().first - stamps.front().first);
        return ids * 1e9 / static_cast<double>(stamps.back().second - stamps.front().second);
    }

private:
    std::string text_;
    const fs::path path_ = fs::temp_directory_path() / ("qrv_configured_" + std::to_string(::getpid()) + ".json");
};

constexpr size_t small_mono8_bytes = 64 * 64;

class FastConfiguredDevice : public ConfiguredDevice {
protected:
    FastConfiguredDevice()
        : ConfiguredDevice(
              R"({"Devices":[{"Device":{"Id":"Fast"},"Properties":{"Width":64,"Height":64,"PixelFormat":17301505,)"
              R"("AcquisitionFrameRate":500}}]})")
    {
    }
};

// The automatic exposure limit follows the configured rate at once, as after a write of AcquisitionFrameRate,
// so the exposure no longer holds the rate at 100.
TEST_F(FastConfiguredDevice, AConfiguredFrameRateIsHonoured)
{
    auto& camera = features();
    EXPECT_EQ(camera.get_float("AcquisitionFrameRate"), 500.0);
    EXPECT_EQ(camera.get_float("ExposureAutoUpperLimit"), 2000.0);
    EXPECT_EQ(camera.get_float("ExposureTime"), 2000.0);
    EXPECT_EQ(camera.get_float("ResultingFrameRate"), 500.0);
    EXPECT_NEAR(delivered_frame_rate(200, small_mono8_bytes), 500.0, 50.0);
}

class ConfiguredUserSet : public ConfiguredDevice {
protected:
    ConfiguredUserSet()
        : ConfiguredDevice(
              R"({"Devices":[{"Device":{"Id":"Sets"},"Properties":{"Width":64,"Height":64,"PixelFormat":17301505},)"
              R"("UserSet1":{"Width":64,"Height":64,"PixelFormat":17301505,"AcquisitionFrameRate":500}}]})")
    {
    }
};

// The file's "UserSet1" is the selector's UserSet0; loading it runs the automatic steps as a rate write does.
TEST_F(ConfiguredUserSet, ALoadedUserSetWithANewRateIsHonoured)
{
    auto& camera = features();
    ASSERT_EQ(camera.get_float("ResultingFrameRate"), 30.0);
    ASSERT_EQ(camera.set("UserSetSelector", "UserSet0"), std::nullopt);
    ASSERT_EQ(camera.execute("UserSetLoad"), std::nullopt);
    EXPECT_EQ(camera.get_float("AcquisitionFrameRate"), 500.0);
    EXPECT_EQ(camera.get_float("ExposureAutoUpperLimit"), 2000.0);
    EXPECT_EQ(camera.get_float("ExposureTime"), 2000.0);
    EXPECT_EQ(camera.get_float("ResultingFrameRate"), 500.0);
    EXPECT_NEAR(delivered_frame_rate(200, small_mono8_bytes), 500.0, 50.0);
}

// A file whose name says PNG and whose bytes are none.
const fs::path not_an_image = fs::temp_directory_path() / ("qrv_not_an_image_" + std::to_string(::getpid()) + ".png");

// A source path that opens nothing, kept by the load with its warning.
struct gone_source {
    std::string path;   // as the file gives it
    std::string shown;  // as the log shows it
    std::string reason; // as the log gives it
};

// What opening the device of a file with that source printed.
class ConfiguredSourceThatIsGone : public ConfiguredDevice, public testing::WithParamInterface<gone_source> {
protected:
    ConfiguredSourceThatIsGone()
        : ConfiguredDevice(R"({"Devices":[{"Device":{"Id":"Gone\u001b"},"Properties":{"GeneratorSourcePath":")" +
                           GetParam().path + R"("}}]})")
    {
        std::ofstream(not_an_image, std::ios::binary) << "not an image";
    }
    ~ConfiguredSourceThatIsGone() override { fs::remove(not_an_image); }
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        ConfiguredDevice::SetUp();
        printed = testing::internal::GetCapturedStderr();
    }

    std::string printed;
};

// The device opens with the test pattern and an empty path, and the log names the device and the path, escaped.
TEST_P(ConfiguredSourceThatIsGone, IsClearedWhenTheDeviceOpensWithALineNamingDeviceAndPath)
{
    const std::string line = "[VirtualCamera] [warning] device 'Gone\\x1b': GeneratorSourcePath '" + GetParam().shown +
                             "' " + GetParam().reason + "; it is cleared, and the device shows the test pattern\n";
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\nin:\n" << printed;
    EXPECT_EQ(features().get("GeneratorSourcePath"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ConfiguredSourceThatIsGone,
    testing::Values(gone_source{R"(/nowhere/\u001b[31mframes)", R"(/nowhere/\x1b[31mframes)",
                                "is neither a file nor a folder"},
                    gone_source{not_an_image.string(), not_an_image.string(),
                                "names a file that does not decode as an image"}));

// An image named by a path with a NUL and a tail.
const fs::path nul_source_image = fs::temp_directory_path() / ("qrv_nul_source_" + std::to_string(::getpid()) + ".png");

class SourcePathWithANul : public ConfiguredDevice {
protected:
    SourcePathWithANul()
        : ConfiguredDevice(R"({"Devices":[{"Device":{"Id":"Nul"},"Properties":{"GeneratorSourcePath":")" +
                           nul_source_image.string() + R"(\u0000junk"}}]})")
    {
        cv::imwrite(nul_source_image.string(), cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 20, 30)));
    }
    ~SourcePathWithANul() override { fs::remove(nul_source_image); }
};

// The path is kept up to the NUL: the device streams that image and the store writes the path without the tail, so
// what the producer writes it reads back.
TEST_F(SourcePathWithANul, StreamsAndStoresThePathUpToTheNul)
{
    const std::string image = fs::canonical(nul_source_image).string();
    EXPECT_EQ(features().get("GeneratorSourcePath"), image);
    EXPECT_EQ(features().get_integer("Width"), 64);
    EXPECT_EQ(features().get_integer("Height"), 48);

    std::string error;
    auto interface_features = GenTL::Consumer::GenApiDevice::open(
        {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, interface, error);
    ASSERT_TRUE(interface_features) << error;
    const fs::path stored = fs::path(nul_source_image).replace_extension(".json");
    ASSERT_EQ(interface_features->set("VirtualInterfaceConfigFilePath", stored.string()), std::nullopt);
    ASSERT_EQ(interface_features->execute("VirtualInterfaceStoreConfigFile"), std::nullopt);
    std::ifstream file(stored);
    const nlohmann::json root = nlohmann::json::parse(file);
    fs::remove(stored);
    EXPECT_EQ(root["Devices"][0]["Properties"]["GeneratorSourcePath"], image);
}

} // namespace
