#include "laid_image.h"
#include "pair_size.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/transform_pipe.h>
#include <img_pipe/transform_table.h>

#include "RowLevels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The portable backend's rows are built for several x86 levels: every pair of the transform table and every
// in-place format gives the baseline's bytes at each level the processor has, on the routes the adjustments choose.
namespace {

using namespace img_pipe;

struct parameter_set
{
    const char* name;
    std::function<void(transform_pipe_params&)> set;
};

// Neutral: the edge demosaic and the plain conversions; then the matrix demosaic with each of its float steps,
// the planar route's luma and chroma filters of 8 and 16 bits, and the steps on the mosaic.
const parameter_set parameter_sets[] = {
    {"neutral", [](transform_pipe_params&) {}},
    {"matrix_demosaic", [](transform_pipe_params& p) { p.force_matrix_demosaic = true; }},
    {"colour",
     [](transform_pipe_params& p) {
         p.hue = 0.3f;
         p.saturation = 1.4f;
         p.use_color_matrix = true;
         p.brightness = 20;
         p.contrast = 15;
     }},
    {"gamma_sharpness_denoise",
     [](transform_pipe_params& p) {
         p.gamma = 1.5f;
         p.sharpness = 3;
         p.denoise = 4;
     }},
    {"mosaic_steps",
     [](transform_pipe_params& p) {
         p.wb_enable = true;
         p.wb_gains[0] = 1.5f;
         p.wb_gains[2] = 0.8f;
         p.tonemapping.enable = true;
         p.tonemapping.auto_factors = false;
         p.bayer_inplace_filter = true;
     }},
};

// Whole vector steps with a tail after them; a short row; a row narrower than a demosaic block.
constexpr size2 large{1028, 8};
constexpr size2 sizes[] = {large, {76, 4}, {12, 4}};

constexpr row_layout tight{"tight", 0, false};

std::string name_of(uint32_t fourcc)
{
    return names_of({fourcc}).front();
}

using outcome = std::pair<bool, std::vector<uint8_t>>; // the answer and the rows written

class RowLevelsOfTransforms : public ::testing::TestWithParam<parameter_set>
{
protected:
    transform_pipe_params params() const
    {
        transform_pipe_params p;
        p.options = {cpu_portable, 1};
        p.copy_if_no_transform = false;
        GetParam().set(p);
        return p;
    }
};

TEST_P(RowLevelsOfTransforms, EveryPairGivesTheBaselineBytesAtEveryLevel)
{
    const auto p = params();
    for (const auto& row : transform_table())
        for (const uint32_t src : row.src_fourccs)
            for (const uint32_t dst : row.dst_fourccs) {
                if (src == 0 || dst == 0)
                    continue;
                for (const size2 size : sizes) {
                    const size2 dst_size = destination_size(src, dst, size);
                    const auto convert = [&] {
                        laid_image from(src, size.width, size.height, tight);
                        laid_image to(dst, dst_size.width, dst_size.height, tight);
                        from.fill_pattern(src ^ dst);
                        to.fill(0xEE);
                        auto state = create_transform_state({1, nullptr, false});
                        tonemapping_result result;
                        const bool answer = transform_pipe(*state, to.desc, from.desc, p, result);
                        return outcome{answer, to.rows()};
                    };
                    const std::string what = name_of(src) + " to " + name_of(dst) + " " +
                                             std::to_string(size.width) + "x" + std::to_string(size.height);
                    EXPECT_THAT(row_levels_unlike_baseline(convert), testing::IsEmpty()) << what;
                    // A sweep of refusals would pass whatever the rows did.
                    if (size.width == large.width) {
                        EXPECT_TRUE(convert().first) << what;
                    }
                }
            }
}

TEST_P(RowLevelsOfTransforms, EveryInPlaceFormatGivesTheBaselineBytesAtEveryLevel)
{
    const auto p = params();
    for (const uint32_t fourcc : inplace_formats())
        for (const size2 size : sizes) {
            const auto process = [&] {
                laid_image image(fourcc, size.width, size.height, tight);
                image.fill_pattern(fourcc);
                auto state = create_transform_state({1, nullptr, false});
                tonemapping_result result;
                const bool answer = transform_pipe(*state, image.desc, p, result);
                return outcome{answer, image.rows()};
            };
            EXPECT_THAT(row_levels_unlike_baseline(process), testing::IsEmpty())
                << "in place " << name_of(fourcc) << " " << size.width << "x" << size.height;
        }
}

INSTANTIATE_TEST_SUITE_P(ParameterSets, RowLevelsOfTransforms, ::testing::ValuesIn(parameter_sets),
                         [](const ::testing::TestParamInfo<parameter_set>& info) { return info.param.name; });

} // namespace
