// QRV_ZEVIZIV_INIT_FILE: each new system takes its devices from the named file.
#include "FifoFile.h"
#include "GenTLConsumer.h"
#include "RemoteDeviceFixture.h"

#include <gtest/gtest.h>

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
    testing::internal::CaptureStderr();
    const auto interfaces = open_with(R"({"Devices":[{"Device":)");
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interface_type(interfaces[0]), "Custom");
    EXPECT_TRUE(device_ids(interfaces[0]).empty());
    EXPECT_NE(printed.find("[VirtualCamera] [error] Invalid data format ("), std::string::npos) << printed;
}

// Values of the right JSON type that their features would refuse load no device, and the log names the key,
// the value and the limits; formats that would make no image are among them. A value inside every limit loads.
TEST_F(InitFile, AValueItsFeatureRefusesLoadsNoDeviceAndNamesKeyValueAndLimits)
{
    struct value_case {
        const char* properties;
        const char* logged; // empty: loads
    };
    const std::vector<value_case> cases{
        {R"({"AcquisitionFrameRate":-5})",
         "'AcquisitionFrameRate' is -5, outside its limits: minimum 1, maximum 100000000, increment 1"},
        {R"({"Width":-16})", "'Width' is -16, outside its limits: minimum 16, maximum 8192, increment 4"},
        {R"({"Width":0})", "'Width' is 0, outside its limits"},
        {R"({"Height":-1})", "'Height' is -1, outside its limits: minimum 16, maximum 8192, increment 2"},
        {R"({"PixelFormat":0})", "'PixelFormat' is 0, outside its limits: one of 17301505 (Mono8), "},
        {R"({"PixelFormat":305419896})", "'PixelFormat' is 305419896, outside its limits"},
        {R"({"Width":100000,"Height":100000,"PixelFormat":35127317})", "'Width' is 100000, outside its limits"},
        {R"({"TriggerSource":99})", "'TriggerSource' is 99, outside its limits: one of 0 (Software), 1 (Line0)"},
        {R"({"Width":640,"Height":480,"PixelFormat":35127317})", ""},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.properties);
        testing::internal::CaptureStderr();
        const auto interfaces =
            open_with(std::string(R"({"Devices":[{"Device":{"Id":"Values/0"},"Properties":)") + c.properties + "}]}");
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_EQ(interfaces.size(), 1u);
        const auto ids = device_ids(interfaces[0]);
        if (*c.logged == '\0') {
            EXPECT_EQ(ids, std::vector<std::string>{"Values/0"});
        } else {
            EXPECT_TRUE(ids.empty());
            EXPECT_NE(printed.find(std::string("[VirtualCamera] [error] Invalid data format (") + c.logged),
                      std::string::npos)
                << printed;
        }
        ASSERT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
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
        ::setenv("QRV_ZEVIZIV_INIT_FILE", name.c_str(), 1);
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

// The first device of a start-up file, opened with its remote port and stream.
class ConfiguredDevice : public RemoteDevice {
protected:
    explicit ConfiguredDevice(std::string text) : text_(std::move(text)) {}
    void SetUp() override
    {
        std::ofstream(path_, std::ios::binary) << text_;
        ::setenv("QRV_ZEVIZIV_INIT_FILE", path_.c_str(), 1);
        RemoteDevice::SetUp();
    }
    void TearDown() override
    {
        RemoteDevice::TearDown();
        ::unsetenv("QRV_ZEVIZIV_INIT_FILE");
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

} // namespace
