/*
 * Evens out brightness differences between the eight positions of a repeating block, 2 samples
 * wide and 4 high, in 8-bit and 16-bit mono images, in place. A first pass samples blocks, sorts
 * them by mean level into eight bins and sums each position separately. The bin means become gains
 * per position, spread over a 256-entry curve by level, and a second pass multiplies the samples
 * by them. The passes share one state record and the level map behind it, so the order is init,
 * gather, normalize, build, apply.
 */
#include "pixel_convert/pixelfix.h"

#include "pixel_convert/adjustment_scratch.h"

#include <img/fourcc.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <new>

namespace pixel_convert {
namespace {

// The scratch reserves 2196 words for the record, its size with 8-byte pointers; with 4-byte pointers it is smaller
// and the level map right after it still fits.
static_assert(sizeof(pixelfix_state) <= 2196 * 4, "the record fits the 2196 words the scratch size reserves");
static_assert(sizeof(pixelfix_state) % alignof(uint32_t) == 0, "the level map right after the record is aligned");

constexpr uint32_t bright_level = 240;
// A bin must hold more than this many blocks, not just as many, before its own means are used.
constexpr uint32_t min_bin_blocks = 4096;

template <typename T>
T* sample_row(const img::img_descriptor& image, int32_t y) noexcept
{
    return reinterpret_cast<T*>(image.planes[0].data + static_cast<ptrdiff_t>(y) * image.planes[0].pitch);
}

// The sampled 2 x 4 block of each 4 x 8 cell: its mean in 8-bit units goes to the level map, and blocks below
// the bright level feed the statistics of their level's bin.
template <typename T, int LevelShift>
void gather_stats(const img::img_descriptor& image, pixelfix_state& state) noexcept
{
    // A last cell of only four rows still gets its map entry, which apply_gains reads for those
    // rows.
    for (int32_t y = 0; y + 3 < image.height; y += 8) {
        const T* rows[4] = {sample_row<T>(image, y), sample_row<T>(image, y + 1), sample_row<T>(image, y + 2),
                            sample_row<T>(image, y + 3)};
        for (int32_t x = 0; x + 1 < image.width; x += 4) {
            uint32_t samples[8];
            uint32_t total = 0;
            for (int k = 0; k < 8; ++k) {
                // Position k is row k / 2, column k % 2, so k = 5 is the right sample of the third
                // row; apply_gains relies on the same order.
                samples[k] = rows[k / 2][x + k % 2];
                total += samples[k];
            }
            // The shift divides by 8 and, for 16-bit samples, by a further 256: eight samples of
            // 40000 total 320000, and 320000 >> 11 is level 156.
            const uint32_t level = total >> LevelShift;
            // Stored before the brightness test, because bright blocks are corrected too although
            // they are not measured.
            state.level_map[(y / 8) * state.map_stride + x / 4] = level;
            if (level >= bright_level)
                continue;
            pixelfix_bin& bin = state.bins[level >> 5];
            for (int k = 0; k < 8; ++k)
                bin.sum[k] += samples[k];
            ++bin.count;
        }
    }
}

template <typename T>
void apply_gains(const img::img_descriptor& image, const uint32_t* level_map, int32_t map_stride,
                 const float (*curve)[8], float max_value) noexcept
{
    for (int32_t y = 0; y + 3 < image.height; y += 4) {
        T* rows[4] = {sample_row<T>(image, y), sample_row<T>(image, y + 1), sample_row<T>(image, y + 2),
                      sample_row<T>(image, y + 3)};
        // Two bands of four rows share a map row, and two column pairs share an entry, since one
        // block was measured per cell.
        const uint32_t* levels = level_map + (y / 8) * map_stride;
        for (int32_t x = 0; x + 1 < image.width; x += 2) {
            const float* gains = curve[std::min<uint32_t>(levels[x / 4], 255)];
            for (int k = 0; k < 8; ++k) {
                T& v = rows[k / 2][x + k % 2];
                // Gains from build_pixelfix_curves are never negative, so only the top needs a
                // limit: 200 x 1.3 gives 260, stored as 255 in 8 bits. The cast drops the
                // fraction.
                v = static_cast<T>(std::min(static_cast<float>(v) * gains[k], max_value));
            }
        }
    }
}

} // namespace

void init_pixelfix_stats(pixelfix_state& state, const img::img_type& type) noexcept
{
    std::memset(state.bins, 0, sizeof(state.bins));
    // The extra entry covers a partial last cell: width 10 samples columns 0, 4 and 8, and 10 / 4
    // + 1 is 3.
    state.map_stride = type.width / 4 + 1;
    state.level_map = reinterpret_cast<uint32_t*>(&state + 1);
}

void gather_pixelfix_stats_8(const img::img_descriptor& image, pixelfix_state& state) noexcept
{
    gather_stats<uint8_t, 3>(image, state);
}

void gather_pixelfix_stats_16(const img::img_descriptor& image, pixelfix_state& state) noexcept
{
    gather_stats<uint16_t, 11>(image, state);
}

void normalize_pixelfix_stats(pixelfix_state& state) noexcept
{
    // The overall sums must be taken while the bins still hold raw sums; the next loop turns valid
    // bins into means.
    uint64_t total_count = 0;
    uint64_t totals[8] = {};
    for (const pixelfix_bin& bin : state.bins) {
        total_count += bin.count;
        for (int k = 0; k < 8; ++k)
            totals[k] += bin.sum[k];
    }
    for (int b = 0; b < 7; ++b) {
        pixelfix_bin& bin = state.bins[b];
        bin.valid = bin.count > min_bin_blocks;
        if (bin.valid)
            for (uint64_t& s : bin.sum)
                s /= bin.count;
    }
    // The two end bins always take the mean over all measured blocks, replacing their own, so
    // every gap between them has a valid neighbour on both sides. With nothing measured, 255 at
    // each position leads to gains of 1.
    for (int b : {0, 7}) {
        for (int k = 0; k < 8; ++k)
            state.bins[b].sum[k] = total_count == 0 ? 255 : totals[k] / total_count;
        state.bins[b].valid = true;
    }
}

void build_pixelfix_curves(pixelfix_state& state) noexcept
{
    float gain[8][8] = {};
    for (int b = 0; b < 8; ++b) {
        const pixelfix_bin& bin = state.bins[b];
        if (!bin.valid)
            continue;
        // Each position is raised to the brightest one: means of 100 and 80 give gains of 1 and
        // 1.25. A mean of 0 gets gain 0 instead of a division by zero.
        const uint64_t brightest = *std::max_element(std::begin(bin.sum), std::end(bin.sum));
        for (int k = 0; k < 8; ++k)
            gain[b][k] = bin.sum[k] == 0 ? 0.f : static_cast<float>(brightest) / static_cast<float>(bin.sum[k]);
    }
    // Missing bins between the measured ones; the end bins stand one step outside the range.
    for (int i = 1; i < 7; ++i) {
        if (state.bins[i].valid)
            continue;
        // Filled bins keep valid == false, so the searches find measured bins only and fall back
        // to the ends.
        int lower = 0;
        for (int b = i - 1; b >= 1; --b)
            if (state.bins[b].valid) {
                lower = b;
                break;
            }
        int upper = 7;
        for (int b = i + 1; b <= 6; ++b)
            if (state.bins[b].valid) {
                upper = b;
                break;
            }
        const int l = lower == 0 ? -1 : lower;
        const int u = upper == 7 ? 8 : upper;
        const auto d = static_cast<float>(u - l);
        // The weights reduce to (i - l) / d and (u - i) / d: for bin 2 between bins 1 and 5 they
        // are 1/4 for the upper and 3/4 for the lower.
        const float upper_weight = static_cast<float>(u - l - (u - i)) / d;
        const float lower_weight = static_cast<float>(u - l - (i - l)) / d;
        for (int k = 0; k < 8; ++k)
            gain[i][k] = gain[upper][k] * upper_weight + gain[lower][k] * lower_weight;
    }
    for (int j = 0; j < 256; ++j) {
        // A bin spans 32 levels: level 80 gives 2.5, halfway between the gains of bins 2 and 3.
        const float f = static_cast<float>(j) * 0.03125f;
        const int o = static_cast<int>(f);
        // Bin 7 has no successor and blends with itself, so levels 224 to 255 share its gains.
        const int a = std::min(o + 1, 7);
        const float t = f - static_cast<float>(o);
        for (int k = 0; k < 8; ++k)
            state.curve[j][k] = gain[a][k] * t + gain[o][k] * (1.f - t);
    }
}

void apply_pixelfix_gains_8(const img::img_descriptor& image, const uint32_t* level_map, int32_t map_stride,
                            const float (*curve)[8]) noexcept
{
    apply_gains<uint8_t>(image, level_map, map_stride, curve, 255.f);
}

void apply_pixelfix_gains_16(const img::img_descriptor& image, const uint32_t* level_map, int32_t map_stride,
                             const float (*curve)[8]) noexcept
{
    apply_gains<uint16_t>(image, level_map, map_stride, curve, 65535.f);
}

bool pixelfix_serves(const img::img_type& type) noexcept
{
    const bool mono = type.fourcc == img::make_fourcc("Y800") || type.fourcc == img::make_fourcc("Y16 ");
    // These sizes divide into whole 2 x 4 blocks, so no edge samples are left uncorrected.
    return mono && type.width > 0 && type.height > 0 && type.width % 2 == 0 && type.height % 4 == 0;
}

void apply_k418_pixelfix(img::img_descriptor image, const adjustment_params& params)
{
    const img::img_type type = img::img_type_of(image);
    if (!pixelfix_serves(type))
        return;
    const auto needed = static_cast<size_t>(pixelfix_scratch_size(type));
    uint8_t* const block = params.scratch.data;
    // An absent, short or misaligned scratch leaves the image unchanged, as an unsupported format
    // does.
    if (block == nullptr || params.scratch.size < needed ||
        reinterpret_cast<uintptr_t>(block) % alignof(pixelfix_state) != 0)
        return;
    auto& state = *new (block) pixelfix_state;
    init_pixelfix_stats(state, type);
    const bool mono8 = image.fourcc == img::make_fourcc("Y800");
    const bool mono16 = image.fourcc == img::make_fourcc("Y16 ");
    if (mono8)
        gather_pixelfix_stats_8(image, state);
    else if (mono16)
        gather_pixelfix_stats_16(image, state);
    normalize_pixelfix_stats(state);
    build_pixelfix_curves(state);
    if (mono8)
        apply_pixelfix_gains_8(image, state.level_map, state.map_stride, state.curve);
    else if (mono16)
        apply_pixelfix_gains_16(image, state.level_map, state.map_stride, state.curve);
}

} // namespace pixel_convert
