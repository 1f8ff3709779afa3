// The soak run's judging (DeliveryTimeline, SourceSequence) on made-up runs and frames: a soak takes minutes,
// and a check of it must fail the faults it is there for and pass what a busy machine does to a healthy run.
#include "DeliveryTimeline.h"
#include "ExpectedFrames.h"
#include "SourceSequence.h"
#include "SourceWindows.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Four devices sampled every 100 ms, as the soak samples them. Each delivers 20 paced frames a sample over half
// of every change round, a quarter of a round after the one before it, until it stops.
struct made_up_run {
    const char* name;
    std::vector<double> stops; // each device's, as a share of the run; 1: it never stops
    double stall_from = 1.0;   // from this share on, the machine runs nothing: neither rounds nor frames
    // Once, from this share of the run, device 0 goes without a frame for `starved_s` while the rounds go on: a
    // device that the machine starves.
    double starved_from = 0.0;
    double starved_s = 0.0;
    bool fails = false;        // each device that stops fails for its last stretch; otherwise every device passes
};

constexpr double run_s = 120.0;
constexpr double rounds_per_s = 4.0;
constexpr double sample_s = 0.1;

DeliveryTimeline timeline_of(const made_up_run& run)
{
    DeliveryTimeline timeline(run.stops.size());
    std::vector<uint64_t> frames(run.stops.size(), 0);
    const auto samples = static_cast<int>(run_s / sample_s);
    for (int i = 0; i <= samples; ++i) {
        const double at = i * sample_s;
        const double running = std::min(at, run.stall_from * run_s);
        for (std::size_t device = 0; device < frames.size(); ++device) {
            const double phase = std::fmod(running * rounds_per_s + 0.25 * static_cast<double>(device), 1.0);
            const bool starved = device == 0 && at >= run.starved_from * run_s &&
                                 at < run.starved_from * run_s + run.starved_s;
            if (at == running && at < run.stops[device] * run_s && phase < 0.5 && !starved)
                frames[device] += 20;
        }
        timeline.sample(at, static_cast<uint64_t>(running * rounds_per_s), frames);
    }
    return timeline;
}

bool has_failure_containing(const DeliveryTimeline::Verdict& verdict, const std::string& text)
{
    return std::any_of(verdict.failures.begin(), verdict.failures.end(),
                       [&](const std::string& failure) { return failure.find(text) != std::string::npos; });
}

TEST(SoakDelivery, ADeviceSilentFromItsLastPacedFrameToTheEndFailsWhetherOneOrEveryDeviceStopped)
{
    const made_up_run runs[] = {
        {"healthy", {1, 1, 1, 1}},
        {"healthy, the machine standing still over the last 15 %", {1, 1, 1, 1}, 0.85},
        {"healthy, device 0 starved for 8 s at a third and for its last 12 s", {0.9, 1, 1, 1}, 1.0, 0.33, 8.0},
        {"device 2 stops at 81 %", {1, 1, 0.81, 1}, 1.0, 0, 0, true},
        {"device 2 stops at 90 %", {1, 1, 0.9, 1}, 1.0, 0, 0, true},
        {"every device stops at 83 %", {0.83, 0.83, 0.83, 0.83}, 1.0, 0, 0, true},
        {"every device stops at 90 %", {0.9, 0.9, 0.9, 0.9}, 1.0, 0, 0, true},
    };
    for (const made_up_run& run : runs) {
        SCOPED_TRACE(run.name);
        const DeliveryTimeline timeline = timeline_of(run);
        for (std::size_t device = 0; device < run.stops.size(); ++device) {
            SCOPED_TRACE("device " + std::to_string(device));
            const DeliveryTimeline::Verdict verdict = timeline.judge(device);
            if (run.fails && run.stops[device] < 1.0) {
                EXPECT_TRUE(has_failure_containing(verdict, "was silent from its last paced frame"))
                    << verdict.summary;
            } else {
                EXPECT_TRUE(verdict.failures.empty()) << verdict.failures.front() << "; " << verdict.summary;
            }
        }
    }
}

// The frames of a replaced source that may still come after a change: one for each of a stream's 15 buffers, and
// one more.
constexpr uint64_t carried_over = 16;

// Rounds of three changes of source, the test pattern, the image file and the image folder, 60 ms each. In every
// window the device delivers `carried` frames of the source before (taken after the change), then `own` of its
// own and `late` more of them once the next change began; a switch to `ignored` goes unheeded, and the source
// before goes on for `carried` + `own` frames; `silent` delivers nothing, and the source before stops.
struct made_up_switches {
    const char* name;
    uint64_t carried;
    uint64_t own;
    uint64_t late;
    std::optional<frame_source> ignored;
    std::optional<frame_source> silent;
    std::vector<const char*> failures; // a part of each failure of the verdict, in order
};

SourceWindows::Verdict verdict_of(const made_up_switches& run, uint64_t carried_over)
{
    constexpr std::array<frame_source, 3> cycle{frame_source::pattern, frame_source::image_file,
                                                frame_source::image_directory};
    SourceWindows windows(carried_over);
    uint64_t streaming = 0; // the configuration whose frames come
    frame_source streaming_source = cycle.back();
    windows.open(streaming, streaming_source, 0, 0.0);
    double at = 0.0;
    for (uint64_t round = 0; round < 40; ++round)
        for (const frame_source source : cycle) {
            at += 0.06;
            windows.close(at);
            for (uint64_t i = 0; i < run.late; ++i)
                windows.frame(streaming, streaming_source);
            const uint64_t serial = 3 * round + (source == cycle[0] ? 1 : source == cycle[1] ? 2 : 3);
            windows.open(serial, source, round, at);
            for (uint64_t i = 0; i < run.carried; ++i)
                windows.frame(streaming, streaming_source);
            if (run.ignored == source) {
                for (uint64_t i = 0; i < run.own; ++i)
                    windows.frame(streaming, streaming_source);
                continue;
            }
            streaming = serial;
            streaming_source = source;
            for (uint64_t i = 0; i < (run.silent == source ? 0 : run.own); ++i)
                windows.frame(serial, source);
        }
    windows.close(at + 0.06);
    return windows.judge();
}

TEST(SoakSourceWindows, ASwitchThatIsIgnoredFailsAndASourceStarvedByTheMachinePasses)
{
    const made_up_switches runs[] = {
        {"healthy", 5, 50, 0, std::nullopt, std::nullopt, {}},
        {"healthy, every buffer of the stream carried over", carried_over, 50, 0, std::nullopt, std::nullopt, {}},
        {"starved: the consumer behind by every buffer, no own frame before the next change", carried_over, 0, 1,
         std::nullopt, std::nullopt, {}},
        {"the switch to the pattern ignored",
         5,
         50,
         0,
         frame_source::pattern,
         std::nullopt,
         {"went on with the previous source past 40 of its 121 configurations (more than 16 of its frames after "
          "the change, what the stream's buffers hold and one more); the first: round 0, the test pattern, selected for 60.0 "
          "ms before the next change, delivered 55 frames of the image folder after the change and 0 of its own",
          "delivered 0 frames of the test pattern over the 2.4 s it was selected, 0.0% of the 3259 that the other "
          "sources' rate would give it (at least 10%)"}},
        {"the image file silent, its switch heeded",
         0,
         50,
         0,
         std::nullopt,
         frame_source::image_file,
         {"delivered 0 frames of the image file over the 2.4 s it was selected"}},
    };
    for (const made_up_switches& run : runs) {
        SCOPED_TRACE(run.name);
        const SourceWindows::Verdict verdict = verdict_of(run, carried_over);
        ASSERT_EQ(verdict.failures.size(), run.failures.size())
            << (verdict.failures.empty() ? verdict.summary : verdict.failures.front());
        for (std::size_t i = 0; i < run.failures.size(); ++i)
            EXPECT_NE(verdict.failures[i].find(run.failures[i]), std::string::npos) << verdict.failures[i];
    }
}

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
    SourceSequence sequence{expected, carried_over};
};

TEST_F(SoakSources, AFirstFrameWithWrongBytesIsReportedForThemAloneNotAsARestartFault)
{
    // Streaming the folder, then the folder and the image file announced: the file's frame 0 comes unwritten.
    sequence.announce(frame_source::image_directory, 0);
    sequence.take(0, folder.data);
    sequence.announce(frame_source::image_directory, 0);
    sequence.announce(frame_source::image_file, 0);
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

TEST_F(SoakSources, ASwitchThatTheOldSourceStreamsOnPastFails)
{
    // The folder streams, the image file is chosen, and more frames of the folder follow than the stream has
    // buffers; with one buffer fewer the switch passes, its frames only late.
    for (const uint64_t after_switch : {carried_over, carried_over + 1}) {
        SCOPED_TRACE(std::to_string(after_switch) + " folder frames after the switch");
        SourceSequence sources{expected, carried_over};
        sources.announce(frame_source::image_directory, 0);
        sources.performed();
        uint64_t id = 0;
        for (; id < 3; ++id)
            sources.take(id, folder.data);
        sources.announce(frame_source::image_file, 1);
        sources.performed();
        for (uint64_t i = 0; i < after_switch; ++i, ++id)
            sources.take(id, folder.data);
        sources.take(0, file.data);
        sources.interrupt();
        const SourceWindows::Verdict verdict = sources.judge_windows();
        if (after_switch > carried_over) {
            ASSERT_EQ(verdict.failures.size(), 1u) << verdict.summary;
            EXPECT_NE(verdict.failures[0].find("the first: round 1, the image file, selected for"), std::string::npos)
                << verdict.failures[0];
        } else {
            EXPECT_TRUE(verdict.failures.empty()) << verdict.failures.front();
        }
    }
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
        SourceSequence sources{expected, carried_over};
        sources.announce(frame_source::image_directory, 0);
        for (uint64_t id = 0; id < 3; ++id)
            sources.take(id, folder.data);
        if (fault.announce_file) {
            sources.announce(frame_source::image_file, 0);
            sources.performed();
        }
        sources.take(fault.file_first_id, file.data);
        EXPECT_FALSE(sources.restarts_match());
    }
}

} // namespace
