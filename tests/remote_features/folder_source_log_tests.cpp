// What a folder source logs about files that do not decode, through GenApi on the loaded producer: each named
// and escaped, at most a few a pass, and one line for the rest.
#include "RemoteDeviceFixture.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace GenTL;

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class FolderSourceLog : public RemoteDeviceWithFolder {
protected:
    void SetUp() override
    {
        RemoteDeviceWithFolder::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(cv::imwrite((folder / "valid.png").string(), cv::Mat(24, 32, CV_8UC3, cv::Scalar(1, 2, 3))));
    }

    void add_unreadable(const std::string& name) { std::ofstream(folder / name, std::ios::binary) << "not an image"; }

    // Streams the folder until the second pass over it delivers its one image: the first pass decoded every
    // file then, and logged what it had to. The later passes find every file decoded already.
    std::string logged_over_the_first_pass()
    {
        testing::internal::CaptureStderr();
        const auto refused = features().set("GeneratorSourcePath", folder.string());
        EXPECT_EQ(refused, std::nullopt);
        const auto payload = features().get_integer("PayloadSize");
        EXPECT_EQ(payload, 32 * 24 * 3);
        queue_buffers(5, static_cast<std::size_t>(payload.value_or(0)));
        EXPECT_EQ(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        EXPECT_EQ(features().execute("AcquisitionStart"), std::nullopt);
        EXPECT_EQ(next_frame_id(10000), 0);
        EXPECT_EQ(next_frame_id(10000), 1);
        EXPECT_EQ(features().execute("AcquisitionStop"), std::nullopt);
        EXPECT_EQ(gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        return testing::internal::GetCapturedStderr();
    }

    std::string skipped(const std::string& shown_name) const
    {
        return "Skipped '" + shown_name + "' in '" + folder.string() + "': not readable as an image";
    }
};

TEST_F(FolderSourceLog, NamesEachFileThatDoesNotDecodeEscaped)
{
    add_unreadable("clear\x1b[2J.png");
    add_unreadable("two\nlines.png");
    const std::string logged = logged_over_the_first_pass();
    EXPECT_EQ(logged.find('\x1b'), std::string::npos) << logged;
    EXPECT_THAT(lines_of(logged), testing::UnorderedElementsAre(testing::EndsWith(skipped("clear\\x1b[2J.png")),
                                                                testing::EndsWith(skipped("two\\nlines.png"))))
        << logged;
}

TEST_F(FolderSourceLog, NamesTheFirstFiveThatDoNotDecodeAndCountsTheRestInOneLine)
{
    // appended, not joined with +, of which GCC 12 for i386 warns falsely (-Wrestrict)
    for (int i = 0; i < 2000; ++i)
        add_unreadable(std::string("unreadable_").append(std::to_string(1000 + i)).append(".png"));
    const std::vector<std::string> lines = lines_of(logged_over_the_first_pass());
    ASSERT_EQ(lines.size(), 6u) << testing::PrintToString(lines);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_THAT(lines[i], testing::ContainsRegex("Skipped 'unreadable_[0-9]{4}\\.png' in '.*': not readable"));
    EXPECT_THAT(lines[5],
                testing::EndsWith("and 1,995 more files not readable as images in '" + folder.string() + "'"));
}

} // namespace
