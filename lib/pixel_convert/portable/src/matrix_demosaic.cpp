#include "pixel_convert/portable/demosaic_kernels.h"
#include "pixel_convert/vector_types.h"
#include "pixel_convert/portable/image_rows.h"

#include <pixel_convert/colour_coefficients.h>
#include <pixel_convert/portable/byte_vectors.h>

#include <img/fourcc.h>
#include <img/row_levels.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// Matrix demosaicing: each output channel is a weighted sum of six sums of the 5 x 5 neighbourhood, with the
// weights of the pixel's Bayer site kind. Rows are computed a block of pixels at a time in vectors of 8 float
// lanes whose weights alternate between the row's two site kinds, so no pixel tests its kind.
namespace pixel_convert::portable {

namespace {


// Lane order. Samples are widened by interleaving them with zeros (or with the exponent of 2^23, which makes a
// 16-bit integer a float) within each 16-byte half of a vector, and narrowed back by the inverse selection. So a
// block of `pixels` lives in vectors of 8 lanes where vector (p % (pixels / 2)) / 4 holds pixel p in lane
// p % 4 + 4 * (p / (pixels / 2)): runs of four pixels from even columns, so even lanes are even columns. A block
// is 32 pixels of 8-bit samples (one 32-byte load per neighbour) or 16 of 16-bit samples.
template <typename Sample>
constexpr int block_vectors = sizeof(Sample) == 1 ? 4 : 2;
template <typename Sample>
constexpr int32_t block_pixels = 8 * block_vectors<Sample>;

// The channels of one block: c[k][v] holds channel k in vector v.
template <typename Sample>
using block_channels = i32x8[3][block_vectors<Sample>];

template <typename Sample>
int32_t lane_of(const block_channels<Sample>& c, int k, int32_t p) noexcept
{
    constexpr int32_t half = block_pixels<Sample> / 2;
    return c[k][(p % half) / 4][p % 4 + 4 * (p / half)];
}

template <typename Sample>
struct window5
{
    const Sample* rows[5]; // source rows y-2 ... y+2
};

// The weights of one row: w[k][t] multiplies sum t of channel k, w[k][6] is its constant; even lanes hold the
// even columns' site record, odd lanes the odd columns'.
struct row_weights
{
    f32x8 w[3][7];
};

row_weights weights_of_row(const bayer_site_weights& coeffs, uint32_t fourcc, int32_t y) noexcept
{
    // Site kinds of the even and odd columns for row phases 0 (blue-green) to 3 (red-green).
    constexpr int kinds[4][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
    const auto& k = kinds[bayer_row_phase(fourcc, y)];
    const float* even = coeffs.data() + k[0] * site_record_floats;
    const float* odd = coeffs.data() + k[1] * site_record_floats;
    row_weights r;
    for (int channel = 0; channel < 3; ++channel) {
        for (int t = 0; t < 7; ++t) {
            const int i = t < 6 ? 6 * channel + t : 18 + channel;
            for (int lane = 0; lane < 8; ++lane)
                r.w[channel][t][lane] = (lane & 1) == 0 ? even[i] : odd[i];
        }
    }
    return r;
}

// Wide vectors travel by reference only, and their helpers are always inlined: a call would pass them in the
// registers of the baseline x86 level.

// Each 32-byte load gives a block in two parts of integer lanes, wide enough for the sums: for 8-bit samples
// part 0 holds pixels {0-7, 16-23} and part 1 {8-15, 24-31} in 16-bit lanes (float vectors 2i and 2i + 1 of
// part i); for 16-bit samples part i holds {0-3, 8-11} or {4-7, 12-15} in 32-bit lanes (float vector i).
[[gnu::always_inline]] inline void load_parts(const uint8_t* p, i16x16 (&out)[2]) noexcept
{
    u8x32 v;
    std::memcpy(&v, p, sizeof v);
    const u8x32 z{};
    out[0] = reinterpret_cast<i16x16>(__builtin_shufflevector(v, z, 0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7,
                                                              39, 16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22,
                                                              54, 23, 55));
    out[1] = reinterpret_cast<i16x16>(__builtin_shufflevector(v, z, 8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14,
                                                              46, 15, 47, 24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29,
                                                              61, 30, 62, 31, 63));
}

[[gnu::always_inline]] inline void load_parts(const uint16_t* p, i32x8 (&out)[2]) noexcept
{
    u16x16 v;
    std::memcpy(&v, p, sizeof v);
    const u16x16 z{};
    out[0] = reinterpret_cast<i32x8>(__builtin_shufflevector(v, z, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10, 26,
                                                             11, 27));
    out[1] = reinterpret_cast<i32x8>(__builtin_shufflevector(v, z, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29, 14, 30,
                                                             15, 31));
}

// Sums of 16 bits as floats: each sum beside 0x4B00 makes the float 2^23 + sum, exactly.
[[gnu::always_inline]] inline void to_floats(const i16x16& v, f32x8 (&s)[2]) noexcept
{
    const i16x16 exponent = i16x16{} + 0x4B00;
    s[0] = reinterpret_cast<f32x8>(
               __builtin_shufflevector(v, exponent, 0, 16, 1, 17, 2, 18, 3, 19, 8, 24, 9, 25, 10, 26, 11, 27)) -
           8388608.f;
    s[1] = reinterpret_cast<f32x8>(
               __builtin_shufflevector(v, exponent, 4, 20, 5, 21, 6, 22, 7, 23, 12, 28, 13, 29, 14, 30, 15, 31)) -
           8388608.f;
}

[[gnu::always_inline]] inline void to_floats(const i32x8& v, f32x8 (&s)[1]) noexcept
{
    s[0] = __builtin_convertvector(v, f32x8);
}

// One channel: w1 S1 + w0 S0 first, then each further product, then the constant, every product and sum rounded
// on its own (so that every backend rounds alike); clamped to [0, top] and truncated, NaN giving 0.
[[gnu::always_inline]] inline void channel_of(const f32x8 (&s)[6], const f32x8 (&w)[7], float top,
                                              i32x8& out) noexcept
{
    const f32x8 v = w[1] * s[1] + w[0] * s[0] + w[2] * s[2] + w[3] * s[3] + w[4] * s[4] + w[5] * s[5] + w[6];
    const f32x8 positive = v > 0.f ? v : f32x8{};
    const f32x8 limit = f32x8{} + top;
    out = __builtin_convertvector(positive < limit ? positive : limit, i32x8);
}

// The six sums of the block from column x, exact in integer lanes: sums[t][i] is sum t of part i.
template <typename Sample, typename Lanes>
[[gnu::always_inline]] inline void sums_at(const window5<Sample>& w, int32_t x, Lanes (&sums)[6][2]) noexcept
{
    const Sample* const* r = w.rows;
    const auto add = [](Lanes(&a)[2], const Lanes(&b)[2]) {
        a[0] += b[0];
        a[1] += b[1];
    };
    Lanes a[2], b[2];
    load_parts(r[2] + x, sums[0]);
    load_parts(r[2] + x - 1, sums[1]), load_parts(r[2] + x + 1, a), add(sums[1], a);
    load_parts(r[2] + x - 2, sums[2]), load_parts(r[2] + x + 2, a), add(sums[2], a);
    load_parts(r[1] + x, sums[3]), load_parts(r[3] + x, a), add(sums[3], a);
    load_parts(r[1] + x - 1, sums[4]), load_parts(r[1] + x + 1, a), add(sums[4], a);
    load_parts(r[3] + x - 1, a), load_parts(r[3] + x + 1, b), add(a, b), add(sums[4], a);
    load_parts(r[0] + x, sums[5]), load_parts(r[4] + x, a), add(sums[5], a);
}

// The channels of the block from column x: per part the sums as floats, then per float vector the channels.
template <int Channels, typename Sample>
[[gnu::always_inline]] inline void channels_at(const window5<Sample>& w, int32_t x, const row_weights& weights,
                                               float top, block_channels<Sample>& c) noexcept
{
    using lanes = std::conditional_t<sizeof(Sample) == 1, i16x16, i32x8>;
    constexpr int floats = block_vectors<Sample> / 2; // float vectors per part
    lanes sums[6][2];
    sums_at(w, x, sums);
    for (int part = 0; part < 2; ++part) {
        f32x8 s[6][floats];
        for (int t = 0; t < 6; ++t)
            to_floats(sums[t][part], s[t]);
        for (int v = 0; v < floats; ++v) {
            const f32x8 vector_sums[6] = {s[0][v], s[1][v], s[2][v], s[3][v], s[4][v], s[5][v]};
            for (int k = 0; k < Channels; ++k)
                channel_of(vector_sums, weights.w[k], top, c[k][floats * part + v]);
        }
    }
}

// Narrowing back into pixel order. The low 16 bits of each lane of two vectors, within each 16-byte half.
[[gnu::always_inline]] inline void low_words(const i32x8& a, const i32x8& b, u16x16& out) noexcept
{
    out = __builtin_shufflevector(reinterpret_cast<u16x16>(a), reinterpret_cast<u16x16>(b), 0, 2, 4, 6,
                                  16, 18, 20, 22, 8, 10, 12, 14, 24, 26, 28, 30);
}

// A channel of 32 pixels of 0 to 255 as bytes in pixel order, in two halves.
[[gnu::always_inline]] inline void pixel_bytes(const i32x8 (&c)[4], u8x16 (&out)[2]) noexcept
{
    u16x16 first, second;
    low_words(c[0], c[1], first);
    low_words(c[2], c[3], second);
    const u8x32 bytes = __builtin_shufflevector(reinterpret_cast<u8x32>(first),
                                                reinterpret_cast<u8x32>(second), 0, 2, 4, 6, 8, 10, 12, 14, 32,
                                                34, 36, 38, 40, 42, 44, 46, 16, 18, 20, 22, 24, 26, 28, 30, 48, 50,
                                                52, 54, 56, 58, 60, 62);
    std::memcpy(out, &bytes, sizeof bytes);
}

// A channel of 16 pixels of 0 to 65535 as words in pixel order.
[[gnu::always_inline]] inline void pixel_words(const i32x8 (&c)[2], u16x16& out) noexcept
{
    low_words(c[0], c[1], out);
}

// The destinations. Each writes a whole block, or the first `count` pixels one by one (a row narrower than a
// block), and repeats columns 2 and width-3 into the two border columns on each side.

// The pixels of a block as words blue | green << 8 | red << 16 | 255 << 24 from channels of 0 to 255 (16-bit
// channels shifted right by 8), 8 pixels a vector in pixel order: the two vectors of a pair of float vectors hold
// 8 pixels of the block's first half and the 8 pixels half a block further on.
template <typename Sample>
[[gnu::always_inline]] inline void bgra_words(const block_channels<Sample>& c,
                                              u32x8 (&words)[block_vectors<Sample>]) noexcept
{
    constexpr int vectors = block_vectors<Sample>, shift = 8 * (sizeof(Sample) - 1);
    u32x8 w[vectors];
    for (int v = 0; v < vectors; ++v)
        w[v] = reinterpret_cast<u32x8>(c[2][v] >> shift) | reinterpret_cast<u32x8>(c[1][v] >> shift) << 8 |
               reinterpret_cast<u32x8>(c[0][v] >> shift) << 16 | 0xFF000000u;
    for (int p = 0; p < vectors / 2; ++p) {
        words[p] = __builtin_shufflevector(w[2 * p], w[2 * p + 1], 0, 1, 2, 3, 8, 9, 10, 11);
        words[vectors / 2 + p] = __builtin_shufflevector(w[2 * p], w[2 * p + 1], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Sixteen pixels of "BGR3" from their words: every fourth byte dropped.
[[gnu::always_inline]] inline void store_bgr3_16(uint8_t* out, const u32x8& first, const u32x8& second) noexcept
{
    const auto a = reinterpret_cast<u8x32>(first), b = reinterpret_cast<u8x32>(second);
    const u8x32 head = __builtin_shufflevector(a, b, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24,
                                               25, 26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41);
    const u8x16 tail = __builtin_shufflevector(b, b, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + sizeof head, &tail, sizeof tail);
}

// Columns 2 and width-3 of a row of interleaved pixels into the two border columns on each side.
void repeat_border_pixels(uint8_t* row, int bytes, int32_t width) noexcept
{
    std::memcpy(row, row + bytes * 2, static_cast<size_t>(bytes));
    std::memcpy(row + bytes, row + bytes * 2, static_cast<size_t>(bytes));
    std::memcpy(row + bytes * (width - 2), row + bytes * (width - 3), static_cast<size_t>(bytes));
    std::memcpy(row + bytes * (width - 1), row + bytes * (width - 3), static_cast<size_t>(bytes));
}

// Interleaved blue, green, red (and 255): channel 2 first. 16-bit channels give their high bytes.
template <typename Sample, int Bytes>
struct bgr_writer
{
    static constexpr int channel_count = 3;
    static constexpr int shift = 8 * (sizeof(Sample) - 1);
    uint8_t* row;
    bgr_writer(const img::img_descriptor& dst, int32_t y) noexcept : row(samples_of_plane_row<uint8_t>(dst, 0, y)) {}
    [[gnu::always_inline]] void block_at(int32_t x, const block_channels<Sample>& c) noexcept
    {
        u32x8 words[block_vectors<Sample>];
        bgra_words<Sample>(c, words);
        if constexpr (Bytes == 4) {
            std::memcpy(row + 4 * x, words, sizeof words);
        } else {
            for (int p = 0; p < block_vectors<Sample>; p += 2)
                store_bgr3_16(row + 3 * (x + 8 * p), words[p], words[p + 1]);
        }
    }
    void pixels_at(int32_t x, const block_channels<Sample>& c, int32_t count) noexcept
    {
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* p = row + Bytes * (x + i);
            p[0] = static_cast<uint8_t>(lane_of<Sample>(c, 2, i) >> shift);
            p[1] = static_cast<uint8_t>(lane_of<Sample>(c, 1, i) >> shift);
            p[2] = static_cast<uint8_t>(lane_of<Sample>(c, 0, i) >> shift);
            if constexpr (Bytes == 4)
                p[3] = 255;
        }
    }
    void borders(int32_t width) noexcept { repeat_border_pixels(row, Bytes, width); }
};

// "RGB6": one 64-bit word per pixel, blue in the lowest 16 bits, alpha 65535 in the highest. The words are
// stored byte-wise: rows need only lie a multiple of the 2-byte sample apart.
struct rgb64_writer
{
    static constexpr int channel_count = 3;
    static constexpr int bytes = 8;
    uint8_t* row;
    rgb64_writer(const img::img_descriptor& dst, int32_t y) noexcept : row(samples_of_plane_row<uint8_t>(dst, 0, y)) {}
    [[gnu::always_inline]] void block_at(int32_t x, const block_channels<uint16_t>& c) noexcept
    {
        u16x16 r, g, b;
        pixel_words(c[0], r), pixel_words(c[1], g), pixel_words(c[2], b);
        const u16x16 alpha = u16x16{} + 0xFFFF;
        store_half<0>(row + bytes * x, r, g, b, alpha);
        store_half<1>(row + bytes * (x + 8), r, g, b, alpha);
    }
    // Pixels 8 Half to 8 Half + 7: blue beside green and red beside alpha as 32-bit pairs, then the pairs beside
    // each other.
    template <int Half>
    [[gnu::always_inline]] static void word_pairs(const u16x16& low, const u16x16& high, u32x8& out) noexcept
    {
        constexpr int o = 8 * Half;
        out = reinterpret_cast<u32x8>(__builtin_shufflevector(low, high, o, o + 16, o + 1, o + 17, o + 2, o + 18, o + 3,
                                                              o + 19, o + 4, o + 20, o + 5, o + 21, o + 6, o + 22,
                                                              o + 7, o + 23));
    }
    template <int Half>
    [[gnu::always_inline]] static void store_half(uint8_t* out, const u16x16& r, const u16x16& g, const u16x16& b,
                                                  const u16x16& alpha) noexcept
    {
        u32x8 blue_green, red_alpha;
        word_pairs<Half>(b, g, blue_green);
        word_pairs<Half>(r, alpha, red_alpha);
        const u32x8 words[2] = {__builtin_shufflevector(blue_green, red_alpha, 0, 8, 1, 9, 2, 10, 3, 11),
                                __builtin_shufflevector(blue_green, red_alpha, 4, 12, 5, 13, 6, 14, 7, 15)};
        std::memcpy(out, words, sizeof words);
    }
    void pixels_at(int32_t x, const block_channels<uint16_t>& c, int32_t count) noexcept
    {
        for (int32_t i = 0; i < count; ++i)
            store_as(row + bytes * (x + i), static_cast<uint64_t>(lane_of<uint16_t>(c, 2, i)) |
                                                static_cast<uint64_t>(lane_of<uint16_t>(c, 1, i)) << 16 |
                                                static_cast<uint64_t>(lane_of<uint16_t>(c, 0, i)) << 32 |
                                                uint64_t{0xFFFF} << 48);
    }
    void borders(int32_t width) noexcept { repeat_border_pixels(row, bytes, width); }
};

// Channel k into plane k; one plane for mono.
template <typename Sample, int Planes>
struct planes_writer
{
    static constexpr int channel_count = Planes;
    Sample* rows[Planes];
    planes_writer(const img::img_descriptor& dst, int32_t y) noexcept
    {
        for (int k = 0; k < Planes; ++k)
            rows[k] = samples_of_plane_row<Sample>(dst, k, y);
    }
    [[gnu::always_inline]] void block_at(int32_t x, const block_channels<Sample>& c) noexcept
    {
        for (int k = 0; k < Planes; ++k) {
            if constexpr (sizeof(Sample) == 1) {
                u8x16 v[2];
                pixel_bytes(c[k], v);
                std::memcpy(rows[k] + x, v, sizeof v);
            } else {
                u16x16 v;
                pixel_words(c[k], v);
                std::memcpy(rows[k] + x, &v, sizeof v);
            }
        }
    }
    void pixels_at(int32_t x, const block_channels<Sample>& c, int32_t count) noexcept
    {
        for (int k = 0; k < Planes; ++k)
            for (int32_t i = 0; i < count; ++i)
                rows[k][x + i] = static_cast<Sample>(lane_of<Sample>(c, k, i));
    }
    void borders(int32_t width) noexcept
    {
        for (int k = 0; k < Planes; ++k)
            repeat_border_pixels(reinterpret_cast<uint8_t*>(rows[k]), sizeof(Sample), width);
    }
};

// "I420": luma per pixel; the even row of a pair leaves the sum of each column pair's chroma in the accumulators,
// and the odd row writes the rounded mean of the 2 x 2 block.
struct i420_writer
{
    static constexpr int channel_count = 3;
    uint8_t* luma;
    uint8_t* chroma[2];
    uint16_t* sums[2];
    bool odd;
    [[gnu::always_inline]] void block_at(int32_t x, const block_channels<uint8_t>& c) noexcept
    {
        u8x16 y[2];
        pixel_bytes(c[0], y);
        std::memcpy(luma + x, y, sizeof y);
        for (int k = 0; k < 2; ++k) {
            // Column pairs of vectors 0 and 1 are the chroma columns {0-3, 8-11} of the block, of 2 and 3 {4-7, 12-15}.
            const i32x8(&v)[4] = c[k + 1];
            const i32x8 first = __builtin_shufflevector(v[0], v[1], 0, 2, 8, 10, 4, 6, 12, 14) +
                                __builtin_shufflevector(v[0], v[1], 1, 3, 9, 11, 5, 7, 13, 15);
            const i32x8 second = __builtin_shufflevector(v[2], v[3], 0, 2, 8, 10, 4, 6, 12, 14) +
                                 __builtin_shufflevector(v[2], v[3], 1, 3, 9, 11, 5, 7, 13, 15);
            u16x16 pairs;
            low_words(first, second, pairs);
            uint16_t* sum = sums[k] + x / 2;
            if (!odd) {
                std::memcpy(sum, &pairs, sizeof pairs);
            } else {
                u16x16 before;
                std::memcpy(&before, sum, sizeof before);
                const u16x16 mean = (pairs + before + 2) >> 2;
                const auto bytes = reinterpret_cast<u8x32>(mean);
                const u8x16 out =
                    __builtin_shufflevector(bytes, bytes, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
                std::memcpy(chroma[k] + x / 2, &out, sizeof out);
            }
        }
    }
    void pixels_at(int32_t x, const block_channels<uint8_t>& c, int32_t count) noexcept
    {
        for (int32_t i = 0; i < count; i += 2) {
            luma[x + i] = static_cast<uint8_t>(lane_of<uint8_t>(c, 0, i));
            luma[x + i + 1] = static_cast<uint8_t>(lane_of<uint8_t>(c, 0, i + 1));
            const int32_t column = (x + i) / 2;
            for (int k = 0; k < 2; ++k) {
                const int pair = lane_of<uint8_t>(c, k + 1, i) + lane_of<uint8_t>(c, k + 1, i + 1);
                if (!odd)
                    sums[k][column] = static_cast<uint16_t>(pair);
                else
                    chroma[k][column] = static_cast<uint8_t>((pair + sums[k][column] + 2) >> 2);
            }
        }
    }
    void borders(int32_t width) noexcept
    {
        repeat_border_pixels(luma, 1, width);
        if (odd) {
            repeat_border_pixels(chroma[0], 1, width / 2);
            repeat_border_pixels(chroma[1], 1, width / 2);
        }
    }
};

// Output columns 2 to width-3: whole blocks, the last one moved back to end at width-3 (its columns are
// recomputed alike); a row narrower than a block is computed from copies of its source rows, padded.
template <typename Sample, typename Writer>
[[gnu::always_inline]] inline void matrix_row_body(const window5<Sample>& w, const row_weights& weights,
                                                   int32_t width, float top, Writer& out) noexcept
{
    constexpr int32_t pixels = block_pixels<Sample>;
    block_channels<Sample> c;
    const int32_t last = width - 2 - pixels; // start of the block that ends at width-3
    if (last >= 2) {
        for (int32_t x = 2;; x += pixels) {
            x = std::min(x, last);
            channels_at<Writer::channel_count>(w, x, weights, top, c);
            out.block_at(x, c);
            if (x == last)
                break;
        }
    } else {
        Sample padded[5][pixels + 4] = {};
        window5<Sample> copy;
        for (int d = 0; d < 5; ++d) {
            std::memcpy(padded[d], w.rows[d], sizeof(Sample) * static_cast<size_t>(width));
            copy.rows[d] = padded[d];
        }
        channels_at<Writer::channel_count>(copy, 2, weights, top, c);
        out.pixels_at(2, c, width - 4);
    }
    out.borders(width);
}

template <typename Sample, typename Writer>
constexpr auto matrix_row = img::leveled_float_row<&matrix_row_body<Sample, Writer>>;

// Rows outside the image are replaced by the row two closer to the inside, unless the descriptor says the
// real rows are there.
template <typename Sample>
window5<Sample> window_at(const img::img_descriptor& src, int32_t y) noexcept
{
    window5<Sample> w{};
    for (int d = -2; d <= 2; ++d) {
        int32_t i = y + d;
        if (i < 0 && (src.flags & rows_above_flag) == 0)
            i += 2;
        if (i >= src.height && (src.flags & rows_below_flag) == 0)
            i -= 2;
        w.rows[d + 2] = samples_of_plane_row<const Sample>(src, 0, i);
    }
    return w;
}

// Every row with the weights of its parity; `writer_of(y)` gives the destination of row y.
template <typename Sample, typename WriterOf>
void matrix_rows(const img::img_descriptor& dst, const img::img_descriptor& src, const transform_params& params,
                 float top, WriterOf&& writer_of) noexcept
{
    const bayer_site_weights coeffs = bayer_matrix_coeffs(params, dst.fourcc, top);
    const row_weights weights[2] = {weights_of_row(coeffs, src.fourcc, 0), weights_of_row(coeffs, src.fourcc, 1)};
    for (int32_t y = 0; y < dst.height; ++y) {
        auto out = writer_of(y);
        matrix_row<Sample, decltype(out)>(window_at<Sample>(src, y), weights[y & 1], dst.width, top, out);
    }
}

template <typename Sample, typename Writer>
void matrix_rows(const img::img_descriptor& dst, const img::img_descriptor& src, const transform_params& params,
                 float top) noexcept
{
    matrix_rows<Sample>(dst, src, params, top, [&](int32_t y) { return Writer(dst, y); });
}

// Chroma accumulators of one row pair: those the parameters give, else on the stack for common widths, else from
// the heap without throwing.
class chroma_accumulators
{
public:
    chroma_accumulators(int32_t columns, uint16_t* given) noexcept
    {
        const auto count = static_cast<size_t>(columns) * 2;
        if (given != nullptr) {
            data_ = given;
        } else if (count <= local_.size()) {
            data_ = local_.data();
        } else {
            heap_.reset(new (std::nothrow) uint16_t[count]);
            data_ = heap_.get();
        }
        if (data_ != nullptr)
            std::fill_n(data_, count, uint16_t{0});
        columns_ = columns;
    }
    bool valid() const noexcept { return data_ != nullptr; }
    uint16_t* first() noexcept { return data_; }
    uint16_t* second() noexcept { return data_ + columns_; }

private:
    std::array<uint16_t, 4096> local_;
    std::unique_ptr<uint16_t[]> heap_;
    uint16_t* data_ = nullptr;
    int32_t columns_ = 0;
};

} // namespace

bool matrix_demosaic_u16(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    constexpr float top = 65535.f;
    if (dst.fourcc == img::make_fourcc("YUGp"))
        matrix_rows<uint16_t, planes_writer<uint16_t, 3>>(dst, src, params, top);
    else if (dst.fourcc == img::make_fourcc("BGR4"))
        matrix_rows<uint16_t, bgr_writer<uint16_t, 4>>(dst, src, params, top);
    else if (dst.fourcc == img::make_fourcc("RGB6"))
        matrix_rows<uint16_t, rgb64_writer>(dst, src, params, top);
    else if (dst.fourcc == img::make_fourcc("Y16 "))
        matrix_rows<uint16_t, planes_writer<uint16_t, 1>>(dst, src, params, top);
    return true;
}

bool matrix_demosaic_u8(img::img_descriptor dst, img::img_descriptor src, const transform_params& params) noexcept
{
    constexpr float top = 255.f;
    if (dst.fourcc == img::make_fourcc("YU8p"))
        matrix_rows<uint8_t, planes_writer<uint8_t, 3>>(dst, src, params, top);
    else if (dst.fourcc == img::make_fourcc("BGR4"))
        matrix_rows<uint8_t, bgr_writer<uint8_t, 4>>(dst, src, params, top);
    else if (dst.fourcc == img::make_fourcc("BGR3"))
        matrix_rows<uint8_t, bgr_writer<uint8_t, 3>>(dst, src, params, top);
    return true;
}

bool matrix_demosaic_u8_to_i420(img::img_descriptor dst, img::img_descriptor src,
                                const transform_params& params) noexcept
{
    chroma_accumulators acc(dst.width / 2, params.chroma_sums);
    if (!acc.valid())
        return false;
    matrix_rows<uint8_t>(dst, src, params, 255.f, [&](int32_t y) {
        return i420_writer{samples_of_plane_row<uint8_t>(dst, 0, y),
                           {samples_of_plane_row<uint8_t>(dst, 1, y / 2), samples_of_plane_row<uint8_t>(dst, 2, y / 2)},
                           {acc.first(), acc.second()},
                           (y & 1) != 0};
    });
    return true;
}

} // namespace pixel_convert::portable
