// The loaded producer's frames of every pixel format, from the test pattern and from an image file, with the black
// level, gamma and gain away from their defaults, hashed and compared with a table a Linux x86_64 build made: a
// build for another system or processor that gives other bytes fails here, naming the case.
// QRV_PRINT_FRAME_DIGESTS=1 prints the table in its file's format to standard error, which GoogleTest leaves
// alone, instead of comparing.
#include "BuiltProducer.h"
#include "OpenedDevice.h"
#include "PortRegisters.h"

#include <genicam_gen/local_url.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

using namespace GenTL;

namespace {

// The ramp's period: every band of the pattern, and the image padded to the right.
constexpr int width = 256;
constexpr int height = 16;
constexpr size_t largest_pixel_bytes = 8;
// The pattern moves by the frame's ID, counted from 0 at each start: a frame past the first shows the move.
constexpr uint64_t pattern_frame_id = 2;

// The settings every case starts from, in this order.
const std::vector<std::pair<std::string, std::string>> settings{
    {"Width", std::to_string(width)},
    {"Height", std::to_string(height)},
    {"AcquisitionFrameRate", "200"},
    {"GainAuto", "Off"},
    {"Gain", "2.5"},
    {"BlackLevel", "12"},
    {"Gamma", "1.6"},
};

struct frame_source {
    const char* name;
    std::string path; // GeneratorSourcePath
    const char* transform; // GeneratorTransformEnable: the effects, or the pattern drawn straight in the format
};

const std::vector<frame_source> sources{
    {"pattern", "", "true"}, {"pattern_drawn", "", "false"}, {"image", QRV_FRAME_DIGEST_IMAGE, "true"}};

// A value read back as written: a 4-byte float register reads back the float nearest to the number written.
bool reads_back(const std::optional<std::string>& read, const std::string& written)
{
    if (read == written)
        return true;
    char* end = nullptr;
    const float number = read ? std::strtof(read->c_str(), &end) : 0.0f;
    return read && *end == '\0' && number == std::strtof(written.c_str(), nullptr);
}

using case_key = std::pair<std::string, std::string>; // source, pixel format

std::string hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

const char* const table_header =
    "# source, pixel format, FNV-1a of the payload of frame 2; 256 x 16, BlackLevel 12, Gamma 1.6, Gain 2.5 dB.\n"
    "# pattern: the test pattern through the effects; pattern_drawn: drawn straight in the format;\n"
    "# image: fixtures/varied_64x16.png through the effects.\n"
    "# Printed by frame_digest_tests with QRV_PRINT_FRAME_DIGESTS=1.\n";

// The committed table: lines of source, format and digest; lines that start with # are comments.
std::map<case_key, uint64_t> read_table(std::string& error)
{
    std::map<case_key, uint64_t> table;
    std::ifstream file(QRV_FRAME_DIGEST_TABLE);
    if (!file) {
        error = "cannot read " QRV_FRAME_DIGEST_TABLE;
        return table;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream words(line);
        std::string source, format, digest, rest;
        words >> source >> format >> digest;
        uint64_t value = 0;
        const auto [end, failure] = std::from_chars(digest.data(), digest.data() + digest.size(), value, 16);
        if (digest.size() != 16 || failure != std::errc{} || end != digest.data() + digest.size() || (words >> rest) ||
            !table.emplace(case_key{source, format}, value).second) {
            error = "line " + std::to_string(number) + " is not a new 'source format digest': " + line;
            return {};
        }
    }
    return table;
}

// The first device of the loaded producer, opened with its stream, its features set through their registers.
class FrameDigests : public testing::Test {
protected:
    void SetUp() override
    {
        Testing::open_first_device(gentl, opened);
        if (HasFatalFailure())
            return;
        stream = opened.stream;
        for (int i = 0; i < 4; ++i) {
            BUFFER_HANDLE buffer = nullptr;
            ASSERT_EQ(gentl.DSAllocAndAnnounceBuffer(stream, width * height * largest_pixel_bytes, nullptr, &buffer),
                      GC_ERR_SUCCESS);
            ASSERT_EQ(gentl.DSQueueBuffer(stream, buffer), GC_ERR_SUCCESS);
        }
        ASSERT_EQ(gentl.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &new_buffer), GC_ERR_SUCCESS);
        camera = std::make_unique<Testing::PortRegisters>(
            Consumer::PortFunctions{gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort},
            opened.port);
    }

    void TearDown() override
    {
        camera.reset();
        if (gentl.GCCloseLib != nullptr)
            gentl.GCCloseLib();
    }

    template <typename T>
    T buffer_info(BUFFER_HANDLE buffer, BUFFER_INFO_CMD command)
    {
        return Testing::buffer_info<T>(gentl, stream, buffer, command);
    }

    // The digest of the payload of the frame with ID pattern_frame_id in a run of its own; nothing when it fails.
    std::optional<uint64_t> grab_digest(const std::string& what)
    {
        EXPECT_EQ(camera->execute("AcquisitionStart"), std::nullopt);
        std::optional<uint64_t> digest;
        for (uint64_t id = 0; id <= pattern_frame_id; ++id) {
            EVENT_NEW_BUFFER_DATA data{};
            size_t size = sizeof data;
            if (gentl.EventGetData(new_buffer, &data, &size, 10000) != GC_ERR_SUCCESS) {
                ADD_FAILURE() << what << ": no frame " << id;
                break;
            }
            const auto frame_id = buffer_info<uint64_t>(data.BufferHandle, BUFFER_INFO_FRAMEID);
            if (frame_id != id) {
                ADD_FAILURE() << what << ": frame " << frame_id << " came in place of frame " << id;
                break;
            }
            if (id == pattern_frame_id) {
                const auto* base = buffer_info<const char*>(data.BufferHandle, BUFFER_INFO_BASE);
                const auto filled = buffer_info<size_t>(data.BufferHandle, BUFFER_INFO_SIZE_FILLED);
                digest = genicam_gen::fnv1a_64({base, filled});
            }
        }
        EXPECT_EQ(camera->execute("AcquisitionStop"), std::nullopt);
        EXPECT_EQ(gentl.EventFlush(new_buffer), GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.DSFlushQueue(stream, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
        return digest;
    }

    Testing::BuiltProducer gentl;
    Testing::OpenedDevice opened;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE new_buffer = nullptr;
    std::unique_ptr<Testing::PortRegisters> camera;
};

TEST_F(FrameDigests, EveryFormatOfEverySourceGivesTheTablesBytes)
{
    const char* print = std::getenv("QRV_PRINT_FRAME_DIGESTS");
    const bool printing = print != nullptr && std::string_view(print) == "1";
    std::string error;
    const auto table = printing ? std::map<case_key, uint64_t>{} : read_table(error);
    ASSERT_EQ(error, "");
    const std::vector<std::string> formats = camera->entries("PixelFormat");
    ASSERT_FALSE(formats.empty());

    std::string printed = table_header;
    std::map<case_key, uint64_t> unmatched = table;
    for (const auto& source : sources) {
        ASSERT_EQ(camera->set("GeneratorSourcePath", source.path), std::nullopt);
        ASSERT_EQ(camera->set("GeneratorTransformEnable", source.transform), std::nullopt);
        for (const auto& [feature, value] : settings)
            ASSERT_EQ(camera->set(feature, value), std::nullopt);
        for (const auto& [feature, value] : settings)
            ASSERT_TRUE(reads_back(camera->get(feature), value))
                << feature << " reads " << camera->get(feature).value_or("nothing");
        for (const std::string& format : formats) {
            const case_key key{source.name, format};
            const std::string what = std::string(source.name) + " " + format;
            ASSERT_EQ(camera->set("PixelFormat", format), std::nullopt);
            const auto digest = grab_digest(what);
            if (!digest)
                continue;
            printed += what + " " + hex(*digest) + "\n";
            if (printing)
                continue;
            const auto expected = table.find(key);
            if (expected == table.end())
                ADD_FAILURE() << what << ": the table has no line for it; the frame's digest is " << hex(*digest);
            else if (expected->second != *digest)
                ADD_FAILURE() << what << ": the frame's digest is " << hex(*digest) << ", the table's "
                              << hex(expected->second);
            unmatched.erase(key);
        }
    }
    if (printing)
        std::fputs(printed.c_str(), stderr);
    for (const auto& [key, digest] : unmatched)
        ADD_FAILURE() << key.first << " " << key.second << ": in the table, but the device has no such case";
}

} // namespace
