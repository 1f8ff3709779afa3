/*
 * Builds a small tile of black for a pixel format by converting a zeroed BGR24 image, and keeps
 * one tile for each fourcc. black_of finds or makes the tile under one mutex, and the returned
 * reference is read without it, so a tile must not change once it is in the map.
 */
#include "virtual_camera/FormatBlack.h"

#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/pixel_format_info.h>
#include <img_pipe/transform_pipe.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <numeric>

namespace VirtualCamera {
namespace {

constexpr uint32_t bgr24 = img::make_fourcc("BGR3");

// Wide and high enough for every conversion's pixel groups, and a whole number of them.
constexpr int32_t least_width = 16;
constexpr int32_t least_rows = 2;

format_black make_black(uint32_t fourcc)
{
    const img::pixel_format_info info = img::img_descriptor_for_fourcc(fourcc);
    // A width multiple of 6 gives lcm(16, 6) = 48 pixels. A multiple of 0 is raised to 1, as the
    // lcm would otherwise be 0 and the tile empty.
    const int32_t width = std::lcm(least_width, std::max(info.width_multiple, 1));
    const int32_t rows = std::lcm(least_rows, std::max(info.height_multiple, 1));
    format_black black;
    black.row_bytes = std::max(img::line_bytes(fourcc, width), 1);
    black.rows = rows;
    black.bytes.assign(static_cast<std::size_t>(black.row_bytes * rows), 0);
    // Zeros are already black in BGR24, and formats with several planes keep zeros too; all_zero
    // stays at its default of true.
    if (fourcc == bgr24 || info.plane_count != 1)
        return black;
    std::vector<uint8_t> source(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(rows), 0);
    const auto src = img::make_img_descriptor(bgr24, width, rows, static_cast<int32_t>(source.size()), 0,
                                              source.data(), width * 3);
    const auto dst = img::make_img_descriptor(fourcc, width, rows, static_cast<int32_t>(black.bytes.size()), 0,
                                              black.bytes.data(), static_cast<int32_t>(black.row_bytes));
    const auto state = img_pipe::create_transform_state({1, nullptr, false});
    // A failed conversion may have written part of the tile, so it is zeroed again.
    if (!img_pipe::transform_pipe(*state, dst, src, {0, 0}))
        std::ranges::fill(black.bytes, uint8_t{0});
    black.all_zero = std::ranges::all_of(black.bytes, [](uint8_t byte) { return byte == 0; });
    return black;
}

} // namespace

const format_black& black_of(uint32_t fourcc) noexcept
{
    // One row of one byte, so that row() never takes a remainder by 0.
    static const format_black zeros{1, 1, {0}, true};
    static std::mutex mutex;
    static std::map<uint32_t, format_black> made;
    try {
        // Held while the tile is made, so threads asking for the same new format make it once.
        std::lock_guard lock(mutex);
        auto found = made.find(fourcc);
        if (found == made.end())
            found = made.emplace(fourcc, make_black(fourcc)).first;
        // Never erased, so the pattern stays where it is.
        return found->second;
    } catch (...) {
        // Out of memory for a pattern: a frame still goes out, its uncovered part zero.
        return zeros;
    }
}

} // namespace VirtualCamera
