#pragma once

#include "pixel_convert/transform_params.h"

#include <img/img_descriptor.h>
#include <img/img_type.h>

#include <cstdint>

// Correction of a 2 x 4 periodic gain pattern of mono sensors, measured on the frame itself: each of the eight
// positions of a block is raised to the level of the brightest one, by gains chosen per brightness level.
namespace pixel_convert {

struct pixelfix_bin
{
    uint64_t sum[8]; // per position; after normalisation the mean
    uint32_t count;  // blocks gathered
    bool valid;
};

struct pixelfix_state
{
    pixelfix_bin bins[8];
    float curve[256][8]; // gain per brightness level and position
    int32_t map_stride;  // cells per cell row
    uint32_t* level_map; // one level per cell of 8 rows by 4 columns, right after the record
};

// The images the pixel fix corrects: "Y800" and "Y16 " of even width and a height that is a multiple of 4.
bool pixelfix_serves(const img::img_type& type) noexcept;

// In place on the images it serves, others left unchanged; the working state lives in params.scratch, and a
// missing or too small scratch leaves the image unchanged.
void apply_k418_pixelfix(img::img_descriptor image, const adjustment_params& params);

void init_pixelfix_stats(pixelfix_state& state, const img::img_type& type) noexcept;
void gather_pixelfix_stats_8(const img::img_descriptor& image, pixelfix_state& state) noexcept;
void gather_pixelfix_stats_16(const img::img_descriptor& image, pixelfix_state& state) noexcept;
void normalize_pixelfix_stats(pixelfix_state& state) noexcept;
void build_pixelfix_curves(pixelfix_state& state) noexcept;
void apply_pixelfix_gains_8(const img::img_descriptor& image, const uint32_t* level_map, int32_t map_stride,
                            const float (*curve)[8]) noexcept;
void apply_pixelfix_gains_16(const img::img_descriptor& image, const uint32_t* level_map, int32_t map_stride,
                             const float (*curve)[8]) noexcept;

} // namespace pixel_convert
