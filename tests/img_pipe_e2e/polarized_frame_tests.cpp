/*
 * Checks the polarization conversions by computing the expected image separately from a grabbed
 * test-pattern frame and comparing bytes. A frame is widened to integer samples, reduced to one
 * set of quantities per 2 x 2 cell, and laid out as a half-size image or turned into colour by the
 * pipeline's plain conversions. The same frame also goes through the pipeline's polarization path
 * in one call, and the two results must be equal. Both routes use one transform state, which needs
 * its options applied before the first conversion. The first test instead compares two grabs, with
 * the generator transform on and off.
 */
#include "grabbed_frames.h"
#include "virtual_camera/DevicePixelFormats.h"

#include <genicam_gen/pixel_format_entry.h>
#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/pfnc_fourcc_table.h>
#include <img/pixel_format_info.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/transform_pipe.h>
#include <pixel_convert/portable/polarization_conversions.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace GenTL;

namespace {

// Wide enough for the pattern's colours: its first 256 columns are black under a Bayer filter.
constexpr int32_t width = 1024;
constexpr int32_t height = 16;
// One output pixel stands for a 2 x 2 cell of sensor samples, so a 1024 x 16 frame gives a 512 x 8
// image. Both frame dimensions have to stay even.
constexpr int32_t cells_wide = width / 2;
constexpr int32_t cells_high = height / 2;
// An upper bound used only to size the stream buffers: 1024 * 16 * 16 = 262144 bytes each, so one
// set of buffers serves every format a test grabs.
constexpr size_t largest_pixel_bytes = 16;

// Reads exactly the first four characters, so the name must have at least four.
uint32_t fcc(const char* name)
{
    return img::make_fourcc(name[0], name[1], name[2], name[3]);
}

// One cell's quantities, from its four samples by the conversions' own formulas.
struct cell_values
{
    // The order matters: cells_of fills these by position. They are plain ints at either depth, so
    // the same code can later store them as 8-bit or 16-bit samples.
    int angle, degree, intensity, minimum;
};

// The samples must be a full frame in row order without padding; deep selects the 16-bit formulas
// instead of the 8-bit ones. Cells come out row by row, so cell i is pixel i of the half-size
// image.
std::vector<cell_values> cells_of(const std::vector<int>& samples, bool deep)
{
    using namespace pixel_convert::portable;
    std::vector<cell_values> cells;
    for (int32_t cy = 0; cy < cells_high; ++cy)
        for (int32_t cx = 0; cx < cells_wide; ++cx) {
            // Steps two columns and two rows per cell: cell (3, 1) starts at sample 2 * 1024 + 6 =
            // 2054, and its lower row begins 1024 samples later.
            const auto at = [&](int32_t dx, int32_t dy) { return samples[(2 * cy + dy) * width + 2 * cx + dx]; };
            const int i90 = at(0, 0), i45 = at(1, 0), i135 = at(0, 1), i0 = at(1, 1);
            // The sums and differences are taken in int, so the differences may go negative and
            // two 16-bit samples can be added without wrapping.
            const int s0 = i0 + i90, s1 = i0 - i90, s2 = i45 - i135;
            const int minimum = std::min({i90, i45, i135, i0});
            // The intensity is half of s0, rounded up: samples 100 and 51 give (151 + 1) >> 1 =
            // 76. Only the 0 and 90 degree samples enter it, while the minimum looks at all four.
            if (deep)
                cells.push_back({pol_angle16(s1, s2), pol_degree16(s0, s1, s2), (s0 + 1) >> 1, minimum});
            else
                cells.push_back({pol_angle8(s1, s2), pol_degree8(pol_magnitude8(s1, s2), s0), (s0 + 1) >> 1, minimum});
        }
    return cells;
}

std::vector<int> bytes_as_samples(const std::vector<uint8_t>& frame)
{
    // The iterator pair selects the range constructor, which widens each byte to an int from 0 to
    // 255.
    return {frame.begin(), frame.end()};
}

// Two 12-bit samples in three bytes, high bytes first and last and their low nibbles between, as 16-bit words.
std::vector<int> unpacked_12bit(const std::vector<uint8_t>& frame)
{
    std::vector<int> samples;
    // The bound drops an incomplete group at the end instead of reading past the frame.
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        // Bytes AB 21 CD give AB1 and CD2, and the last shift moves them to the top of the word as
        // AB10 and CD20. The low four bits are thus zero, and the values span the 16-bit range
        // that the deep formulas take.
        samples.push_back((frame[i] << 4 | (frame[i + 1] & 0xF)) << 4);
        samples.push_back((frame[i + 2] << 4 | frame[i + 1] >> 4) << 4);
    }
    return samples;
}

// The index counts samples, not bytes, and the value is cut to the width of Sample. Nothing checks
// the range, so the caller sizes the vector first. Copying by memcpy keeps a 16-bit write into a
// byte vector valid.
template <typename Sample>
void put(std::vector<uint8_t>& bytes, size_t index, int value)
{
    const auto sample = static_cast<Sample>(value);
    std::memcpy(bytes.data() + index * sizeof(Sample), &sample, sizeof sample);
}

// The counterpart of put, with the same sample index; the result widens to int.
template <typename Sample>
int get(const std::vector<uint8_t>& bytes, size_t index)
{
    Sample sample;
    std::memcpy(&sample, bytes.data() + index * sizeof(Sample), sizeof sample);
    return sample;
}

// Polarized test-pattern frames of the camera, and the pipeline applied to them.
class PolarizedFrames : public GrabbedFrames {
protected:
    void SetUp() override
    {
        GrabbedFrames::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(features().set("Width", std::to_string(width)), std::nullopt);
        ASSERT_EQ(features().set("Height", std::to_string(height)), std::nullopt);
        queue_buffers(3, width * height * largest_pixel_bytes);
        // Applies default options once, ahead of every conversion a test makes with this state.
        img_pipe::apply_transform_options(*state, {});
    }

    // The checks here do not stop the test, so a short or empty frame is still returned; converted
    // compares the size again before it reads.
    std::vector<uint8_t> grab_fourcc(const char* fourcc)
    {
        const uint32_t pfnc = img::fourcc_to_pfnc(fcc(fourcc));
        auto frame = grab(genicam_gen::pfnc_name(pfnc));
        EXPECT_EQ(frame.size(), static_cast<size_t>(img::img_type(fcc(fourcc), width, height).size)) << fourcc;
        EXPECT_TRUE(std::ranges::any_of(frame, [](uint8_t b) { return b != 0; })) << fourcc << " is empty";
        return frame;
    }

    // The frame converted into a half-size image of the target, over a destination filled with `fill`.
    std::vector<uint8_t> converted(std::vector<uint8_t>& frame, const char* source, const char* target,
                                   int32_t mode = 0, uint8_t fill = 0)
    {
        const img::img_type dst_type{fcc(target), cells_wide, cells_high};
        const img::img_type src_type{fcc(source), width, height};
        std::vector<uint8_t> out(static_cast<size_t>(dst_type.size), fill);
        // A frame too short for its type would be read past its end. The caller gets the untouched
        // fill instead.
        if (frame.size() < static_cast<size_t>(src_type.size))
            return out;
        img_pipe::transform_pipe_params params;
        params.copy_if_no_transform = false;
        params.polarization_mode = mode;
        img_pipe::tonemapping_result result;
        EXPECT_TRUE(img_pipe::transform_pipe(*state, img::allocate_image(dst_type, out.data()),
                                             img::allocate_image(src_type, frame.data()), params, result))
            << source << " to " << target;
        return out;
    }

    // A half-size image of the FourCC whose pixel i holds the values value_of(cell i) gives.
    template <typename Sample>
    static std::vector<uint8_t> cell_image(const char* fourcc, const std::vector<cell_values>& cells,
                                           const std::function<std::vector<int>(const cell_values&)>& value_of)
    {
        // Sized from the FourCC, so value_of must return as many values as that format has samples
        // per pixel. The index runs on across pixels: with four values, cell 2 starts at sample 8.
        std::vector<uint8_t> bytes(static_cast<size_t>(img::img_type(fcc(fourcc), cells_wide, cells_high).size));
        size_t index = 0;
        for (const auto& c : cells)
            for (const int v : value_of(c))
                put<Sample>(bytes, index++, v);
        return bytes;
    }

    // Source and target are both already half size, so no polarization step is involved. The
    // source is taken by value because the image needs writable memory and callers pass const
    // data.
    std::vector<uint8_t> converted_by_pipeline(std::vector<uint8_t> src, const char* source, const char* target,
                                               bool demosaic)
    {
        const img::img_type dst_type{fcc(target), cells_wide, cells_high};
        const img::img_type src_type{fcc(source), cells_wide, cells_high};
        std::vector<uint8_t> out(static_cast<size_t>(dst_type.size), 0);
        const auto dst = img::allocate_image(dst_type, out.data());
        const auto image = img::allocate_image(src_type, src.data());
        // The matrix call demosaics the mosaic and its outcome is not tested here; the other
        // branch reports a conversion that fails.
        if (demosaic)
            img_pipe::functions::transform_by_matrix_to_dst(*state, dst, image);
        else
            EXPECT_TRUE(img_pipe::functions::transform_image(*state, dst, image)) << source << " to " << target;
        return out;
    }

    // Grey levels as the pipeline shows them: grey pixels from a mono sensor, a demosaiced mosaic from a colour one.
    std::vector<uint8_t> grey_visualization(const std::vector<cell_values>& cells, bool colour,
                                            int (*level)(const cell_values&))
    {
        const auto grey = cell_image<uint8_t>("Y800", cells, [level](const cell_values& c) {
            return std::vector<int>{level(c)};
        });
        // The same bytes serve both cases: read as a mosaic they pass through demosaicing, read as
        // grey they are only expanded to colour.
        return colour ? converted_by_pipeline(grey, "BA81", "BGR4", true)
                      : converted_by_pipeline(grey, "Y800", "BGR4", false);
    }

    std::vector<uint8_t> hue_visualization(const std::vector<cell_values>& cells, bool full_value)
    {
        // Angle becomes hue and degree saturation; the value is either full, so dark cells keep a
        // bright colour, or the cell's intensity. The fourth byte is 0.
        const auto hsv = cell_image<uint8_t>("HSV4", cells, [full_value](const cell_values& c) {
            return std::vector<int>{c.angle, c.degree, full_value ? 255 : c.intensity, 0};
        });
        return converted_by_pipeline(hsv, "HSV4", "BGR4", false);
    }

    // The angle beside the demosaiced degree and intensity, each colour red first, then 0.
    template <typename Sample>
    std::vector<uint8_t> colour_adi(const std::vector<cell_values>& cells, const char* mosaic, const char* colour,
                                    const char* target)
    {
        // Picks one quantity by member pointer, writes it as a mosaic with one sample per cell,
        // and demosaics it. The colour format must have four samples per pixel, with red at offset
        // 2.
        const auto plane = [&](int cell_values::*member) {
            auto values = cell_image<Sample>(mosaic, cells, [member](const cell_values& c) {
                return std::vector<int>{c.*member};
            });
            return converted_by_pipeline(values, mosaic, colour, true);
        };
        const auto degree = plane(&cell_values::degree);
        const auto intensity = plane(&cell_values::intensity);
        std::vector<uint8_t> expected(static_cast<size_t>(img::img_type(fcc(target), cells_wide, cells_high).size));
        // Eight samples per pixel: angle, three of degree, three of intensity, zero. The offset 2
        // - channel reverses the colour order: for pixel 1, channel 0 copies sample 6 of the
        // degree plane to sample 9.
        for (size_t i = 0; i < cells.size(); ++i) {
            put<Sample>(expected, 8 * i, cells[i].angle);
            for (size_t channel = 0; channel < 3; ++channel) {
                put<Sample>(expected, 8 * i + 1 + channel, get<Sample>(degree, 4 * i + 2 - channel));
                put<Sample>(expected, 8 * i + 4 + channel, get<Sample>(intensity, 4 * i + 2 - channel));
            }
            put<Sample>(expected, 8 * i + 7, 0);
        }
        return expected;
    }

    // GoogleTest builds a new fixture object for each test, so no test inherits this state from
    // another.
    img_pipe::transform_state_ptr state = img_pipe::create_transform_state({1, nullptr, false});
};

int intensity_of(const cell_values& c)
{
    return c.intensity;
}
int degree_of(const cell_values& c)
{
    return c.degree;
}
int minimum_of(const cell_values& c)
{
    return c.minimum;
}
// What remains after taking away the polarized share, with the degree as a fraction of 255.
// Intensity 200 and degree 51 give 200 - 51 * 200 / 255 = 160; degree 255 gives 0. Multiplying
// before dividing keeps the fraction from truncating to 0.
int unpolarized_of(const cell_values& c)
{
    return c.intensity - c.degree * c.intensity / 255;
}

// Each grab is the first frame of its own run, so both show the pattern at the same position and
// can be compared byte for byte.
TEST_F(PolarizedFrames, PolarizedAndAdiFramesAreTheSameWithAndWithoutTheGeneratorTransform)
{
    int compared = 0;
    for (const uint32_t pfnc : VirtualCamera::device_pixel_formats) {
        if (!img::img_descriptor_for_fourcc(img::pfnc_to_fourcc(pfnc)).is_polarization)
            continue;
        const std::string name = genicam_gen::pfnc_name(pfnc);
        ASSERT_EQ(features().set("GeneratorTransformEnable", "true"), std::nullopt);
        const auto transformed = grab(name);
        ASSERT_EQ(features().set("GeneratorTransformEnable", "false"), std::nullopt);
        const auto plain = grab(name);
        EXPECT_EQ(transformed.size(), static_cast<size_t>(img::img_type(img::pfnc_to_fourcc(pfnc), width, height).size))
            << name;
        EXPECT_TRUE(transformed == plain) << name << " differs with the generator transform";
        EXPECT_TRUE(std::ranges::any_of(plain, [](uint8_t b) { return b != 0; })) << name << " is empty";
        ++compared;
    }
    // Guards against a filter that skips formats, since a loop that compares nothing would
    // otherwise pass. The number has to follow the device's list of polarized formats.
    EXPECT_EQ(compared, 12);
}

TEST_F(PolarizedFrames, MonoSensorFramesGiveTheirAdiAndVisualizations)
{
    auto frame = grab_fourcc("P180");
    const auto cells = cells_of(bytes_as_samples(frame), false);
    EXPECT_EQ(converted(frame, "P180", "ADI1"), cell_image<uint8_t>("ADI1", cells, [](const cell_values& c) {
                  return std::vector<int>{c.angle, c.degree, c.intensity, 0};
              }));
    // The last argument is the polarization mode: 0 shows intensity, 1 degree, 2 hue at full
    // value, 3 the minimum, 4 the unpolarized part and 7 hue with intensity as the value.
    EXPECT_EQ(converted(frame, "P180", "BGR4", 0), grey_visualization(cells, false, intensity_of));
    EXPECT_EQ(converted(frame, "P180", "BGR4", 1), grey_visualization(cells, false, degree_of));
    EXPECT_EQ(converted(frame, "P180", "BGR4", 2), hue_visualization(cells, true));
    EXPECT_EQ(converted(frame, "P180", "BGR4", 3), grey_visualization(cells, false, minimum_of));
    EXPECT_EQ(converted(frame, "P180", "BGR4", 4), grey_visualization(cells, false, unpolarized_of));
    EXPECT_EQ(converted(frame, "P180", "BGR4", 7), hue_visualization(cells, false));
}

TEST_F(PolarizedFrames, ColourSensorFramesGiveTheirColourAdiAndVisualizations)
{
    auto frame = grab_fourcc("P280");
    const auto cells = cells_of(bytes_as_samples(frame), false);
    // The angle stays one value per cell, but degree and intensity carry a colour mosaic over the
    // cells, so they are demosaiced before being placed beside it.
    EXPECT_EQ(converted(frame, "P280", "ADC1"), colour_adi<uint8_t>(cells, "BA81", "BGR4", "ADC1"));
    EXPECT_EQ(converted(frame, "P280", "BGR4", 0), grey_visualization(cells, true, intensity_of));
    EXPECT_EQ(converted(frame, "P280", "BGR4", 1), grey_visualization(cells, true, degree_of));
    EXPECT_EQ(converted(frame, "P280", "BGR4", 2), hue_visualization(cells, true));
    EXPECT_EQ(converted(frame, "P280", "BGR4", 3), grey_visualization(cells, true, minimum_of));
    EXPECT_EQ(converted(frame, "P280", "BGR4", 4), grey_visualization(cells, true, unpolarized_of));

    // The notice box is wider and taller than this image: its top border and left edge are red, the rest of it
    // white text on red.
    const auto notice = converted(frame, "P280", "BGR4", 7, 0x33);
    const std::array<uint8_t, 4> red{0, 0, 255, 255}, white{255, 255, 255, 255};
    // Pixels are four bytes, blue first. The destination was filled with 0x33, which is neither
    // colour, so a pixel the notice leaves unwritten fails too. At i = 2048 the pixel is 512, the
    // first of row 1, and it must be red.
    for (size_t i = 0; i < notice.size(); i += 4) {
        const std::array<uint8_t, 4> pixel{notice[i], notice[i + 1], notice[i + 2], notice[i + 3]};
        const bool border = i / 4 < static_cast<size_t>(cells_wide) || i / 4 % cells_wide == 0;
        ASSERT_TRUE(pixel == red || (!border && pixel == white)) << "pixel " << i / 4;
    }
}

TEST_F(PolarizedFrames, PackedSensorFramesConvertAsTheir16BitSamples)
{
    auto mono = grab_fourcc("P1CP");
    const auto mono_samples = unpacked_12bit(mono);
    const auto mono_cells = cells_of(mono_samples, true);
    EXPECT_EQ(converted(mono, "P1CP", "ADI2"), cell_image<uint16_t>("ADI2", mono_cells, [](const cell_values& c) {
                  return std::vector<int>{c.angle, c.degree, c.intensity, 0};
              }));
    // The unpacked samples as native 16-bit words, two bytes each, to compare with the pipeline's
    // own unpacking.
    std::vector<uint8_t> words(mono_samples.size() * 2);
    for (size_t i = 0; i < mono_samples.size(); ++i)
        put<uint16_t>(words, i, mono_samples[i]);
    const img::img_type raw{fcc("RAW2"), width, height};
    std::vector<uint8_t> raw_words(static_cast<size_t>(raw.size));
    // This target is full size, so the samples are only unpacked and not reduced to cells. It
    // checks the unpacking rule separately from the polarization formulas used above.
    ASSERT_TRUE(img_pipe::transform_pipe(*state, img::allocate_image(raw, raw_words.data()),
                                         img::allocate_image({fcc("P1CP"), width, height}, mono.data()),
                                         img_pipe::transform_options{}));
    EXPECT_EQ(raw_words, words);

    auto colour = grab_fourcc("P2CP");
    const auto colour_cells = cells_of(unpacked_12bit(colour), true);
    // The 16-bit counterpart of the colour case: the planes are demosaiced as 16-bit samples, and
    // the sample offsets in colour_adi stay the same because they do not count bytes.
    EXPECT_EQ(converted(colour, "P2CP", "ADC2"), colour_adi<uint16_t>(colour_cells, "BG16", "RGB6", "ADC2"));
}

} // namespace
