// States a consumer reaches through the remote device's features, stored, loaded and stored again through the
// loaded producer: the second file is the first byte for byte, and the reloaded device reads and streams as the
// stored one did. On each interface kind, whose identities the file carries.
#include "FileText.h"
#include "RemoteDeviceFixture.h"

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace GenTL;

namespace round_trip_test {
namespace {

namespace fs = std::filesystem;

// One write of a consumer, as its GenApi makes it.
struct consumer_step {
    enum class how {
        set,     // the feature by name, through the document
        execute, // a command by name
        // The 8-byte write of a Float's register that a GenApi which does not honour the feature's lock makes.
        locked_float,
    };
    how way;
    std::string feature;
    std::string value = {};
};

consumer_step set(std::string feature, std::string value)
{
    return {consumer_step::how::set, std::move(feature), std::move(value)};
}

consumer_step execute(std::string command)
{
    return {consumer_step::how::execute, std::move(command)};
}

consumer_step locked_float(std::string feature, std::string value)
{
    return {consumer_step::how::locked_float, std::move(feature), std::move(value)};
}

struct reachable_state {
    const char* name;
    std::vector<consumer_step> steps;
};

// Each state starts from the default device. Dependent features come with what they depend on.
std::vector<reachable_state> reachable_states(const fs::path& image, const fs::path& folder)
{
    using steps = std::vector<consumer_step>;
    return {
        {"ExposureTime written while ExposureAuto is Continuous", steps{locked_float("ExposureTime", "100000")}},
        {"a frame rate the automatic upper limit follows, with a lower limit above the exposure",
         steps{set("AcquisitionFrameRate", "50"), set("ExposureAutoLowerLimit", "15000")}},
        {"the upper limit left where a frame rate put it",
         steps{set("AcquisitionFrameRate", "200"), set("ExposureAutoUpperLimitAuto", "false"),
               set("AcquisitionFrameRate", "20")}},
        {"a frame rate of 500 at 64 x 64 Mono8",
         steps{set("Width", "64"), set("Height", "64"), set("PixelFormat", "Mono8"),
               set("AcquisitionFrameRate", "500")}},
        {"exposure limits crossed while ExposureAuto is Off",
         steps{set("ExposureAuto", "Off"), set("ExposureTime", "40000"), set("ExposureAutoUpperLimitAuto", "false"),
               set("ExposureAutoUpperLimit", "400"), set("ExposureAutoLowerLimit", "500")}},
        {"Gain written past its automatic upper limit while GainAuto is Continuous",
         steps{set("GainAutoUpperLimit", "12"), locked_float("Gain", "30")}},
        {"gain limits crossed, then GainAuto Off",
         steps{set("GainAutoUpperLimit", "10"), set("GainAutoLowerLimit", "20"), set("GainAuto", "Off"),
               set("Gain", "5")}},
        {"the link's limit holds the rate",
         steps{set("DeviceLinkThroughputLimit", "100000000"), set("ExposureAuto", "Off"),
               set("ExposureTime", "2000")}},
        {"trigger", steps{set("TriggerMode", "On"), set("TriggerSource", "Line1"),
                          set("TriggerActivation", "FallingEdge"), set("TriggerDelay", "2500"),
                          set("TriggerDebouncer", "7"), set("GenerateNewData", "false"),
                          set("GeneratorShowDeviceOverlay", "true")}},
        {"binning and decimation with the size",
         steps{set("Width", "640"), set("Height", "480"), set("PixelFormat", "Mono16"),
               set("BinningHorizontal", "2"), set("BinningVertical", "4"), set("DecimationHorizontal", "4"),
               set("DecimationVertical", "2")}},
        {"offsets with the size and chunk data",
         steps{set("Width", "320"), set("Height", "240"), set("OffsetX", "-100"), set("OffsetY", "8096"),
               set("ChunkModeActive", "true"), set("ChunkSelector", "FrameID"), set("ChunkEnable", "false")}},
        {"an image file whose size is taken, then a width of its own",
         steps{set("GeneratorSourcePath", image.string()), set("Width", "64")}},
        {"a folder whose size is not taken",
         steps{set("GeneratorSourceUpdateDimensions", "false"), set("GeneratorSourcePath", folder.string())}},
        {"user sets saved and one of them loaded",
         steps{set("Width", "800"), set("UserSetSelector", "UserSet0"), execute("UserSetSave"),
               set("Width", "1024"), set("ExposureAuto", "Off"), set("ExposureTime", "50000"),
               set("UserSetSelector", "UserSet1"), execute("UserSetSave"), set("UserSetSelector", "UserSet0"),
               execute("UserSetLoad"), set("UserSetDefault", "UserSet1")}},
        {"the set a reset comes back with, no set saved", steps{set("UserSetDefault", "UserSet0")}},
        {"values off their increment or valid values",
         steps{set("Width", "642"), set("Height", "481"), set("AcquisitionFrameRate", "29.97"),
               set("BinningHorizontal", "3"), set("Gamma", "2.2345"), set("TriggerDelay", "3.5")}},
    };
}

// The stored keys that no feature of the same name reads: the chunk flags are ChunkEnable under its selector.
struct feature_read {
    std::string feature;
    std::string selector_entry = {}; // of ChunkSelector
};

const std::vector<std::pair<std::string, feature_read>> keys_read_otherwise{
    {"ChunkFrameIDActive", {"ChunkEnable", "FrameID"}},
    {"ChunkTimeStampActive", {"ChunkEnable", "Timestamp"}},
};

class StoreLoadRoundTrip : public RemoteDevice, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        dir = fs::path(testing::TempDir()) / ("qrv_round_trip_" + std::to_string(::getpid()));
        fs::create_directories(dir / "folder");
        image = dir / "image.png";
        ASSERT_TRUE(cv::imwrite(image.string(), cv::Mat(30, 40, CV_8UC3, cv::Scalar(10, 20, 30))));
        fs::copy_file(image, dir / "folder" / "only.png");
        // The registry gives the next system one interface of the kind, with the default device.
        gentl.DoResetEnumeration(GetParam());
        gentl.DoAddDevice(nullptr, nullptr, nullptr, nullptr);
        RemoteDevice::SetUp();
    }
    void TearDown() override
    {
        interface_features_.reset();
        RemoteDevice::TearDown();
        fs::remove_all(dir);
    }

    // A new system from the registry: its default device, open with its stream.
    void restart()
    {
        interface_features_.reset();
        RemoteDevice::TearDown();
        RemoteDevice::SetUp();
    }

    void apply(const consumer_step& step)
    {
        switch (step.way) {
        case consumer_step::how::set:
            ASSERT_EQ(features().set(step.feature, step.value), std::nullopt) << step.feature << " = " << step.value;
            return;
        case consumer_step::how::execute:
            ASSERT_EQ(features().execute(step.feature), std::nullopt) << step.feature;
            return;
        case consumer_step::how::locked_float:
            ASSERT_FALSE(features().is_writable(step.feature)) << step.feature << " is not locked";
            ASSERT_EQ(write(step.feature + "_Register", std::stod(step.value)), GC_ERR_SUCCESS) << step.feature;
            return;
        }
    }

    GenTL::Consumer::GenApiDevice& interface_features()
    {
        if (!interface_features_) {
            std::string error;
            interface_features_ = GenTL::Consumer::GenApiDevice::open(
                {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, interface, error);
            if (!interface_features_)
                throw std::runtime_error(error);
        }
        return *interface_features_;
    }
    // The interface's command on the file at `path`, which succeeds and logs no error.
    void run_file_command(const char* command, const fs::path& path)
    {
        EXPECT_EQ(interface_features().set("VirtualInterfaceConfigFilePath", path.string()), std::nullopt);
        testing::internal::CaptureStderr();
        const std::optional<std::string> failure = interface_features().execute(command);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failure, std::nullopt) << command << ":\n" << printed;
        EXPECT_EQ(printed.find("[error]"), std::string::npos) << printed;
    }

    // Every feature a stored key names, read back as text, and what the stream's pace and size follow from.
    std::vector<std::string> read_stored_features(const nlohmann::json& stored_set)
    {
        std::vector<std::string> values;
        for (const auto& [key, value] : stored_set.items()) {
            feature_read read{key};
            for (const auto& [otherwise, how] : keys_read_otherwise)
                if (key == otherwise)
                    read = how;
            if (!read.selector_entry.empty()) {
                EXPECT_EQ(features().set("ChunkSelector", read.selector_entry), std::nullopt);
            }
            values.push_back(key + " = " + features().get(read.feature).value_or("<unreadable>"));
        }
        for (const char* derived : {"ResultingFrameRate", "PayloadSize"})
            values.push_back(std::string(derived) + " = " + features().get(derived).value_or("<unreadable>"));
        return values;
    }
    // The current set and the set a reset comes back with, then each stored user set as UserSetLoad makes it
    // current.
    std::vector<std::string> read_device(const nlohmann::json& entry)
    {
        std::vector<std::string> values = read_stored_features(entry["Properties"]);
        values.push_back("UserSetDefault = " + features().get("UserSetDefault").value_or("<unreadable>"));
        if (!entry.contains("UserSet1"))
            return values;
        for (const char* set : {"UserSet0", "UserSet1"}) {
            EXPECT_EQ(features().set("UserSetSelector", set), std::nullopt);
            EXPECT_EQ(features().execute("UserSetLoad"), std::nullopt);
            values.push_back(std::string("after UserSetLoad of ") + set);
            const std::vector<std::string> loaded = read_stored_features(entry["Properties"]);
            values.insert(values.end(), loaded.begin(), loaded.end());
        }
        return values;
    }

    // The size and format of one delivered frame, triggered where the trigger is on.
    std::string one_frame()
    {
        const int64_t payload = features().get_integer("PayloadSize").value_or(0);
        queue_buffers(5, static_cast<std::size_t>(payload));
        EXPECT_EQ(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        EXPECT_EQ(features().execute("AcquisitionStart"), std::nullopt);
        if (features().get("TriggerMode") == "On") {
            EXPECT_EQ(features().execute("TriggerSoftware"), std::nullopt);
        }
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        std::string frame = "no frame";
        if (gentl.EventGetData(new_buffer, &data, &size, 5000) == GC_ERR_SUCCESS)
            frame = std::to_string(info<size_t>(data.BufferHandle, BUFFER_INFO_WIDTH)) + " x " +
                    std::to_string(info<size_t>(data.BufferHandle, BUFFER_INFO_HEIGHT)) + ", format " +
                    std::to_string(info<uint64_t>(data.BufferHandle, BUFFER_INFO_PIXELFORMAT)) + ", " +
                    std::to_string(info<size_t>(data.BufferHandle, BUFFER_INFO_SIZE_FILLED)) + " bytes";
        EXPECT_EQ(features().execute("AcquisitionStop"), std::nullopt);
        EXPECT_EQ(gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        return frame;
    }
    void open_stream()
    {
        const std::string stream_id = GenTL::Consumer::id_text(
            [&](char* text, size_t* size) { return gentl.DevGetDataStreamID(device, 0, text, size); });
        ASSERT_EQ(gentl.DevOpenDataStream(device, stream_id.c_str(), &stream), GC_ERR_SUCCESS);
    }

    fs::path dir;
    fs::path image;

private:
    std::unique_ptr<GenTL::Consumer::GenApiDevice> interface_features_;
};

// Store, load, store: the two files agree byte for byte, and the loaded device reads back every stored feature,
// the pace and the payload as the stored one did, its user sets included, and delivers frames of its size.
TEST_P(StoreLoadRoundTrip, WhatAConsumerReachesLoadsBackAsStored)
{
    const fs::path first = dir / "first.json";
    const fs::path second = dir / "second.json";
    for (const reachable_state& state : reachable_states(image, dir / "folder")) {
        SCOPED_TRACE(state.name);
        restart();
        ASSERT_FALSE(HasFatalFailure());
        for (const consumer_step& step : state.steps)
            ASSERT_NO_FATAL_FAILURE(apply(step));
        const std::string frame = one_frame();
        run_file_command("VirtualInterfaceStoreConfigFile", first);
        const std::string stored = read_file(first);
        const nlohmann::json entry = nlohmann::json::parse(stored)["Devices"].at(0);
        const std::vector<std::string> values = read_device(entry);

        run_file_command("VirtualInterfaceLoadConfigFile", first);
        // Before the device list is updated: the store writes the loaded device, not the one it replaces.
        run_file_command("VirtualInterfaceStoreConfigFile", second);
        EXPECT_EQ(read_file(second), stored);
        ASSERT_NO_FATAL_FAILURE(reopen_device());
        ASSERT_NO_FATAL_FAILURE(open_stream());
        EXPECT_EQ(one_frame(), frame);
        EXPECT_EQ(read_device(entry), values);
    }
}

INSTANTIATE_TEST_SUITE_P(InterfaceKinds, StoreLoadRoundTrip, testing::Values("GEV", "U3V", "Custom"),
                         [](const testing::TestParamInfo<const char*>& kind) { return std::string(kind.param); });

} // namespace
} // namespace round_trip_test
