/*
 * Runs single image operations with whichever backend kernel serves the images. Most functions
 * pack their arguments into a parameter struct, look the kernel up through the state and return
 * false, with no pixel touched, when there is none. Plain conversions, demosaics and sharpening
 * may be split into stripes on the state's pool, while in-place adjustments and the polarization
 * and float conversions get the whole image in one call. Kernels that can refuse report it through
 * a flag shared by the stripes. apply_lut stands apart: it uses no backend and returns nothing.
 */
#include "img_pipe/image_functions.h"

#include "img_pipe/backend_dispatch.h"
#include "img_pipe/lut_context.h"
#include "img_pipe/profile_scope.h"
#include "img_pipe/stripe_memory.h"

#include <img/byte_table_row.h>
#include <img/fourcc.h>
#include <img/fourcc_names.h>
#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/pixelfix.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <type_traits>

namespace img_pipe::functions {
namespace {

using pixel_convert::adjustment_params;
using pixel_convert::conversion_backend_table;

// Runs a two-image implementation over the images, in stripes when the state has a pool and more than one active
// thread; otherwise once, without building a callable.
template <typename Call>
void run_two_image(const transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                   Call&& call)
{
    // The same kernel thus receives whole images here and stripes below, and has to give a correct
    // result for both.
    if (state.pool.pool == nullptr || state.pool.active_threads <= 1) {
        call(dst, src);
        return;
    }
    // The callables capture locals of the calling functions by reference, so this relies on
    // run_striped returning only after the last stripe has finished.
    parallel_vexil::func_instance<std::decay_t<Call>> caller{call};
    parallel_vexil::run_striped(state.pool, caller, dst, src);
}

// The trace name is built only for an installed profiler, so an uninstrumented call allocates nothing.
std::string trace_name(const char* prefix, const img::img_descriptor& dst, const img::img_descriptor& src)
{
    if (thread_profiler() == nullptr)
        return {};
    std::string name{prefix};
    name.append(img::img_descriptor_to_string(src)).append(" -> ").append(img::img_descriptor_to_string(dst));
    return name;
}

adjustment_params with_scratch(uint8_t* scratch, size_t scratch_size) noexcept
{
    adjustment_params p;
    p.scratch = {scratch, scratch_size};
    return p;
}

// The kernel of an adjustment for the image: the first backend's whose resolver takes the image's type, or, for
// the slots that hold a function, the first one set, for the images that function serves.
pixel_convert::adjustment_fn find_adjustment(const transform_state& state, adjustment kind,
                                             const img::img_descriptor& image) noexcept
{
    switch (kind) {
    case adjustment::brightness_contrast:
        return call_backend_resolver(&conversion_backend_table::find_brightness_contrast, state, image);
    case adjustment::saturation_hue:
        return call_backend_resolver(&conversion_backend_table::find_saturation_hue, state, image);
    case adjustment::whitebalance:
        return call_backend_resolver(&conversion_backend_table::find_whitebalance, state, image);
    case adjustment::tonemapping:
        return call_backend_resolver(&conversion_backend_table::find_tonemapping, state, image);
    case adjustment::smooth_2x2_y8:
        // The slot holds a bare function and no resolver that could judge the image, so the format
        // is tested here.
        return image.fourcc == img::make_fourcc("Y800")
                   ? find_backend_function(&conversion_backend_table::apply_2x2_smooth_y8, state)
                   : nullptr;
    case adjustment::k418_pixelfix:
        // As above, the test stands in for a resolver, so an image the function does not serve
        // finds no kernel.
        return pixel_convert::pixelfix_serves(img::img_type_of(image))
                   ? find_backend_function(&conversion_backend_table::apply_k418_pixelfix, state)
                   : nullptr;
    }
    // Reached only for a value that matches none of the cases; serves then answers false.
    return nullptr;
}

// Changes the image in place with one kernel call and no stripes. The lookup is the one serves
// uses, so a true answer from serves means that a kernel is found here for the same state and
// image.
bool apply_adjustment(adjustment kind, transform_state& state, const img::img_descriptor& image,
                      const adjustment_params& params)
{
    const auto kernel = find_adjustment(state, kind, image);
    if (kernel == nullptr)
        return false;
    kernel(image, params);
    return true;
}

// Runs a call that may fail over the images: a stripe that could not run (a demosaic refused its scratch) fails
// the function.
template <typename Call>
bool run_fallible(const transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                  Call&& call)
{
    // The flag starts true and stripes only clear it, so their order does not matter: one refusal
    // among eight stripes gives false. The other stripes still run, so dst may be partly written
    // by then. It is atomic because several threads may clear it at once.
    std::atomic<bool> ran{true};
    run_two_image(state, dst, src, [&](const img::img_descriptor& d, const img::img_descriptor& s) {
        if (!call(d, s))
            ran = false;
    });
    return ran;
}

// slot names the resolver member of the backend table, so one body serves the matrix and edge
// demosaics and sharpening. The arguments in extra are handed to the kernel unchanged after the
// images.
template <typename Resolver, typename... Extra>
bool apply_pair(Resolver conversion_backend_table::*slot, transform_state& state, const img::img_descriptor& dst,
                const img::img_descriptor& src, const Extra&... extra)
{
    // The kernel is resolved from the whole images before they are split, so all stripes run the
    // same one.
    const auto kernel = call_backend_resolver(slot, state, dst, src);
    if (kernel == nullptr)
        return false;
    // The kernel's return type decides at compile time: one that returns bool can refuse and has
    // its answers collected, any other counts as done once it has run.
    if constexpr (std::is_same_v<decltype(kernel(dst, src, extra...)), bool>) {
        return run_fallible(state, dst, src, [&](const img::img_descriptor& d, const img::img_descriptor& s) {
            return kernel(d, s, extra...);
        });
    } else {
        run_two_image(state, dst, src,
                      [&](const img::img_descriptor& d, const img::img_descriptor& s) { kernel(d, s, extra...); });
        return true;
    }
}

// Like apply_pair, but the kernel gets the whole images even when the state has a pool, and
// nothing it might return is looked at.
template <typename Resolver, typename... Extra>
bool apply_pair_whole(Resolver conversion_backend_table::*slot, transform_state& state,
                      const img::img_descriptor& dst, const img::img_descriptor& src, const Extra&... extra)
{
    const auto kernel = call_backend_resolver(slot, state, dst, src);
    if (kernel == nullptr)
        return false;
    kernel(dst, src, extra...);
    return true;
}

} // namespace

// Lets a caller learn whether an adjustment is available before it writes anything, since the
// lookup touches no pixels.
bool serves(const transform_state& state, adjustment kind, const img::img_descriptor& image) noexcept
{
    return find_adjustment(state, kind, image) != nullptr;
}

bool transform_image(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src)
{
    profile_scope scope{trace_name("transform_image ", dst, src)};
    const auto conversion = find_conversion(state, dst, src);
    if (conversion == nullptr)
        return false;
    run_two_image(state, dst, src, conversion);
    return true;
}

bool transform_image(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                     const transform_params& params)
{
    profile_scope scope{trace_name("transform_image+params ", dst, src)};
    const auto conversion = find_param_conversion(state, dst, src);
    if (conversion == nullptr)
        return false;
    // run_two_image hands over only the two images, so the lambda adds the parameters; the stripes
    // share them and only read them.
    run_two_image(state, dst, src,
                  [&](const img::img_descriptor& d, const img::img_descriptor& s) { conversion(d, s, params); });
    return true;
}

bool transform_by_matrix_to_dst(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src, const transform_params& params)
{
    profile_scope scope{"img_pipe::functions::transform_by_matrix_to_dst"};
    // I420 is set apart because its kernels need a buffer for chroma sums, one for each stripe.
    // Other destinations take the general path.
    if (dst.fourcc != img::make_fourcc("I420"))
        return apply_pair(&conversion_backend_table::find_by_matrix, state, dst, src, params);
    const auto kernel = call_backend_resolver(&conversion_backend_table::find_by_matrix, state, dst, src);
    if (kernel == nullptr)
        return false;
    // The chroma sums of every stripe are taken before any stripe writes: a refusal leaves the whole destination.
    parallel_vexil::stripe_memory<uint16_t> sums{state.pool, dst, src, pixel_convert::i420_chroma_sum_count(dst.width)};
    if (sums.refused())
        return false;
    return run_fallible(state, dst, src, [&](const img::img_descriptor& d, const img::img_descriptor& s) {
        // Each stripe fills in its own copy of the parameters. With a shared one, stripes on
        // different threads would overwrite each other's chroma_sums pointer and add into the same
        // buffer.
        auto stripe_params = params;
        stripe_params.chroma_sums = sums.next();
        return kernel(d, s, stripe_params);
    });
}

// The plain form: default parameters, so no adjustment is requested from the caller's side.
bool transform_by_matrix_to_dst(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& src)
{
    return transform_by_matrix_to_dst(state, dst, src, transform_params{});
}

bool transform_by_edge_to_dst(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src,
                              const transform_params& params)
{
    profile_scope scope{"img_pipe::functions::transform_by_edge_to_dst"};
    return apply_pair(&conversion_backend_table::find_by_edge, state, dst, src, params);
}

// The values are passed on without a test for neutral ones: sharpness 0 with denoise 0 still runs
// the kernel and writes dst. Callers that want to save the pass have to decide that beforehand.
bool transform_sharpness_denoise(transform_state& state, const img::img_descriptor& dst,
                                 const img::img_descriptor& src, int32_t sharpness, int32_t denoise)
{
    profile_scope scope{"img_pipe::functions::transform_sharpness_denoise"};
    adjustment_params p;
    p.sharpness = sharpness;
    p.denoise = denoise;
    return apply_pair(&conversion_backend_table::find_sharpness_denoise, state, dst, src, p);
}

// Both values go to one kernel, so they are applied in a single pass over the image. The fields
// that belong to other adjustments keep their defaults.
bool apply_brightness_contrast_params(transform_state& state, const img::img_descriptor& image, float brightness,
                                      float contrast)
{
    profile_scope scope{"img_pipe::functions::apply_brightness_contrast_params"};
    adjustment_params p;
    p.brightness = brightness;
    p.contrast = contrast;
    return apply_adjustment(adjustment::brightness_contrast, state, image, p);
}

bool apply_saturation_hue_params(transform_state& state, const img::img_descriptor& image, float saturation, float hue)
{
    profile_scope scope{"img_pipe::functions::apply_saturation_hue_params"};
    adjustment_params p;
    p.saturation = saturation;
    p.hue = hue;
    return apply_adjustment(adjustment::saturation_hue, state, image, p);
}

// The enable flag is handed to the kernel and not tested here, so a disabled balance still needs a
// kernel and returns false without one.
bool apply_whitebalance(transform_state& state, const img::img_descriptor& image, const whitebalance_params& params)
{
    profile_scope scope{"img_pipe::functions::apply_whitebalance"};
    adjustment_params p;
    p.wb_enable = params.enable;
    for (int i = 0; i < 4; ++i)
        p.wb_gains[i] = params.gains[i];
    return apply_adjustment(adjustment::whitebalance, state, image, p);
}

// The factors are passed by address and the curve is the one kept in the state's lookup-table
// context, which is created if it does not exist yet. The scratch memory belongs to the caller and
// must stay valid during the call.
bool apply_tonemapping(transform_state& state, const img::img_descriptor& image,
                       const pixel_convert::tonemapping_factors& factors, uint8_t* scratch, size_t scratch_size)
{
    profile_scope scope{"img_pipe::functions::apply_tonemapping"};
    auto p = with_scratch(scratch, scratch_size);
    p.tonemap_factors = &factors;
    p.curve = &get_or_create_lut_context(state).tonemap.curve;
    return apply_adjustment(adjustment::tonemapping, state, image, p);
}

bool apply_2x2_smooth_y8(transform_state& state, const img::img_descriptor& image)
{
    profile_scope scope{"img_pipe::functions::apply_2x2_smooth_y8"};
    return apply_adjustment(adjustment::smooth_2x2_y8, state, image, adjustment_params{});
}

bool apply_k418_pixelfix(transform_state& state, const img::img_descriptor& image, uint8_t* scratch,
                         size_t scratch_size)
{
    profile_scope scope{"img_pipe::functions::apply_k418_pixelfix"};
    return apply_adjustment(adjustment::k418_pixelfix, state, image, with_scratch(scratch, scratch_size));
}

namespace {

// Only the first plane is mapped, so the other planes of a YU8p image keep their values.
void map_rows(const img::img_descriptor& image, const uint8_t (&table)[256])
{
    auto* row = image.planes[0].data;
    // A negative width is raised to 0 before the cast, since -1 would become a huge count. The row
    // is both source and destination, so the mapping happens in place.
    for (int32_t y = 0; y < image.height; ++y, row += image.planes[0].pitch)
        img::byte_table_row(row, row, static_cast<size_t>(std::max(image.width, 0)), table);
}

void map_rows(const img::img_descriptor& image, const uint16_t (&table)[65536])
{
    auto* row = image.planes[0].data;
    for (int32_t y = 0; y < image.height; ++y, row += image.planes[0].pitch) {
        // The pitch counts bytes, so the row advances as a byte pointer and is viewed as 16-bit
        // samples only inside the row. The table has an entry for each of the 65536 sample values,
        // so the index needs no range check.
        auto* samples = reinterpret_cast<uint16_t*>(row);
        for (int32_t x = 0; x < image.width; ++x)
            samples[x] = table[samples[x]];
    }
}

} // namespace

void apply_lut(transform_state& /*state*/, const img::img_descriptor& image, const gamma_table_pair* tables)
{
    profile_scope scope{"img_pipe::functions::apply_lut"};
    // Without tables or pixels the image stays as it is.
    if (tables == nullptr || image.planes[0].data == nullptr)
        return;
    // The sample width picks the table: 8-bit formats use 256 entries, 16-bit ones 65536. An image
    // in another format is left unchanged.
    const auto f = image.fourcc;
    if (f == img::make_fourcc("Y800") || f == img::make_fourcc("YU8p"))
        map_rows(image, tables->table8);
    else if (f == img::make_fourcc("Y16 ") || f == img::make_fourcc("YUGp"))
        map_rows(image, tables->table16);
}

// The mode travels in the parameter struct and does not influence which kernel is found; that
// depends on the two images alone.
bool transform_pol_fmt_to_visualization(transform_state& state, const img::img_descriptor& dst,
                                        const img::img_descriptor& src, int32_t mode)
{
    profile_scope scope{"img_pipe::functions::transform_pol_fmt_to_visualization"};
    transform_params p;
    p.polarization_mode = mode;
    return apply_pair_whole(&conversion_backend_table::find_pol_fmt_to_visualization, state, dst, src, p);
}

bool transform_pol_accu_adi_rgb(transform_state& state, const img::img_descriptor& dst,
                                const img::img_descriptor& adi_plane, const img::img_descriptor& colour_a,
                                const img::img_descriptor& colour_b)
{
    profile_scope scope{"img_pipe::functions::transform_pol_accu_adi_rgb"};
    // The kernel is chosen by dst alone, so the caller has to supply three source images that suit
    // it.
    const auto kernel = call_backend_resolver(&conversion_backend_table::find_pol_accu_adi_rgb, state, dst);
    if (kernel == nullptr)
        return false;
    kernel(dst, adi_plane, colour_a, colour_b);
    return true;
}

bool transform_pwl_fccfloat_to_fcc8(transform_state& state, const img::img_descriptor& dst,
                                    const img::img_descriptor& src, const float& gain_db)
{
    profile_scope scope{"img_pipe::functions::transform_pwl_fccfloat_to_fcc8"};
    transform_params p;
    // The gain is copied into the parameters, so the kernel reads this call's own value and not
    // the caller's variable.
    p.gain_db = gain_db;
    return apply_pair_whole(&conversion_backend_table::find_pwl_fccfloat_to_fcc8, state, dst, src, p);
}

} // namespace img_pipe::functions
