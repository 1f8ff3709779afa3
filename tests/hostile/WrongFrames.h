#pragma once
// The frames of one device of the soak run whose bytes differ from what their source must deliver: how many,
// the first, when they began and whether right frames came after it, and how many are all zero, as a frame that
// the producer clears rather than fills is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class WrongFrames {
public:
    explicit WrongFrames(std::size_t frame_bytes) : frame_bytes_(frame_bytes) {}

    void right();
    // `what`: the frame and its first wrong byte; `seconds` into the run, in a configuration of change `round`.
    void wrong(const std::string& what, const uint8_t* frame, double seconds, uint64_t round);

    uint64_t count() const { return wrong_; }
    const std::string& first() const { return first_; }
    // The reason the device fails, when a frame was wrong.
    std::optional<std::string> failure() const;

private:
    std::size_t frame_bytes_;
    uint64_t wrong_ = 0;
    uint64_t all_zero_ = 0;
    uint64_t right_after_first_ = 0;
    std::string first_;
    double first_seconds_ = 0.0;
    uint64_t first_round_ = 0;
};
