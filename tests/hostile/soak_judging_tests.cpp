// The soak run's judging (DeliveryTimeline, SourceSequence, FrameIds, MemoryGrowth) on made-up runs and frames: a
// soak takes minutes, and a check of it must fail the faults it is there for and pass what a busy machine does to a
// healthy run.
#include "DeliveryTimeline.h"
#include "ExpectedFrames.h"
#include "FrameIds.h"
#include "MemoryGrowth.h"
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
    const auto samples = static_cast<int>(run_s / sample_s);
    DeliveryTimeline timeline(run.stops.size(), static_cast<std::size_t>(samples) + 1);
    std::vector<uint64_t> frames(run.stops.size(), 0);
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

// Rounds of three changes of source while acquiring, the test pattern, the image file and the image folder, 60 ms
// each, and with `folder_at_start` a stop and a start that selects the folder, as the soak's rounds end. In every
// window the device delivers `carried` frames of the source before (taken after the change; none after a start),
// then `own` of its own and `late` more of them once the next change began; a switch to `ignored` while acquiring
// goes unheeded, and the source before goes on for `carried` + `own` frames; `silent` delivers nothing, and the
// source before stops.
struct made_up_switches {
    const char* name;
    uint64_t carried;
    uint64_t own;
    uint64_t late;
    std::optional<frame_source> ignored;
    std::optional<frame_source> silent;
    std::vector<const char*> failures; // a part of each failure of the verdict, in order
    bool folder_at_start = false;
};

SourceWindows::Verdict verdict_of(const made_up_switches& run, uint64_t carried_over)
{
    constexpr std::array<frame_source, 3> cycle{frame_source::pattern, frame_source::image_file,
                                                frame_source::image_directory};
    SourceWindows windows(carried_over);
    uint64_t serial = 0;
    uint64_t streaming = serial; // the configuration whose frames come
    frame_source streaming_source = cycle.back();
    windows.open(streaming, streaming_source, 0, 0.0);
    double at = 0.0;
    const auto change = [&](frame_source source, uint64_t round, bool at_start) {
        at += 0.06;
        windows.close(at);
        for (uint64_t i = 0; i < run.late; ++i)
            windows.frame(streaming, streaming_source);
        windows.open(++serial, source, round, at);
        for (uint64_t i = 0; i < (at_start ? 0 : run.carried); ++i)
            windows.frame(streaming, streaming_source);
        if (run.ignored == source && !at_start) {
            for (uint64_t i = 0; i < run.own; ++i)
                windows.frame(streaming, streaming_source);
            return;
        }
        streaming = serial;
        streaming_source = source;
        for (uint64_t i = 0; i < (run.silent == source ? 0 : run.own); ++i)
            windows.frame(serial, source);
    };
    for (uint64_t round = 0; round < 40; ++round) {
        for (const frame_source source : cycle)
            change(source, round, false);
        if (run.folder_at_start)
            change(frame_source::image_directory, round, true);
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
        {"the switch to the folder ignored while acquiring, the folder selected at each start too",
         5,
         50,
         0,
         frame_source::image_directory,
         std::nullopt,
         {"went on with the previous source past 40 of its 161 configurations"},
         true},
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
    sequence.take(0, folder.data, 0.0);
    sequence.announce(frame_source::image_directory, 0);
    sequence.announce(frame_source::image_file, 0);
    sequence.performed();
    sequence.performed();
    const std::vector<uint8_t> unwritten = spoiled(folder);
    sequence.take(0, unwritten.data(), 0.0);
    for (uint64_t id = 1; id < 4; ++id)
        sequence.take(id, file.data, 0.0);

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
            sources.take(id, folder.data, 0.0);
        sources.announce(frame_source::image_file, 1);
        sources.performed();
        for (uint64_t i = 0; i < after_switch; ++i, ++id)
            sources.take(id, folder.data, 0.0);
        sources.take(0, file.data, 0.0);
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
            sources.take(id, folder.data, 0.0);
        if (fault.announce_file) {
            sources.announce(frame_source::image_file, 0);
            sources.performed();
        }
        sources.take(fault.file_first_id, file.data, 0.0);
        EXPECT_FALSE(sources.restarts_match());
    }
}

// The folder streams IDs 0 to 5; then, with the image file announced or not, frames of `late_source` with
// `late_ids`, judged as the soak judges them: a frame whose ID does not come next is asked whether its bytes show
// an announced configuration's frame.
struct made_up_late_ids {
    const char* name;
    bool file_announced;
    frame_source late_source;
    std::vector<uint64_t> late_ids;
    const char* failure; // in full
    uint64_t restarts;
};

TEST_F(SoakSources, AConfigurationWhoseFirstFramesWereLostIsARestartWithIdsSkipped)
{
    const made_up_late_ids runs[] = {
        {"the image file's frames 0 and 1 lost", true, frame_source::image_file, {2, 3, 4},
         "frame ID 2 after 5 opened a configuration, 2 skipped (frames lost, in all: 2, at 1 places)", 1},
        {"the folder's frame 3 again, the image file announced", true, frame_source::image_directory, {3},
         "frame ID 3 after 5, out of order (IDs below the one before, in all: 1)", 0},
        {"the folder's frame 3 again, nothing announced", false, frame_source::image_directory, {3},
         "frame ID 3 after 5, out of order (IDs below the one before, in all: 1)", 0},
    };
    for (const made_up_late_ids& run : runs) {
        SCOPED_TRACE(run.name);
        SourceSequence sources{expected, carried_over};
        FrameIds ids;
        const auto take = [&](uint64_t id, const cv::Mat& image) {
            const bool restart = !ids.follows(id) && sources.opens_announced(id, image.data);
            if (ids.take(id, restart))
                sources.take(id, image.data, 0.0, restart);
        };
        sources.announce(frame_source::image_directory, 0);
        sources.performed();
        for (uint64_t id = 0; id < 6; ++id)
            take(id, folder);
        if (run.file_announced) {
            sources.announce(frame_source::image_file, 1);
            sources.performed();
        }
        for (const uint64_t id : run.late_ids)
            take(id, run.late_source == frame_source::image_file ? file : folder);

        EXPECT_EQ(ids.failures(), std::vector<std::string>{run.failure});
        EXPECT_EQ(sources.wrong(), 0u) << sources.first_wrong();
        EXPECT_EQ(sources.restarts(), run.restarts);
        EXPECT_TRUE(sources.restarts_match()) << sources.restarts() << " restarts for "
                                              << sources.reconfigurations_delivered() << " delivered, "
                                              << sources.changes_without_restart() << " went on counting";
    }
}

TEST_F(SoakSources, ADeviceWithoutFramesKeepsOnlyTheLatestConfigurationsAnnounced)
{
    // A thousand configurations that no frame opens, then a frame 0 that shows none of them: it is compared with
    // those still waiting, the latest 64, and the frame after settles which of them it opened.
    sequence.announce(frame_source::image_directory, 0);
    sequence.take(0, folder.data, 0.0);
    for (uint64_t round = 1; round <= 250; ++round)
        for (const frame_source source : {frame_source::image_file, frame_source::image_directory,
                                          frame_source::pattern, frame_source::image_file}) {
            sequence.announce(source, round);
            sequence.performed();
        }
    const std::vector<uint8_t> unwritten = spoiled(file);
    sequence.take(0, unwritten.data(), 0.0);
    sequence.take(1, file.data, 0.0);

    EXPECT_EQ(sequence.wrong(), 1u);
    EXPECT_NE(sequence.first_wrong().find("frame 0 shows none of the configurations announced (64)"),
              std::string::npos)
        << sequence.first_wrong();
    EXPECT_TRUE(sequence.restarts_match());
}

// Frames of the image file, IDs 0 to 9, half a second apart, in a configuration of change round 2; from ID
// `wrong_from` on every frame is `wrong_frame`, or only that one with `once`.
struct made_up_wrong_frames {
    const char* name;
    std::optional<uint64_t> wrong_from;
    bool zero = false; // all zero, otherwise the file's frame with every byte inverted
    bool once = false;
    const char* failure = nullptr; // a part of it
};

TEST_F(SoakSources, WrongFramesSayWhenTheyBeganAndWhetherTheyAreAllZero)
{
    const made_up_wrong_frames runs[] = {
        {"healthy", std::nullopt},
        {"frames turned to zeros", 6, true, false,
         "delivered 4 frames whose bytes differ from their source's, every one all zero; from 3.0 s into the run on (a "
         "configuration of change round 2), with no right frame after the first; the first: frame 6 of the image "
         "file: byte "},
        {"one frame spoiled", 5, false, true,
         "delivered 1 frames whose bytes differ from their source's, none all zero; from 2.5 s into the run on (a "
         "configuration of change round 2), with 4 right frames after the first; the first: frame 5 of the image "
         "file: byte 0 "},
    };
    const std::vector<uint8_t> zeros(expected.frame_bytes(), 0);
    const std::vector<uint8_t> inverted = spoiled(file);
    for (const made_up_wrong_frames& run : runs) {
        SCOPED_TRACE(run.name);
        SourceSequence sources{expected, carried_over};
        sources.announce(frame_source::image_file, 2);
        sources.performed();
        for (uint64_t id = 0; id < 10; ++id) {
            const bool wrong = run.wrong_from && (run.once ? id == *run.wrong_from : id >= *run.wrong_from);
            sources.take(id, wrong ? (run.zero ? zeros.data() : inverted.data()) : file.data, 0.5 * id);
        }
        const std::optional<std::string> failure = sources.wrong_failure();
        if (!run.failure) {
            EXPECT_FALSE(failure) << *failure;
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find(run.failure), std::string::npos) << *failure;
    }
}

struct made_up_ids {
    const char* name;
    std::vector<uint64_t> ids;
    std::vector<std::size_t> unplaced;  // the frames, by their place in `ids`, whose bytes are not compared
    std::vector<const char*> failures; // each in full, in order
    std::vector<std::size_t> restarts{}; // the frames that their bytes show to be their configuration's first
};

TEST(SoakFrameIds, EveryFaultOfTheNumberingHasALineOfItsOwn)
{
    const made_up_ids runs[] = {
        {"counting up, restarting at 0", {0, 1, 2, 0, 0, 1, 2, 3}, {}, {}},
        {"an ID delivered twice",
         {16, 17, 18, 18, 19},
         {3},
         {"frame ID 18 delivered twice (IDs delivered again, in all: 1)"}},
        {"an ID below the one before",
         {5, 6, 7, 3, 8},
         {3},
         {"frame ID 3 after 7, out of order (IDs below the one before, in all: 1)"}},
        {"IDs skipped", {6, 7, 9, 10, 14}, {}, {"frame ID 9 after 7, 1 skipped (frames lost, in all: 4, at 2 places)"}},
        {"a configuration's first frames lost",
         {5, 6, 7, 2, 3},
         {},
         {"frame ID 2 after 7 opened a configuration, 2 skipped (frames lost, in all: 2, at 1 places)"},
         {3}},
        {"the first configuration's first frame lost",
         {1, 2, 0, 1},
         {},
         {"frame ID 1 opened a configuration, 1 skipped (frames lost, in all: 1, at 1 places)"},
         {0}},
        {"each fault",
         {0, 1, 1, 3, 2, 4, 4, 4},
         {2, 4, 6, 7},
         {"frame ID 1 delivered twice (IDs delivered again, in all: 3)",
          "frame ID 2 after 3, out of order (IDs below the one before, in all: 1)",
          "frame ID 3 after 1, 1 skipped (frames lost, in all: 1, at 1 places)"}},
    };
    for (const made_up_ids& run : runs) {
        SCOPED_TRACE(run.name);
        FrameIds ids;
        std::vector<std::size_t> unplaced;
        for (std::size_t i = 0; i < run.ids.size(); ++i) {
            const bool restart = std::find(run.restarts.begin(), run.restarts.end(), i) != run.restarts.end();
            if (!ids.take(run.ids[i], restart))
                unplaced.push_back(i);
        }
        EXPECT_EQ(unplaced, run.unplaced);
        const std::vector<std::string> failures = ids.failures();
        EXPECT_EQ(failures, std::vector<std::string>(run.failures.begin(), run.failures.end()));
    }
}

// A run's memory in KiB: the heap and resident memory level after the first round, with a few KiB of noise, plus
// `leak_kib` a round, and `held_kib` more from round `held_from` on (a block held once).
struct made_up_memory {
    const char* name;
    std::size_t rounds;
    bool short_run;
    double leak_kib = 0.0;
    long held_kib = 0;
    std::size_t held_from = 0;
    std::vector<const char*> failures; // a part of each failure of the verdict, in order
};

std::vector<MemorySeries> memory_of(const made_up_memory& run)
{
    std::vector<MemorySeries> series{{heap_in_use, 79451, {}}, {resident_memory, 140964, {}}};
    const std::array<long, 2> level{86734, 149136};
    cv::RNG noise(7);
    for (std::size_t round = 1; round <= run.rounds; ++round)
        for (std::size_t i = 0; i < series.size(); ++i)
            series[i].after_round.push_back(level[i] + noise.uniform(0, 8) +
                                            static_cast<long>(run.leak_kib * static_cast<double>(round)) +
                                            (round >= run.held_from ? run.held_kib : 0));
    return series;
}

TEST(SoakMemory, AGrowthManyTimesTheLimitFailsAnyRunAndOneOverTheLimitARunLongEnoughToJudgeIt)
{
    const made_up_memory runs[] = {
        {"healthy, 153 rounds, short", 153, true},
        {"healthy, 1534 rounds", 1534, false},
        {"healthy, a frame's block held from the middle of the later half on, 153 rounds, short", 153, true, 0.0, 900,
         115},
        {"healthy, a decoded image file's block held from round 31 of 40 on, short", 40, true, 0.0, 2700, 31},
        {"a leak of 1 MiB a round, 377 rounds, short",
         377,
         true,
         1024.0,
         0,
         0,
         {"heap in use grows with the rounds, many times its limit: +100.0 MiB per 100 rounds over the later 189 "
          "rounds, from 273.7 MiB after round 189 to 461.7 MiB after round 377 (a run of any length fails above "
          "5.0 MiB per 100 rounds, 100 times the limit)",
          "resident memory grows with the rounds, many times its limit: +100.0 MiB per 100 rounds over the later 189 "
          "rounds, from 334.6 MiB after round 189 to 522.6 MiB after round 377 (a run of any length fails above "
          "10.0 MiB per 100 rounds, 100 times the limit)"}},
        {"a leak of 1 MiB a round, 377 rounds",
         377,
         false,
         1024.0,
         0,
         0,
         {"heap in use grows with the rounds, many times its limit",
          "resident memory grows with the rounds, many times its limit",
          "memory judged only for a growth many times the limit: 189 rounds in the later half, 200 needed for the "
          "limit (run longer, or ask for a short run with --short)"}},
        {"a leak of 1 MiB a round, 40 rounds, short", 40, true, 1024.0, 0, 0,
         {"heap in use grows with the rounds, many times its limit",
          "resident memory grows with the rounds, many times its limit"}},
        {"a leak of 4 KiB a round, 1534 rounds",
         1534,
         false,
         4.0,
         0,
         0,
         {"heap in use grows with the rounds: +4000 KiB per thousand rounds over the later 767 rounds, from",
          "resident memory grows with the rounds: +4000 KiB per thousand rounds"}},
        {"a leak of 4 KiB a round, 377 rounds, short: under the bound of a short run", 377, true, 4.0},
        {"healthy, 30 rounds", 30, false, 0.0, 0, 0,
         {"memory not judged: 15 rounds in the later half, 20 needed for a growth many times the limit and 200 for "
          "the limit (run longer, or ask for a short run with --short)"}},
    };
    for (const made_up_memory& run : runs) {
        SCOPED_TRACE(run.name);
        const MemoryVerdict verdict = judge_memory(memory_of(run), run.short_run);
        std::string printed;
        for (const std::string& line : verdict.lines)
            printed += line + "\n";
        ASSERT_EQ(verdict.failures.size(), run.failures.size())
            << printed << (verdict.failures.empty() ? "" : verdict.failures.front());
        for (std::size_t i = 0; i < run.failures.size(); ++i)
            EXPECT_NE(verdict.failures[i].find(run.failures[i]), std::string::npos) << verdict.failures[i];
    }
}

} // namespace
