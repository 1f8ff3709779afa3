#pragma once
// How many frames each device of the soak run delivered at its own pace as the run went on (SourceSequence's
// paced frames), sampled by its main thread with the change rounds done by then, and the judgement of each
// device's delivery against its own first half, against the other devices of the same run, and from its last
// paced frame to the end of the run. A busy machine slows every device and the rounds alike; only a faulty
// producer makes one device fall silent while the others deliver, or every device stop while the rounds go on.
#include <cstdint>
#include <string>
#include <vector>

class DeliveryTimeline {
public:
    // Room for `samples_expected` samples is taken and written at once, so that the run's memory, measured as it
    // goes, shows the producer's growth and not the timeline's; more samples than that are kept all the same.
    DeliveryTimeline(std::size_t devices, std::size_t samples_expected);

    // `seconds` into the run, after `rounds` change rounds: the frames each device delivered so far. Samples come
    // in the order of time.
    void sample(double seconds, uint64_t rounds, const std::vector<uint64_t>& frames);

    struct Verdict {
        std::string summary;               // the figures
        std::vector<std::string> failures; // each a reason, empty for a device that delivered as it should
    };
    Verdict judge(std::size_t device) const;

private:
    struct Sample {
        double seconds = 0.0;
        uint64_t rounds = 0;
    };
    // A part of the run: the samples at or before its ends, by their place.
    struct Part {
        const DeliveryTimeline* timeline;
        std::size_t from;
        std::size_t to;
        double seconds() const { return timeline->samples_[to].seconds - timeline->samples_[from].seconds; }
        uint64_t rounds() const { return timeline->samples_[to].rounds - timeline->samples_[from].rounds; }
        uint64_t frames(std::size_t device) const
        {
            return timeline->frames_at(to, device) - timeline->frames_at(from, device);
        }
    };
    uint64_t frames_at(std::size_t sample, std::size_t device) const { return frames_[sample * devices_ + device]; }
    // From `start` to `end`, as shares of the run's time.
    Part part(double start, double end) const;
    // Its frames per second over the later part against the earlier one; none when the earlier part had none.
    std::vector<double> later_against_earlier(const Part& earlier, const Part& later) const;
    // The stretches over which `device` delivered no frame, in the order of time: from the first sample that
    // shows a count to the last that still shows it.
    std::vector<Part> silences(std::size_t device) const;

    std::size_t devices_;
    std::vector<Sample> samples_;
    std::vector<uint64_t> frames_; // each sample's, a device after the other, in the order of the samples
};
