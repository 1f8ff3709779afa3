#pragma once
#include "virtual_camera/DeviceProperties.h"
#include "virtual_camera/SensorEffects.h"
#include "virtual_camera/StreamRuntimeState.h"
#include "virtual_camera/vignette/vignette_gain_map.h"

#include <img/img_descriptor.h>
#include <img_pipe/transform_pipe.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace VirtualCamera {

namespace transform {

// Per-device working state of the transform path; lives from the first transformed frame to the acquisition stop.
struct context
{
    // Effected BGR24 rows on their way into a buffer of another format, one band at a time; empty until needed.
    std::vector<uint8_t> band_storage;
    img_pipe::transform_state_ptr conversion_state;
    // The flat-field context of the vignetting, with the parameters it was built from; none until first needed.
    img_filter::filter::ffc::vignette_parameters vignette_parameters;
    img_filter::filter::ffc::ffc_context_ptr vignette;
    // The tone table of black level, gamma and gain, with the parameters it was built from; none until needed.
    effects::tone_parameters tone;
    std::optional<effects::channel_lut> tone_lut;
    std::vector<uint8_t> scratch_row; // a row between the fetch and the correction
};

std::shared_ptr<context> make_context();

} // namespace transform

// The transform path has something to do besides converting the format.
bool transform_needed(const device_properties& properties) noexcept;

// Shifts by the offsets and converts src into dst's format. The pixels of dst that src does not cover get the
// format's black, the line padding zeros, and all of dst zeros for a pair without conversion.
void convert_to_stream_format(img_pipe::transform_state& state, img::img_descriptor src, img::img_descriptor dst,
                              int32_t offset_x, int32_t offset_y);

// Plain path: src is already in dst's format; shifted by the offsets and copied. The pixels it does not cover get
// the format's black, the line padding zeros.
void copy_plain_image(const device_properties& properties, img::img_descriptor src, img::img_descriptor dst) noexcept;

// What the frame-information overlay prints.
struct frame_stamp
{
    uint64_t frame_id = 0;
    uint64_t timestamp_ns = 0;
    bool complete = true;
};

// Transform path for a BGR24 src: effects when asked for, offsets, conversion into dst's format, under the device's
// transform mutex, then the frame-information overlay when the properties ask for it. The pixels of dst that get
// none of src's get the format's black, the line padding zeros. With effects the frame goes through in bands of rows: each band is effected, converted and
// overlaid while it is in cache, with the bytes a whole-frame pass in that order would give.
void transform_image(stream_runtime_state& runtime, const device_properties& properties,
                     const img::img_descriptor& src, const img::img_descriptor& dst, const frame_stamp& stamp = {});

} // namespace VirtualCamera
