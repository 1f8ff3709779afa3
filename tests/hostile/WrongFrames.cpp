/*
 * Tallies right and wrong frames as they are reported and turns the tally into one failure text;
 * it takes no lock, so calls must not overlap.
 */
#include "WrongFrames.h"
#include "SoakFormat.h"

#include <algorithm>

namespace {

using soak::format;

} // namespace

void WrongFrames::right()
{
    // Right frames before the first wrong one are left out: the count tells whether the device
    // recovered.
    if (wrong_ != 0)
        ++right_after_first_;
}

void WrongFrames::wrong(const std::string& what, const uint8_t* frame, double seconds, uint64_t round)
{
    if (wrong_++ == 0) {
        first_ = what;
        first_seconds_ = seconds;
        first_round_ = round;
    }
    // Reads the full frame size given at construction, so the buffer must hold that much.
    if (std::all_of(frame, frame + frame_bytes_, [](uint8_t byte) { return byte == 0; }))
        ++all_zero_;
}

std::optional<std::string> WrongFrames::failure() const
{
    if (wrong_ == 0)
        return std::nullopt;
    // At least one frame is wrong here, so equal counts cannot both be zero.
    const std::string zero = all_zero_ == wrong_ ? std::string("every one all zero")
                             : all_zero_ == 0    ? std::string("none all zero")
                                                 : format("%llu of them all zero", soak::count(all_zero_));
    const std::string after = right_after_first_ == 0
                                  ? std::string("no right frame after the first")
                                  : format("%llu right frames after the first", soak::count(right_after_first_));
    return format("delivered %llu frames whose bytes differ from their source's, %s; from %.1f s into the run on (a "
                  "configuration of change round %llu), with %s; the first: ",
                  soak::count(wrong_), zero.c_str(), first_seconds_, soak::count(first_round_), after.c_str()) +
           first_;
}
