// Every conversion of the portable tables on a 1920 x 1080 frame on one thread, beside OpenCV's cvtColor and
// libyuv where they convert the same pair, and a memcpy of the destination's bytes, all in one run; then the
// pipeline's striped conversions on 1, 2, 4 and 8 threads of a work pool. The NEON rows follow the portable ones;
// off aarch64 they run on emulated intrinsics, so their times say nothing about NEON hardware.
#include <img_pipe/backend_dispatch.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/profile_scope.h>
#include <img_pipe/transform_pipe.h>
#include <img_pipe/work_pool.h>
#include <img_pipe/transform_state.h>
#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/neon/neon_demosaic.h>
#include <pixel_convert/neon/neon_adjustments.h>
#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/pixelfix.h>
#include <pixel_convert/portable/portable_registry.h>
#include <pixel_convert/sharpness_denoise.h>
#include <pixel_convert/tonemap.h>
#include <pixel_convert/transform_params.h>
#include <pixel_convert/whitebalance_tables.h>

#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/pixel_format_info.h>

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Both must stay even. The "I420" reference hands OpenCV height * 3 / 2 = 1620 rows, the
// polarization cases halve both sides to 960 x 540, and the mosaic of smooth_scene repeats every
// two rows and columns. The benchmarks of one run can be compared because they share this size.
constexpr int32_t width = 1920;
constexpr int32_t height = 1080;

// Turns a fourcc into the text used in benchmark names. The code "Y16 " comes out as "Y16", so a
// name that ends in a format has no trailing space.
std::string name_of(uint32_t fourcc)
{
    // The four bytes are taken in memory order, and the length is given because no terminator
    // follows them.
    std::string name(reinterpret_cast<const char*>(&fourcc), 4);
    // The empty() test comes first because back() on an empty string is undefined; a code made of
    // four spaces would get there.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// The destination comes first, as in "BGR3<-RGGB". The two OpenCV demosaic benchmarks and the
// "UYVY" pipeline benchmark spell the same form out by hand, so a change here must be repeated
// there.
std::string pair_name(uint32_t dst, uint32_t src)
{
    return name_of(dst) + "<-" + name_of(src);
}

// A tightly packed frame of the format, its bytes a ramp so that no kernel sees a constant image.
struct frame
{
    // Owns the pixels that the descriptor below points into. A copied frame would carry a
    // descriptor still aimed at the first frame's buffer, so helpers take frames by reference.
    std::vector<uint8_t> bytes;
    img::img_descriptor image;

    explicit frame(uint32_t fourcc)
    {
        const img::img_type type(fourcc, width, height);
        bytes.resize(static_cast<size_t>(type.size));
        // i * 7 alone repeats every 256 bytes, and with rows of 1920 bytes every second row would
        // be equal, since 3840 * 7 = 26880 is a multiple of 256. The slow term i / 4099 breaks
        // that: byte 4099 becomes 28693 + 1, which is 22 modulo 256.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 4099);
        image = img::allocate_image(type, bytes.data());
    }
    // Plane 0 only, as is pitch() below, which counts bytes. Code for a format with several planes
    // has to read image.planes itself, as the libyuv "I420" reference does.
    uint8_t* data() { return image.planes[0].data; }
    int32_t pitch() const { return image.planes[0].pitch; }
};

// Throughput in destination bytes; bench.sh divides each time by the Memcpy row of the destination format.
void count_output_bytes(benchmark::State& state, const frame& out)
{
    // Must run after the timed loop, when state.iterations() holds the final count. The size is
    // that of the output, so a "BGR3" destination counts 1920 * 1080 * 3 = 6220800 bytes per
    // iteration whatever the source format was.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.bytes.size()));
}

// Times one kernel called directly on two descriptors, with no pipeline around it. The NEON table
// rows and the unpack kernels run through this function too, so their times compare directly with
// the portable ones.
void bm_portable(benchmark::State& state, pixel_convert::conversion_fn fn, uint32_t dst, uint32_t src)
{
    // Both frames are allocated and filled before the loop, which keeps that cost out of the time
    // and has the pages already written when the kernel first uses them.
    frame out(dst);
    frame in(src);
    for (auto _ : state) {
        fn(out.image, in.image);
        // Makes the compiler assume that memory is read here, so it can't treat the pixels written
        // by one iteration as dead because the next one overwrites them.
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

void bm_memcpy(benchmark::State& state, uint32_t dst)
{
    frame out(dst);
    // The source has the size of the destination, not of some source format, because this row is
    // the cost of merely writing the output. Filling it touches its pages before timing starts.
    std::vector<uint8_t> in(out.bytes.size(), 0x5A);
    for (auto _ : state) {
        std::memcpy(out.bytes.data(), in.data(), in.size());
        // The compiler knows what memcpy does and sees the same copy in each iteration; the
        // barrier stops it from merging or dropping the repeats.
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

using reference_fn = std::function<void(frame& out, frame& in)>;

// The reference gets whole frames instead of descriptors, since the libraries want raw pointers,
// pitches or a cv::Mat. The std::function adds one indirect call per frame, which is tiny beside
// two million pixels.
void bm_reference(benchmark::State& state, const reference_fn& convert, uint32_t dst, uint32_t src)
{
    frame out(dst);
    frame in(src);
    for (auto _ : state) {
        convert(out, in);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

// Wraps the frame's first plane without copying, so writes to the Mat land in the frame and the
// frame must outlive it. The type has to match the bytes per pixel of the format: a "BGR3" frame
// needs CV_8UC3.
cv::Mat mat_of(frame& f, int type)
{
    return cv::Mat(height, width, type, f.data(), static_cast<size_t>(f.pitch()));
}

// Captures by value because the returned function runs long after these parameters are gone.
// dst_type must be the type cvtColor produces for this code: on a match it writes into the frame's
// memory, otherwise it would allocate a new image and leave the frame untouched.
reference_fn opencv(int code, int dst_type, int src_type)
{
    return [=](frame& out, frame& in) {
        cv::Mat dst = mat_of(out, dst_type);
        cv::cvtColor(mat_of(in, src_type), dst, code);
    };
}

struct reference_pair
{
    // Becomes the first part of the benchmark name. The two format strings after it must have four
    // characters, since register_benchmarks reads indices 0 to 3 to build the codes.
    const char* library;
    const char* dst;
    const char* src;
    reference_fn convert;
};

// The same pairs in the other libraries. libyuv's "RGB24" is blue first in memory and its "ARGB" is
// blue, green, red, alpha: the layouts of "BGR3" and "BGR4". Its AR64 scales by 257 where "RGB6" shifts by 8.
std::vector<reference_pair> reference_pairs()
{
    // libyuv takes the source before the destination, the reverse of the (out, in) order of these
    // functions. Its strides count elements, so the 16-bit AR64 calls halve the byte pitch: a
    // tight row of 1920 pixels with four 16-bit channels is 15360 bytes, a stride of 7680.
    return {
        {"OpenCV", "Y800", "BGR3", opencv(cv::COLOR_BGR2GRAY, CV_8UC1, CV_8UC3)},
        {"OpenCV", "Y800", "BGR4", opencv(cv::COLOR_BGRA2GRAY, CV_8UC1, CV_8UC4)},
        {"OpenCV", "BGR4", "BGR3", opencv(cv::COLOR_BGR2BGRA, CV_8UC4, CV_8UC3)},
        {"OpenCV", "BGR3", "BGR4", opencv(cv::COLOR_BGRA2BGR, CV_8UC3, CV_8UC4)},
        {"libyuv", "Y800", "BGR3",
         [](frame& out, frame& in) {
             libyuv::RGB24ToJ400(in.data(), in.pitch(), out.data(), out.pitch(), width, height);
         }},
        {"libyuv", "Y800", "BGR4",
         [](frame& out, frame& in) {
             libyuv::ARGBToJ400(in.data(), in.pitch(), out.data(), out.pitch(), width, height);
         }},
        {"libyuv", "BGR4", "BGR3",
         [](frame& out, frame& in) {
             libyuv::RGB24ToARGB(in.data(), in.pitch(), out.data(), out.pitch(), width, height);
         }},
        {"libyuv", "BGR3", "BGR4",
         [](frame& out, frame& in) {
             libyuv::ARGBToRGB24(in.data(), in.pitch(), out.data(), out.pitch(), width, height);
         }},
        {"libyuv", "YUY2", "BGR4",
         [](frame& out, frame& in) {
             libyuv::ARGBToYUY2(in.data(), in.pitch(), out.data(), out.pitch(), width, height);
         }},
        {"libyuv", "UYVY", "BGR4",
         [](frame& out, frame& in) {
             libyuv::ARGBToUYVY(in.data(), in.pitch(), out.data(), out.pitch(), width, height);
         }},
        {"libyuv", "BGR4", "RGB6",
         [](frame& out, frame& in) {
             libyuv::AR64ToARGB(reinterpret_cast<const uint16_t*>(in.data()), in.pitch() / 2, out.data(),
                                out.pitch(), width, height);
         }},
        {"libyuv", "RGB6", "BGR4",
         [](frame& out, frame& in) {
             libyuv::ARGBToAR64(in.data(), in.pitch(), reinterpret_cast<uint16_t*>(out.data()), out.pitch() / 2,
                                width, height);
         }},
    };
}

// Striped scaling: the same frame through the image functions of a state whose pool has 8 workers.
using striped_call = void (*)(img_pipe::transform_state& state, const img::img_descriptor& dst,
                              const img::img_descriptor& src);

img_pipe::parallel_vexil::worker_thread_pool* striped_pool()
{
    // Created on the first call and then shared by each striped state for the rest of the process,
    // so no benchmark pays for starting workers. That first call comes from the probe in
    // register_striped_benchmarks, while benchmarks are being registered.
    static auto* pool = img_pipe::parallel_vexil::create_work_pool({"bench", 8, 0, 0, false});
    return pool;
}

img_pipe::transform_state_ptr striped_state(uint32_t threads)
{
    // The state is always created for 8 threads on the same pool, and the options applied next
    // carry the count under test. The rows for 1, 2, 4 and 8 threads thus differ in that one value
    // and not in their pool.
    auto state = img_pipe::create_transform_state({8, striped_pool(), false});
    img_pipe::apply_transform_options(*state, {0, threads});
    return state;
}

void bm_striped(benchmark::State& state, striped_call call, uint32_t dst, uint32_t src)
{
    frame out(dst);
    frame in(src);
    // range(0) is the value given to Arg at registration. The state is built outside the loop, so
    // the time covers the striped call and not its setup.
    auto pipeline = striped_state(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        call(*pipeline, out.image, in.image);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

void striped_conversion(img_pipe::transform_state& state, const img::img_descriptor& dst,
                        const img::img_descriptor& src)
{
    // Picks the kernel itself from the formats of dst and src, so one function serves each plain
    // conversion pair. Its result is not looked at here, which is why registration first asks
    // whether a kernel exists.
    img_pipe::functions::transform_image(state, dst, src);
}

void striped_edge_demosaic(img_pipe::transform_state& state, const img::img_descriptor& dst,
                           const img::img_descriptor& src)
{
    // Default parameters are built for each call, so the demosaic runs without any setting chosen
    // by this benchmark.
    img_pipe::functions::transform_by_edge_to_dst(state, dst, src, img_filter::transform::transform_params{});
}

struct striped_pair
{
    const char* name;
    const char* dst;
    const char* src;
    // Decides both what is timed and which lookup register_striped_benchmarks uses to test that
    // the pair is served.
    striped_call call;
};

// Registered only where the portable backend has the kernel.
void register_striped_benchmarks()
{
    const striped_pair pairs[] = {
        {"EdgeDemosaic", "BGR3", "BA81", striped_edge_demosaic},
        {"Conversion", "Y800", "BGR3", striped_conversion},
        {"Conversion", "BA81", "BGR3", striped_conversion},
        {"Conversion", "YUY2", "BGR3", striped_conversion},
    };
    // Used for lookups alone; the timed states are built later, one in each run of bm_striped.
    const auto probe = striped_state(1);
    for (const auto& pair : pairs) {
        const uint32_t dst = img::make_fourcc(pair.dst[0], pair.dst[1], pair.dst[2], pair.dst[3]);
        const uint32_t src = img::make_fourcc(pair.src[0], pair.src[1], pair.src[2], pair.src[3]);
        // The descriptors carry format and size but no pixels, which is enough to look a kernel
        // up. They must not be passed to one.
        const img::img_descriptor dst_image =
            img::allocate_image(img::img_type(dst, width, height), nullptr);
        const img::img_descriptor src_image =
            img::allocate_image(img::img_type(src, width, height), nullptr);
        // The by-edge demosaic lives in a different table from the plain conversions, so it needs
        // its own resolver. A new striped_call falls into the second branch and is tested as a
        // plain conversion; if its kernel comes from another table, it needs a branch of its own.
        const bool served =
            pair.call == striped_edge_demosaic
                ? img_pipe::call_backend_resolver(&pixel_convert::conversion_backend_table::find_by_edge, *probe,
                                                  dst_image, src_image) != nullptr
                : img_pipe::find_conversion(*probe, dst_image, src_image) != nullptr;
        if (!served)
            continue;
        // Wall time is needed because the stripes run on pool workers: the CPU time of the calling
        // thread alone would leave out their share and make more threads look better than they
        // are.
        benchmark::RegisterBenchmark(("Striped/" + std::string(pair.name) + "/" + pair_name(dst, src)).c_str(),
                                     bm_striped, pair.call, dst, src)
            ->Arg(1)
            ->Arg(2)
            ->Arg(4)
            ->Arg(8)
            ->ArgName("threads")
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

// Unpacking and mono to colour: the unpack resolvers on one source of each packing, and OpenCV's expansion
// of grey to colour beside the mono-to-colour rows of the tables.
const char* const unpacked_sources[] = {"RG10", "RGAP", "RGAp", "RG12", "RGDP", "RGCP", "RGCp"};
// With the seven sources above this gives at most 14 rows per backend, as register_unpacking tries
// each source with each target.
const char* const unpacked_targets[] = {"RG16", "RGGB"};

std::vector<reference_pair> mono_to_colour_reference_pairs()
{
    return {
        {"OpenCV", "BGR3", "Y800", opencv(cv::COLOR_GRAY2BGR, CV_8UC3, CV_8UC1)},
        {"OpenCV", "BGR4", "Y800", opencv(cv::COLOR_GRAY2BGRA, CV_8UC4, CV_8UC1)},
    };
}

// Asks the backend's resolver for each pair instead of walking table rows, since these kernels are
// found by type. Called once per backend with its name as prefix, it yields names such as
// "Portable/RG16<-RG10".
void register_unpacking(const std::string& name, const pixel_convert::conversion_backend_table& backend,
                        std::set<uint32_t>& destinations)
{
    for (const char* target : unpacked_targets) {
        const uint32_t dst = img::make_fourcc(target[0], target[1], target[2], target[3]);
        for (const char* source : unpacked_sources) {
            const uint32_t src = img::make_fourcc(source[0], source[1], source[2], source[3]);
            const auto fn = pixel_convert::find_backend_conversion(backend, img::img_type(dst, width, height),
                                                                   img::img_type(src, width, height));
            if (fn == nullptr)
                continue;
            benchmark::RegisterBenchmark((name + "/" + pair_name(dst, src)).c_str(), bm_portable, fn, dst, src)
                ->Unit(benchmark::kMicrosecond);
            // Reached only for a registered pair, so a Memcpy row is not added for the sake of a
            // skipped one. The set absorbs repeats from other sources and from the second backend.
            destinations.insert(dst);
        }
    }
}

// ---- Demosaicing: the by-edge and by-matrix tables beside OpenCV's bilinear and edge-aware demosaic ----
// The mosaic is an "RGGB" sampling of a smooth scene; each benchmark also reports the mean absolute difference
// of its colour output from the scene (and, for ours, from OpenCV's), over all but two pixels at each border.
// OpenCV names a Bayer pattern by its second row and column: its "BayerBG" is "RGGB".

struct smooth_scene
{
    // Holds the true colours, blue first; the mosaic below keeps one of the three channels at each
    // pixel. Demosaicing the mosaic and comparing with this image gives the error.
    cv::Mat bgr = cv::Mat(height, width, CV_8UC3);
    cv::Mat rggb = cv::Mat(height, width, CV_8UC1);

    smooth_scene()
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Each channel stays between 28 and 228, so nothing clips in the cast to 8 bits.
                // The waves are long: before truncation, a step to the next pixel along a row or
                // column changes a channel by at most about 1.4 levels (100 / 71), so
                // interpolation can come close to the truth.
                const cv::Vec3b p(static_cast<uint8_t>(128 + 100 * std::sin(x / 97.0)),
                                  static_cast<uint8_t>(128 + 100 * std::sin(y / 71.0 + x / 150.0)),
                                  static_cast<uint8_t>(128 + 100 * std::cos((x + y) / 120.0)));
                bgr.at<cv::Vec3b>(y, x) = p;
                // Index into the blue, green, red triple. Pixel (0,0) takes 2, red; the next in
                // that row takes 1, green; the row below starts with 1, green, followed by 0,
                // blue. That is "RGGB", and it must agree with the fourcc and the OpenCV codes
                // used below.
                const int channel = (y & 1) == 0 ? ((x & 1) == 0 ? 2 : 1) : ((x & 1) == 0 ? 1 : 0);
                rggb.at<uint8_t>(y, x) = p[channel];
            }
        }
    }
};

const smooth_scene& scene()
{
    // Built once on first use and then shared read-only, so our kernels and OpenCV's see the same
    // mosaic and are scored against the same colours.
    static const smooth_scene s;
    return s;
}

double mean_abs_difference(const cv::Mat& a, const cv::Mat& b)
{
    // Kernels differ in how they fill in neighbours beyond the edge, so the comparison covers the
    // inner 1916 x 1076 pixels. Both images must have the full frame size, or the rectangle would
    // not fit.
    const cv::Rect inner(2, 2, width - 4, height - 4);
    cv::Mat difference;
    // absdiff gives the true distance in 8 bits, where a plain subtraction would clip negative
    // differences to 0. The two inner Mats are views, so no pixels are copied.
    cv::absdiff(cv::Mat(a, inner), cv::Mat(b, inner), difference);
    const cv::Scalar per_channel = cv::mean(difference);
    // Averages the three channels with equal weight: channel means of 1, 2 and 3 give 2. The
    // images must have three channels; with one, the other terms are 0 and the result would be a
    // third of the real mean.
    return (per_channel[0] + per_channel[1] + per_channel[2]) / 3.0;
}

cv::Mat opencv_demosaic(int code)
{
    // Left empty on purpose: cvtColor allocates it with the size and type that the code calls for.
    // This runs after the timed loop, so the allocation does not count.
    cv::Mat out;
    cv::cvtColor(scene().rggb, out, code);
    return out;
}

void bm_demosaic(benchmark::State& state, pixel_convert::demosaic_fn fn, uint32_t dst)
{
    frame out(dst);
    // The kernel gets its own copy, so the shared scene stays as it is. A clone is continuous,
    // with rows 1920 bytes apart, which suits a descriptor built from the type and pointer without
    // a pitch.
    cv::Mat in = scene().rggb.clone();
    const auto src = img::allocate_image(img::img_type{img::make_fourcc("RGGB"), in.cols, in.rows}, in.data);
    const pixel_convert::transform_params params;
    for (auto _ : state) {
        fn(out.image, src, params);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
    // The scene and OpenCV's results are 8-bit, three channels, blue first, so only "BGR3" output
    // can be compared byte by byte. Other destinations report time alone.
    if (dst == img::make_fourcc("BGR3")) {
        const cv::Mat result = mat_of(out, CV_8UC3);
        state.counters["mad_scene"] = mean_abs_difference(result, scene().bgr);
        state.counters["mad_cv_bilinear"] = mean_abs_difference(result, opencv_demosaic(cv::COLOR_BayerBG2BGR));
        state.counters["mad_cv_ea"] = mean_abs_difference(result, opencv_demosaic(cv::COLOR_BayerBG2BGR_EA));
    }
}

void bm_opencv_demosaic(benchmark::State& state, int code)
{
    frame out(img::make_fourcc("BGR3"));
    // Size and type match what both codes produce, so cvtColor writes into the frame on each
    // iteration instead of allocating.
    cv::Mat dst = mat_of(out, CV_8UC3);
    for (auto _ : state) {
        cv::cvtColor(scene().rggb, dst, code);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
    state.counters["mad_scene"] = mean_abs_difference(dst, scene().bgr);
}

// 16-bit sources have no reference: the kernel on a ramp, for the time only.
void bm_demosaic16(benchmark::State& state, pixel_convert::demosaic_fn fn, uint32_t dst, uint32_t src)
{
    frame out(dst);
    frame in(src);
    const pixel_convert::transform_params params;
    for (auto _ : state) {
        fn(out.image, in.image, params);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

// Both backends' tables; the NEON rows beside the portable ones (emulated off aarch64).
void register_demosaic_benchmarks()
{
    const uint32_t rggb = img::make_fourcc("RGGB"), rg16 = img::make_fourcc("RG16");
    const auto add = [&](const std::string& backend, const char* kind, pixel_convert::param_conversion_table table) {
        for (const auto& row : table) {
            // Skips rows without a kernel and rows for other source formats, since the scene is
            // sampled as "RGGB" and the 16-bit runs are limited to its counterpart "RG16".
            if (row.fn == nullptr || (row.src != rggb && row.src != rg16))
                continue;
            const std::string name = backend + "/" + kind + "/" + pair_name(row.dst, row.src);
            // bm_demosaic always feeds the "RGGB" scene and so needs no source code; the 16-bit
            // kernels get a ramp frame, which has to be built from row.src.
            if (row.src == rggb)
                benchmark::RegisterBenchmark(name.c_str(), bm_demosaic, row.fn, row.dst)
                    ->Unit(benchmark::kMicrosecond);
            else
                benchmark::RegisterBenchmark(name.c_str(), bm_demosaic16, row.fn, row.dst, row.src)
                    ->Unit(benchmark::kMicrosecond);
        }
    };
    add("Portable", "by_edge", pixel_convert::portable::portable_by_edge_table());
    // By-matrix kernels are spread over several tables, each behind a getter, while the by-edge
    // kernels of a backend come as one table. The names carry the kind, so the same pair in both
    // stays apart.
    for (auto getter : pixel_convert::portable::portable_by_matrix_getters)
        add("Portable", "by_matrix", getter());
    add("Neon", "by_edge", pixel_convert::neon::neon_edge_demosaic_table());
    for (auto getter : pixel_convert::neon::neon_by_matrix_getters)
        add("Neon", "by_matrix", getter());
    benchmark::RegisterBenchmark("OpenCV/bilinear/BGR3<-RGGB", bm_opencv_demosaic, cv::COLOR_BayerBG2BGR)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("OpenCV/edge_aware/BGR3<-RGGB", bm_opencv_demosaic, cv::COLOR_BayerBG2BGR_EA)
        ->Unit(benchmark::kMicrosecond);
}

// Conversions from YUV. libyuv has no packed 4:2:2 to 24-bit colour, so its rows for those write "BGR4".
std::vector<reference_pair> yuv_source_reference_pairs()
{
    return {
        {"OpenCV", "BGR3", "YUY2", opencv(cv::COLOR_YUV2BGR_YUY2, CV_8UC3, CV_8UC2)},
        {"OpenCV", "BGR3", "UYVY", opencv(cv::COLOR_YUV2BGR_UYVY, CV_8UC3, CV_8UC2)},
        {"OpenCV", "BGR3", "I420",
         [](frame& out, frame& in) {
             // OpenCV wants "I420" as one single-channel image of 1620 rows, with both chroma
             // planes straight after the luma. This relies on the frame's planes lying back to
             // back without padding: 1920 * 1620 = 3110400 bytes.
             cv::Mat dst = mat_of(out, CV_8UC3);
             cv::cvtColor(cv::Mat(height * 3 / 2, width, CV_8UC1, in.data()), dst, cv::COLOR_YUV2BGR_I420);
         }},
        {"libyuv", "BGR4", "YUY2",
         [](frame& out, frame& in) {
             libyuv::YUY2ToARGB(in.data(), in.pitch(), out.data(), out.pitch(), width, height);
         }},
        {"libyuv", "BGR4", "UYVY",
         [](frame& out, frame& in) {
             libyuv::UYVYToARGB(in.data(), in.pitch(), out.data(), out.pitch(), width, height);
         }},
        {"libyuv", "BGR3", "I420",
         [](frame& out, frame& in) {
             // libyuv takes each plane with its own pitch, so this call makes no assumption about
             // how the planes follow each other.
             const auto& planes = in.image.planes;
             libyuv::I420ToRGB24(planes[0].data, planes[0].pitch, planes[1].data, planes[1].pitch, planes[2].data,
                                 planes[2].pitch, out.data(), out.pitch(), width, height);
         }},
    };
}

// "UYVY" has no transform of its own: its conversion is reached through the pipeline's image function.
void bm_transform_image(benchmark::State& state, uint32_t dst, uint32_t src)
{
    frame out(dst);
    frame in(src);
    // One thread and no pool keep the work on the calling thread, comparable with the
    // single-kernel rows. The time includes what the image function does around the kernel.
    auto transform = img_pipe::create_transform_state({.thread_count = 1, .pool = nullptr});
    img_pipe::apply_transform_options(*transform, {}); // the backends the pipeline's first call would choose
    for (auto _ : state) {
        img_pipe::functions::transform_image(*transform, out.image, in.image);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

// Registers the usable rows of each table under the backend's name and collects their
// destinations. Several sources may share one destination; the set keeps one entry, so "BGR3" ends
// up with a single Memcpy row.
void register_table_rows(const std::string& backend, std::span<const pixel_convert::table_getter> getters,
                         std::set<uint32_t>& destinations)
{
    for (auto getter : getters) {
        if (getter == nullptr)
            continue; // a table still to come
        for (const auto& row : getter()) {
            if (!pixel_convert::conversion_entry_matches(row, row.dst, img::img_type(row.src, width, height)))
                continue; // a kernel still to come, or a row that does not take this size
            benchmark::RegisterBenchmark((backend + "/" + pair_name(row.dst, row.src)).c_str(), bm_portable, row.fn,
                                         row.dst, row.src)
                ->Unit(benchmark::kMicrosecond);
            destinations.insert(row.dst);
        }
    }
}

// Adjustment kernels on one frame: sharpness with denoise, the pixel fix, and tone mapping with fixed factors.
void bm_sharpness_denoise(benchmark::State& state, pixel_convert::adjustment_pair_fn kernel, uint32_t fourcc)
{
    frame out(fourcc);
    frame in(fourcc);
    // Both settings are nonzero so that sharpening and denoising are both asked for. Source and
    // destination are separate frames, so each iteration starts from the same input.
    pixel_convert::adjustment_params p;
    p.sharpness = 5;
    p.denoise = 12;
    for (auto _ : state) {
        kernel(out.image, in.image, p);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

void bm_pixelfix(benchmark::State& state, uint32_t fourcc)
{
    frame image(fourcc);
    // Rounds the byte count up to whole 64-bit words, which also aligns the buffer to 8 bytes. A
    // need of 1001 bytes gives 125 + 1 = 126 words, or 1008 bytes; a need of 0 still gives one
    // word, so the pointer is valid.
    std::vector<uint64_t> scratch(static_cast<size_t>(pixel_convert::pixelfix_scratch_size(img::img_type_of(image.image))) / 8 + 1);
    pixel_convert::adjustment_params p;
    p.scratch = {reinterpret_cast<uint8_t*>(scratch.data()), scratch.size() * 8};
    for (auto _ : state) {
        // Works in place: from the second iteration on, the input is the output of the one before.
        pixel_convert::apply_k418_pixelfix(image.image, p);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, image);
}

using tonemap_kernel = void (*)(img::img_descriptor, const pixel_convert::tonemapping_factors&,
                                pixel_convert::tonemap_curve&, uint8_t*, size_t) noexcept;

void bm_tonemap(benchmark::State& state, tonemap_kernel kernel, uint32_t fourcc)
{
    frame image(fourcc);
    // Handed to the kernel by non-const reference and kept across iterations, so anything the
    // kernel stores in it carries over. The factors stay the same throughout, as does the line
    // buffer, sized with the same rounding up to 64-bit words as the pixel fix scratch.
    auto curve = std::make_unique<pixel_convert::tonemap_curve>();
    const pixel_convert::tonemapping_factors factors{0.f, 0.5f, 0.4f, 0.8f, 1.2f, -0.05f};
    std::vector<uint64_t> scratch(static_cast<size_t>(pixel_convert::tonemap_line_buffer_size(image.image)) / 8 + 1);
    for (auto _ : state) {
        kernel(image.image, factors, *curve, reinterpret_cast<uint8_t*>(scratch.data()), scratch.size() * 8);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, image);
}

void register_adjustments()
{
    // The space in "Y16 " is part of the code. Without it, name[3] would read the string's
    // terminator and yield a different fourcc.
    for (const char* name : {"Y800", "Y16 "}) {
        const uint32_t fourcc = img::make_fourcc(name[0], name[1], name[2], name[3]);
        const auto kernel = fourcc == img::make_fourcc("Y800") ? pixel_convert::sharpness_denoise_8
                                                               : pixel_convert::sharpness_denoise_16;
        benchmark::RegisterBenchmark(("Adjust/sharpness_denoise/" + name_of(fourcc)).c_str(), bm_sharpness_denoise,
                                     kernel, fourcc)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Adjust/pixelfix/" + name_of(fourcc)).c_str(), bm_pixelfix, fourcc)
            ->Unit(benchmark::kMicrosecond);
    }
    // Ties each kernel to the format it is run on; bm_tonemap passes both on without checking that
    // they belong together, so a new row must pair them correctly.
    const std::pair<const char*, tonemap_kernel> tonemaps[] = {{"Y800", pixel_convert::tonemap_mono8},
                                                               {"Y16 ", pixel_convert::tonemap_mono16},
                                                               {"RGGB", pixel_convert::tonemap_bayer8},
                                                               {"RG16", pixel_convert::tonemap_bayer16}};
    for (const auto& [name, kernel] : tonemaps) {
        const uint32_t fourcc = img::make_fourcc(name[0], name[1], name[2], name[3]);
        benchmark::RegisterBenchmark(("Adjust/tonemap/" + name_of(fourcc)).c_str(), bm_tonemap, kernel, fourcc)
            ->Unit(benchmark::kMicrosecond);
    }
}

// ---- White-balanced raw to 8 bits: the NEON one-pass kernels beside the portable conversion followed by the
// portable white balance, which is what the pipeline runs when no backend offers the pass ----
const char* const balanced_sources[] = {"RG16", "RG10", "RGAP", "RGAp", "RG12", "RGDP", "RGCP", "RGCp"};

// Both white-balance benchmarks take their gains from here, so the one-pass and two-pass rows
// apply the same factors. Indices 1 and 3 stay at 1.
pixel_convert::transform_params balance_gains()
{
    pixel_convert::transform_params params;
    params.wb_enable = true;
    const float gains[4] = {1.8f, 1.f, 1.4f, 1.f};
    std::copy(std::begin(gains), std::end(gains), params.wb_gains);
    return params;
}

void bm_neon_balanced(benchmark::State& state, pixel_convert::param_conversion_fn fn, uint32_t src)
{
    frame out(img::make_fourcc("RGGB"));
    frame in(src);
    const auto params = balance_gains();
    for (auto _ : state) {
        fn(out.image, in.image, params);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

void bm_portable_then_balance(benchmark::State& state, pixel_convert::conversion_fn convert,
                              pixel_convert::adjustment_fn balance, uint32_t src)
{
    frame out(img::make_fourcc("RGGB"));
    frame in(src);
    pixel_convert::adjustment_params params;
    params.wb_enable = true;
    const auto gains = balance_gains();
    // The two steps use different parameter types, so the gains are copied over from the transform
    // parameters to match the one-pass run.
    std::copy(std::begin(gains.wb_gains), std::end(gains.wb_gains), params.wb_gains);
    for (auto _ : state) {
        // The conversion has to come first in each iteration: it rewrites the output from the
        // untouched source, so the in-place balance always starts from unbalanced pixels and the
        // gains do not pile up.
        convert(out.image, in.image);
        balance(out.image, params);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

void register_raw_whitebalance()
{
    const auto neon = pixel_convert::neon::get_neon_backend_table();
    const auto portable = pixel_convert::portable::get_portable_backend_table();
    const img::img_type dst(img::make_fourcc("RGGB"), width, height);
    for (const char* source : balanced_sources) {
        const img::img_type src(img::make_fourcc(source[0], source[1], source[2], source[3]), width, height);
        const std::string name = "/balanced/" + pair_name(dst.fourcc, src.fourcc);
        // The two backends are registered independently, so a source can have a "Neon" row, a
        // "Portable" row, both or neither.
        if (const auto fn = pixel_convert::find_backend_param_conversion(neon, dst, src))
            benchmark::RegisterBenchmark(("Neon" + name).c_str(), bm_neon_balanced, fn, src.fourcc)
                ->Unit(benchmark::kMicrosecond);
        const auto convert = pixel_convert::find_backend_conversion(portable, dst, src);
        // The finder itself may be absent from the table, so it is tested before the call; its
        // answer may be null too, which the condition below covers. The portable row needs both
        // steps.
        const auto balance = portable.find_whitebalance != nullptr ? portable.find_whitebalance(dst) : nullptr;
        if (convert != nullptr && balance != nullptr)
            benchmark::RegisterBenchmark(("Portable" + name).c_str(), bm_portable_then_balance, convert, balance,
                                         src.fourcc)
                ->Unit(benchmark::kMicrosecond);
    }
}

// ---- NEON adjustment kernels on one frame, named like the portable ones above with the prefix Neon.

// In place on a frame that is refilled by the kernel itself; the settings keep it from saturating at once.
void bm_adjust_in_place(benchmark::State& state, pixel_convert::adjustment_fn kernel, uint32_t fourcc)
{
    frame image(fourcc);
    pixel_convert::adjustment_params p;
    // One parameter set serves kernels for white balance, brightness, saturation and smoothing.
    // The values are close to neutral because the changes compound in place: under a gain of 1.02,
    // a value of 100 goes to 102 and then to about 104.
    p.wb_enable = true;
    p.wb_gains[0] = 1.02f, p.wb_gains[2] = 0.98f;
    p.brightness = 0.01f, p.contrast = -0.02f, p.saturation = 0.99f, p.hue = 0.01f;
    for (auto _ : state) {
        kernel(image.image, p);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, image);
}

void register_neon_adjustments()
{
    using namespace pixel_convert::neon;
    // These reuse the benchmark functions of the portable kernels, so settings, frames and scratch
    // sizes are equal and the rows differ in the kernel alone.
    const std::pair<const char*, pixel_convert::adjustment_pair_fn> pairs[] = {{"Y800", neon_sharpness_denoise_8},
                                                                              {"Y16 ", neon_sharpness_denoise_16}};
    for (const auto& [name, kernel] : pairs) {
        const uint32_t fourcc = img::make_fourcc(name[0], name[1], name[2], name[3]);
        benchmark::RegisterBenchmark(("Neon/sharpness_denoise/" + name_of(fourcc)).c_str(), bm_sharpness_denoise,
                                     kernel, fourcc)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Neon/tonemap/RG16", bm_tonemap, neon_tonemap_bayer16, img::make_fourcc("RG16"))
        ->Unit(benchmark::kMicrosecond);
    const std::pair<const char*, pixel_convert::adjustment_fn> in_place[] = {
        {"whitebalance/RGGB", neon_whitebalance_bayer8},
        {"whitebalance/RG16", neon_whitebalance_bayer16},
        {"brightness_contrast/Y800", neon_brightness_contrast_8},
        {"brightness_contrast/Y16 ", neon_brightness_contrast_16},
        {"saturation_hue/YU8p", neon_saturation_hue_8},
        {"smooth_2x2/Y800", neon_smooth_2x2_y8}};
    for (const auto& [name, kernel] : in_place) {
        const std::string label(name);
        // The text after the slash doubles as the format: "saturation_hue/YU8p" gives "YU8p". It
        // must keep four characters, hence the space at the end of "brightness_contrast/Y16 ",
        // which also stays in the benchmark's name.
        const std::string format = label.substr(label.find('/') + 1);
        benchmark::RegisterBenchmark(("Neon/" + label).c_str(), bm_adjust_in_place, kernel,
                                     img::make_fourcc(format[0], format[1], format[2], format[3]))
            ->Unit(benchmark::kMicrosecond);
    }
}

// ---- Polarization: half-size products, the colour ADI layout and the visualizations through the pipeline ----

void bm_polarization(benchmark::State& state, uint32_t dst, uint32_t src, int32_t mode)
{
    frame in(src);
    // The frame type is fixed at full size, so the half-size output gets its own buffer and
    // descriptor. For "BGR4" that is 960 * 540 * 4 = 2073600 bytes, and throughput counts these
    // and not the larger input.
    const img::img_type out_type(dst, width / 2, height / 2);
    std::vector<uint8_t> out(static_cast<size_t>(out_type.size));
    const auto out_image = img::allocate_image(out_type, out.data());
    auto transform = img_pipe::create_transform_state({1, nullptr, false});
    img_pipe::transform_pipe_params params;
    params.polarization_mode = mode;
    img_pipe::tonemapping_result result;
    for (auto _ : state) {
        // Runs the whole pipeline entry on one thread, so the time includes choosing the route as
        // well as the pixels. The result object is required by the call but not read.
        img_pipe::transform_pipe(*transform, out_image, in.image, params, result);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}

void register_polarization_benchmarks()
{
    struct polarization_case
    {
        const char* dst;
        const char* src;
        int32_t mode;
    };
    // The same pair appears with several modes, so the mode is part of the name:
    // "Polarization/BGR4<-P180/mode:2". Without it those rows could not be told apart.
    constexpr polarization_case cases[] = {
        {"ADI1", "P180", 0}, {"PPM1", "P180", 0}, {"ADI2", "P116", 0}, {"ADI2", "P1CP", 0},
        {"ADC1", "P280", 0}, {"ADC2", "P2CP", 0}, {"BGR4", "P180", 0}, {"BGR4", "P180", 2},
        {"BGR4", "P180", 4}, {"BGR4", "P280", 0}, {"BGR4", "P280", 4}};
    for (const auto& c : cases) {
        const uint32_t dst = img::make_fourcc(c.dst[0], c.dst[1], c.dst[2], c.dst[3]);
        const uint32_t src = img::make_fourcc(c.src[0], c.src[1], c.src[2], c.src[3]);
        const std::string name = "Polarization/" + pair_name(dst, src) + "/mode:" + std::to_string(c.mode);
        benchmark::RegisterBenchmark(name.c_str(), bm_polarization, dst, src, c.mode)
            ->Unit(benchmark::kMicrosecond);
    }
}

// ---- PWL decompanding with parameters: to float Bayer with white-balance gains, to 8 bits through the tables ----
void bm_pwl_with_params(benchmark::State& state, pixel_convert::param_conversion_fn fn, uint32_t dst, uint32_t src)
{
    frame out(dst);
    frame in(src);
    auto tables = std::make_unique<pixel_convert::whitebalance_tables>();
    // The same simple table for each of the four positions: a code is shifted down by 4 bits, so
    // 100 gives 6 and 4095 gives 255.
    for (int k = 0; k < 4; ++k)
        for (int code = 0; code < pixel_convert::pwl_code_count; ++code)
            tables->wb_lut[k][code] = static_cast<uint8_t>(code >> 4);
    pixel_convert::transform_params p;
    p.wb_enable = true;
    p.wb_gains[0] = 1.5f;
    p.wb_gains[2] = 2.f;
    // A plain pointer to the tables above, which must live until the loop ends. Gains and tables
    // are both set because this function serves the float and the 8-bit destination.
    p.wb_tables = tables.get();
    for (auto _ : state) {
        fn(out.image, in.image, p);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

// Tries three sources with two destinations, up to six rows. The "params" part of the name
// separates these kernels from plain table conversions of the same pair.
void register_pwl_with_params(std::set<uint32_t>& destinations)
{
    for (const char* src_name : {"PWL1", "PWL2", "PWL3"}) {
        const uint32_t src = img::make_fourcc(src_name[0], src_name[1], src_name[2], src_name[3]);
        for (const uint32_t dst : {img::make_fourcc("RGf0"), img::make_fourcc("RGGB")}) {
            const img::img_type dst_type(dst, width, height);
            const img::img_type src_type(src, width, height);
            const auto fn = pixel_convert::find_backend_param_conversion(
                pixel_convert::portable::get_portable_backend_table(), dst_type, src_type);
            if (fn == nullptr)
                continue;
            benchmark::RegisterBenchmark(("Portable/params/" + pair_name(dst, src)).c_str(), bm_pwl_with_params, fn,
                                         dst, src)
                ->Unit(benchmark::kMicrosecond);
            destinations.insert(dst);
        }
    }
}

bool register_benchmarks()
{
    // Keeps OpenCV on the calling thread; with its own threads its rows would not compare with our
    // single-threaded kernels.
    cv::setNumThreads(1);
    std::set<uint32_t> destinations;
    register_table_rows("Portable", pixel_convert::portable::portable_table_getters, destinations);
    register_unpacking("Portable", pixel_convert::portable::get_portable_backend_table(), destinations);
    auto references = reference_pairs();
    for (auto& pair : mono_to_colour_reference_pairs())
        references.push_back(std::move(pair));
    for (auto& reference : yuv_source_reference_pairs())
        references.push_back(std::move(reference));
    for (const auto& reference : references) {
        const uint32_t dst = img::make_fourcc(reference.dst[0], reference.dst[1], reference.dst[2], reference.dst[3]);
        const uint32_t src = img::make_fourcc(reference.src[0], reference.src[1], reference.src[2], reference.src[3]);
        // The conversion function is copied into the benchmark, so the local list of references
        // may go away when registration ends.
        benchmark::RegisterBenchmark((std::string(reference.library) + "/" + pair_name(dst, src)).c_str(),
                                     bm_reference, reference.convert, dst, src)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Pipeline/BGR3<-UYVY", bm_transform_image, img::make_fourcc("BGR3"),
                                 img::make_fourcc("UYVY"))
        ->Unit(benchmark::kMicrosecond);
    register_table_rows("Neon", pixel_convert::neon::neon_table_getters, destinations);
    register_unpacking("Neon", pixel_convert::neon::get_neon_backend_table(), destinations);
    register_raw_whitebalance();
    register_adjustments();
    register_neon_adjustments();
    register_pwl_with_params(destinations);
    // Has to follow the calls that fill the set, or a destination would lack the Memcpy row that
    // its times are divided by. The groups registered after it do not add to the set.
    for (uint32_t dst : destinations)
        benchmark::RegisterBenchmark(("Memcpy/" + name_of(dst)).c_str(), bm_memcpy, dst)->Unit(benchmark::kMicrosecond);
    register_striped_benchmarks();
    register_demosaic_benchmarks();
    register_polarization_benchmarks();
    return true;
}

// Initializing this constant registers the benchmarks before main starts. Whatever registration
// calls therefore runs during static initialization and must not depend on globals of other source
// files that are set up at run time.
[[maybe_unused]] const bool registered = register_benchmarks();

} // namespace

// ---- Bayer transforms: whole kernels of the transform table through the pipeline's entry, one thread. ----
namespace {

// Where a call's time goes: a few more calls under the pipeline's scope profiler, each step's microseconds per
// call as a counter (the demosaic, sharpness with the chroma copy, the gamma table, the conversions).
void count_pipeline_steps(benchmark::State& state, const std::function<void()>& call)
{
    // Called after the timed loop, so profiling costs do not enter the reported time. If no
    // profiler can be created, the benchmark keeps its times and just lacks the step counters.
    img_pipe::scope_profiler* profiler = img_pipe::create_scope_profiler();
    if (profiler == nullptr)
        return;
    img_pipe::scope_profiler* previous = img_pipe::set_thread_profiler(profiler);
    constexpr int calls = 10;
    for (int i = 0; i < calls; ++i)
        call();
    // Put back before the profiler is read and destroyed, so this thread is not left pointing at a
    // destroyed one and an earlier profiler resumes.
    img_pipe::set_thread_profiler(previous);
    const struct
    {
        std::string_view scope;
        const char* counter;
    } steps[] = {{"img_pipe::functions::transform_by_edge_to_dst", "edge_us"},
                 {"img_pipe::functions::transform_by_matrix_to_dst", "matrix_us"},
                 {"img_pipe::functions::transform_sharpness_denoise", "sharpness_us"},
                 {"img_pipe::functions::apply_lut", "gamma_us"},
                 {"transform_image", "convert_us"}};
    for (const auto& root : img_pipe::collect_profile_report(profiler))
        for (const auto& record : root)
            for (const auto& step : steps)
                if (std::string_view(record.name).substr(0, step.scope.size()) == step.scope)
                    state.counters[step.counter] += static_cast<double>(record.total_us) / calls;
    img_pipe::destroy_scope_profiler(profiler);
}

void bm_bayer_transform(benchmark::State& state, uint32_t dst, uint32_t src, img_pipe::transform_pipe_params params)
{
    frame out(dst);
    frame in(src);
    // With one thread and no pool the work stays on the calling thread, the one on which
    // count_pipeline_steps sets its profiler.
    auto transform = img_pipe::create_transform_state({.thread_count = 1, .pool = nullptr});
    img_pipe::tonemapping_result result;
    // The timed loop and the profiled calls share this one function, so the step counters describe
    // the same work as the total.
    const auto call = [&] { img_pipe::transform_pipe(*transform, out.image, in.image, params, result); };
    for (auto _ : state) {
        call();
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
    count_pipeline_steps(state, call);
}

bool register_bayer_transform_benchmarks()
{
    // The starting point is the defaults. The other two are copies that change the hue, or the
    // gamma and sharpness, and those changes are what leads the pipeline to a different route.
    img_pipe::transform_pipe_params edge;
    auto matrix = edge;
    matrix.hue = 0.1f;
    auto planar = edge;
    planar.gamma = 0.8f;
    planar.sharpness = 4;
    const struct
    {
        // A label for the name and nothing more; the formats and params decide what runs. The
        // "RGB6" row labelled "matrix", for instance, passes the default parameters.
        const char* route;
        const char* dst;
        const char* src;
        img_pipe::transform_pipe_params params;
    } cases[] = {{"edge", "BGR4", "RGGB", edge},     {"matrix", "BGR4", "RGGB", matrix},
                 {"planar", "BGR4", "RGGB", planar}, {"edge", "BGR4", "BG12", edge},
                 {"matrix", "RGB6", "BG12", edge},   {"planar", "RGB6", "BG12", planar},
                 {"edge", "Y800", "RGGB", edge}};
    for (const auto& c : cases) {
        const uint32_t dst = img::make_fourcc(c.dst[0], c.dst[1], c.dst[2], c.dst[3]);
        const uint32_t src = img::make_fourcc(c.src[0], c.src[1], c.src[2], c.src[3]);
        benchmark::RegisterBenchmark(("BayerTransform/" + pair_name(dst, src) + "/" + c.route).c_str(),
                                     bm_bayer_transform, dst, src, c.params)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}

// Initialized after the constant above it in this file, so OpenCV's thread count is already set
// and these benchmarks are listed after the others.
[[maybe_unused]] const bool bayer_transforms_registered = register_bayer_transform_benchmarks();

} // namespace
