// The soak run's judging (SourceSequence) on made-up frames: a soak takes minutes, and a check of it must fail
// the faults it is there for and pass what a busy machine does to a healthy run.
#include "ExpectedFrames.h"
#include "SourceSequence.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// 8 x 4 BGR8 frames, no gain: each source's frame is its image's bytes.
constexpr int frame_width = 8;
constexpr int frame_height = 4;

cv::Mat noise(uint64_t seed)
{
    cv::Mat image(frame_height, frame_width, CV_8UC3);
    cv::RNG(seed).fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

class SoakSources : public testing::Test {
protected:
    // The folder's image, with every byte inverted: a frame that shows none of the sources.
    std::vector<uint8_t> spoiled(const cv::Mat& image) const
    {
        std::vector<uint8_t> bytes(image.data, image.data + expected.frame_bytes());
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(~byte);
        return bytes;
    }

    const cv::Mat file = noise(1);
    const cv::Mat folder = noise(2);
    const ExpectedFrames expected{frame_width, frame_height, 0.0, file, {folder}};
    SourceSequence sequence{expected};
};

TEST_F(SoakSources, AFirstFrameWithWrongBytesIsReportedForThemAloneNotAsARestartFault)
{
    // Streaming the folder, then the folder and the image file announced: the file's frame 0 comes unwritten.
    sequence.announce(frame_source::image_directory);
    sequence.take(0, folder.data);
    sequence.announce(frame_source::image_directory);
    sequence.announce(frame_source::image_file);
    sequence.performed();
    sequence.performed();
    const std::vector<uint8_t> unwritten = spoiled(folder);
    sequence.take(0, unwritten.data());
    for (uint64_t id = 1; id < 4; ++id)
        sequence.take(id, file.data);

    EXPECT_EQ(sequence.wrong(), 1u);
    EXPECT_NE(sequence.first_wrong().find("frame 0 shows none of the configurations announced (2); against the nearest, the image folder"), std::string::npos)
        << sequence.first_wrong();
    EXPECT_TRUE(sequence.restarts_match()) << sequence.restarts() << " restarts for "
                                           << sequence.reconfigurations_delivered() << " delivered, "
                                           << sequence.changes_without_restart() << " went on counting";
}

TEST_F(SoakSources, RestartFaultsStillFail)
{
    struct restart_fault {
        const char* name;
        bool announce_file;     // the file is announced after the folder's first frames
        uint64_t file_first_id; // the ID of the file's first frame
    };
    const restart_fault faults[] = {
        {"a new source that goes on counting", true, 3},
        {"a restart that nothing announced", false, 0},
    };
    for (const restart_fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        SourceSequence sources{expected};
        sources.announce(frame_source::image_directory);
        for (uint64_t id = 0; id < 3; ++id)
            sources.take(id, folder.data);
        if (fault.announce_file) {
            sources.announce(frame_source::image_file);
            sources.performed();
        }
        sources.take(fault.file_first_id, file.data);
        EXPECT_FALSE(sources.restarts_match());
    }
}

} // namespace
