#pragma once

#include "pixel_convert/portable/image_rows.h"
#include <img/row_levels.h>
#include "pixel_convert/portable/yuv_layouts.h"
#include "yuv_vectors.h"

#include <img/img_descriptor.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// The image loops of the conversions from YUV images: a source reads a run of one row's pixels into
// per-pixel Y, U and V arrays, a target writes them, so each layout is read and written in one place.
namespace pixel_convert::portable::yuv {

constexpr int32_t block = 64; // pixels per run; a multiple of every group size
using samples = yuv_samples<block>;

using portable::plane_row;

// A run of bytes, sixteen at a time: runs are short, and a call to memcpy per run costs more than the copy.
// A whole block, the common run, goes in two 32-byte vectors, as wide as the rows read the samples back: a
// wider read of two narrower stores would wait for them to reach the cache.
inline void copy_run(uint8_t* dst, const uint8_t* src, int32_t count) noexcept
{
    static_assert(block == 64);
    if (count == block) {
        u8x32 first, second;
        std::memcpy(&first, src, sizeof first);
        std::memcpy(&second, src + 32, sizeof second);
        std::memcpy(dst, &first, sizeof first);
        std::memcpy(dst + 32, &second, sizeof second);
        return;
    }
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        store_u8x16(dst + i, load_u8x16(src + i));
    if (i < count)
        std::memcpy(dst + i, src + i, static_cast<size_t>(count - i));
}

// Sources. at(image, y) gives the reader of row y; read(s, x, count) fills s with the pixels x to x + count.
// Sources whose chroma covers pairs of columns also read sixteen pixels from x into 16-bit lanes:
// read16_pairs(x, y, chroma) gives the lumas and each pair's U and V in the pair's two lanes.

template <typename Layout>
struct packed_source
{
    const uint8_t* row;

    static packed_source at(const img::img_descriptor& image, int32_t y) noexcept { return {row_of(image, y)}; }

    // Each 16-bit lane holds a pixel's Y and, in the other byte, the pair's U (first pixel) or V (second).
    void read16_pairs(int32_t x, u16x16& y, u16x16& chroma) const noexcept
    {
        static_assert(Layout::group == 2);
        constexpr bool luma_first = Layout::y_at[0] == 0;
        u16x16 lanes;
        std::memcpy(&lanes, row + 2 * x, sizeof lanes);
        y = luma_first ? lanes & 0xFF : lanes >> 8;
        chroma = luma_first ? lanes >> 8 : lanes & 0xFF;
    }

    void read(samples& s, int32_t x, int32_t count) const noexcept
    {
        const uint8_t* group = row + x / Layout::group * Layout::bytes;
        int32_t first = 0;
        if constexpr (Layout::group == 2) {
            for (; first + 16 <= count; first += 16, group += 32)
                split_pairs16<Layout>(group, s.y + first, s.u + first, s.v + first);
        }
        for (int32_t g = first / Layout::group; g < count / Layout::group; ++g, group += Layout::bytes) {
            for (int i = 0; i < Layout::group; ++i) {
                s.y[g * Layout::group + i] = group[Layout::y_at[i]];
                s.u[g * Layout::group + i] = group[Layout::u_at];
                s.v[g * Layout::group + i] = group[Layout::v_at];
            }
        }
    }
};

// "YU8p": three full-size planes.
struct planar444_source
{
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;

    static planar444_source at(const img::img_descriptor& image, int32_t row) noexcept
    {
        return {plane_row(image, 0, row), plane_row(image, 1, row), plane_row(image, 2, row)};
    }

    void read(samples& s, int32_t x, int32_t count) const noexcept
    {
        copy_run(s.y, y + x, count);
        copy_run(s.u, u + x, count);
        copy_run(s.v, v + x, count);
    }
};

// "I420": each chroma sample covers a 2 x 2 block; rows are counted from the descriptor's first row.
struct i420_source
{
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;

    static i420_source at(const img::img_descriptor& image, int32_t row) noexcept
    {
        return {plane_row(image, 0, row), plane_row(image, 1, row / 2), plane_row(image, 2, row / 2)};
    }

    void read16_pairs(int32_t x, u16x16& luma, u16x16& chroma) const noexcept
    {
        widen16(y + x, luma);
        u8x16 interleaved;
        interleaved_chroma16(u + x / 2, v + x / 2, interleaved);
        chroma = __builtin_convertvector(interleaved, u16x16);
    }

    void read(samples& s, int32_t x, int32_t count) const noexcept
    {
        copy_run(s.y, y + x, count);
        int32_t i = 0;
        for (; i + 16 <= count; i += 16) {
            repeat_chroma16(u + (x + i) / 2, s.u + i);
            repeat_chroma16(v + (x + i) / 2, s.v + i);
        }
        for (; i < count; ++i) {
            s.u[i] = u[(x + i) / 2];
            s.v[i] = v[(x + i) / 2];
        }
    }
};

// Targets of one row: at(image, y) gives the writer of row y; write(s, x, count) stores the pixels x to x + count.

struct mono8_target
{
    uint8_t* row;

    static mono8_target at(const img::img_descriptor& image, int32_t y) noexcept { return {row_of(image, y)}; }

    void write(const samples& s, int32_t x, int32_t count) const noexcept
    {
        copy_run(row + x, s.y, count);
    }
};

struct planar444_target
{
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;

    static planar444_target at(const img::img_descriptor& image, int32_t row) noexcept
    {
        return {plane_row(image, 0, row), plane_row(image, 1, row), plane_row(image, 2, row)};
    }

    void write(const samples& s, int32_t x, int32_t count) const noexcept
    {
        copy_run(y + x, s.y, count);
        copy_run(u + x, s.u, count);
        copy_run(v + x, s.v, count);
    }
};

// A packed layout: each group's chroma is the truncating mean of its pixels' chroma.
template <typename Layout>
struct packed_target
{
    uint8_t* row;

    static packed_target at(const img::img_descriptor& image, int32_t y) noexcept { return {row_of(image, y)}; }

    void write(const samples& s, int32_t x, int32_t count) const noexcept
    {
        uint8_t* group = row + x / Layout::group * Layout::bytes;
        for (int32_t g = 0; g < count / Layout::group; ++g, group += Layout::bytes)
            place_group<Layout>(s, g * Layout::group, Layout::group, group);
    }
};

// Every row, in runs of `block` pixels; the table rows guarantee widths that are whole groups of the source
// and the target.
template <typename Target, typename Source>
[[gnu::always_inline]] inline void convert_image_body(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    samples s;
    for (int32_t y = 0; y < dst.height; ++y) {
        const Source from = Source::at(src, y);
        const Target to = Target::at(dst, y);
        for (int32_t x = 0; x < dst.width; x += block) {
            const int32_t count = std::min(block, dst.width - x);
            from.read(s, x, count);
            to.write(s, x, count);
        }
    }
}

template <typename Target, typename Source>
constexpr auto convert_image = img::leveled_row<&convert_image_body<Target, Source>>;

// "I420" from any source, two rows at a time: each chroma sample is the truncating mean of the four per-pixel
// samples of its 2 x 2 block. Sources with one chroma sample per pair of columns hold it twice, so this is the
// mean of the upper and the lower sample.
template <typename Source>
[[gnu::always_inline]] inline void convert_to_i420_body(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    samples upper;
    samples lower;
    for (int32_t y = 0; y + 1 < dst.height; y += 2) {
        const Source top = Source::at(src, y);
        const Source bottom = Source::at(src, y + 1);
        uint8_t* const chroma[] = {plane_row(dst, 1, y / 2), plane_row(dst, 2, y / 2)};
        for (int32_t x = 0; x < dst.width; x += block) {
            const int32_t count = std::min(block, dst.width - x);
            top.read(upper, x, count);
            bottom.read(lower, x, count);
            copy_run(plane_row(dst, 0, y) + x, upper.y, count);
            copy_run(plane_row(dst, 0, y + 1) + x, lower.y, count);
            for (int32_t c = 0; c < count / 2; ++c) {
                chroma[0][x / 2 + c] = static_cast<uint8_t>(
                    (upper.u[2 * c] + upper.u[2 * c + 1] + lower.u[2 * c] + lower.u[2 * c + 1]) >> 2);
                chroma[1][x / 2 + c] = static_cast<uint8_t>(
                    (upper.v[2 * c] + upper.v[2 * c + 1] + lower.v[2 * c] + lower.v[2 * c + 1]) >> 2);
            }
        }
    }
}

template <typename Source>
constexpr auto convert_to_i420 = img::leveled_row<&convert_to_i420_body<Source>>;

} // namespace pixel_convert::portable::yuv
