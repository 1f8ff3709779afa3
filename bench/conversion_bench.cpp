// Every conversion of the portable tables on a 1920 x 1080 frame on one thread, beside OpenCV's cvtColor and
// libyuv where they convert the same pair, and a memcpy of the destination's bytes, all in one run.
#include "support/MemcpyLimit.h"

#include <pixel_convert/adjustment_scratch.h>
#include <pixel_convert/pixelfix.h>
#include <pixel_convert/portable/portable_registry.h>
#include <pixel_convert/sharpness_denoise.h>
#include <pixel_convert/tonemap.h>

#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/pixel_format_info.h>

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t width = 1920;
constexpr int32_t height = 1080;

std::string name_of(uint32_t fourcc)
{
    std::string name(reinterpret_cast<const char*>(&fourcc), 4);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

std::string pair_name(uint32_t dst, uint32_t src)
{
    return name_of(dst) + "<-" + name_of(src);
}

// A tightly packed frame of the format, its bytes a ramp so that no kernel sees a constant image.
struct frame
{
    std::vector<uint8_t> bytes;
    img::img_descriptor image;

    explicit frame(uint32_t fourcc)
    {
        const img::img_type type(fourcc, width, height);
        bytes.resize(static_cast<size_t>(type.size));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 4099);
        image = img::allocate_image(type, bytes.data());
    }
    uint8_t* data() { return image.planes[0].data; }
    int32_t pitch() const { return image.planes[0].pitch; }
};

// The memcpy of the destination's bytes, for the ratio; bench.sh divides the time by it.
void add_memcpy_counter(benchmark::State& state, const frame& out)
{
    state.counters["memcpy_us"] = qrv_bench::memcpy_ns(out.bytes.size()) / 1000.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.bytes.size()));
}

void bm_portable(benchmark::State& state, pixel_convert::conversion_fn fn, uint32_t dst, uint32_t src)
{
    frame out(dst);
    frame in(src);
    for (auto _ : state) {
        fn(out.image, in.image);
        benchmark::ClobberMemory();
    }
    add_memcpy_counter(state, out);
}

void bm_memcpy(benchmark::State& state, uint32_t dst)
{
    frame out(dst);
    std::vector<uint8_t> in(out.bytes.size(), 0x5A);
    for (auto _ : state) {
        std::memcpy(out.bytes.data(), in.data(), in.size());
        benchmark::ClobberMemory();
    }
    add_memcpy_counter(state, out);
}

using reference_fn = std::function<void(frame& out, frame& in)>;

void bm_reference(benchmark::State& state, const reference_fn& convert, uint32_t dst, uint32_t src)
{
    frame out(dst);
    frame in(src);
    for (auto _ : state) {
        convert(out, in);
        benchmark::ClobberMemory();
    }
    add_memcpy_counter(state, out);
}

cv::Mat mat_of(frame& f, int type)
{
    return cv::Mat(height, width, type, f.data(), static_cast<size_t>(f.pitch()));
}

reference_fn opencv(int code, int dst_type, int src_type)
{
    return [=](frame& out, frame& in) {
        cv::Mat dst = mat_of(out, dst_type);
        cv::cvtColor(mat_of(in, src_type), dst, code);
    };
}

struct reference_pair
{
    const char* library;
    const char* dst;
    const char* src;
    reference_fn convert;
};

// The same pairs in the other libraries. libyuv's "RGB24" is blue first in memory and its "ARGB" is
// blue, green, red, alpha: the layouts of "BGR3" and "BGR4". Its AR64 scales by 257 where "RGB6" shifts by 8.
std::vector<reference_pair> reference_pairs()
{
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

// Unpacking and mono to colour: the unpack resolvers on one source of each packing, and OpenCV's expansion
// of grey to colour beside the mono-to-colour rows of the tables.
const char* const unpacked_sources[] = {"RG10", "RGAP", "RGAp", "RG12", "RGDP", "RGCP", "RGCp"};
const char* const unpacked_targets[] = {"RG16", "RGGB"};

std::vector<reference_pair> mono_to_colour_reference_pairs()
{
    return {
        {"OpenCV", "BGR3", "Y800", opencv(cv::COLOR_GRAY2BGR, CV_8UC3, CV_8UC1)},
        {"OpenCV", "BGR4", "Y800", opencv(cv::COLOR_GRAY2BGRA, CV_8UC4, CV_8UC1)},
    };
}

void register_unpacking(std::set<uint32_t>& destinations)
{
    const auto backend = pixel_convert::portable::get_portable_backend_table();
    for (const char* target : unpacked_targets) {
        const uint32_t dst = img::make_fourcc(target[0], target[1], target[2], target[3]);
        for (const char* source : unpacked_sources) {
            const uint32_t src = img::make_fourcc(source[0], source[1], source[2], source[3]);
            const auto fn = pixel_convert::find_backend_conversion(backend, img::img_type(dst, width, height),
                                                                   img::img_type(src, width, height));
            if (fn == nullptr)
                continue;
            benchmark::RegisterBenchmark(("Portable/" + pair_name(dst, src)).c_str(), bm_portable, fn, dst, src)
                ->Unit(benchmark::kMicrosecond);
            destinations.insert(dst);
        }
    }
}

// Adjustment kernels on one frame: sharpness with denoise, the pixel fix, and tone mapping with fixed factors.
void bm_sharpness_denoise(benchmark::State& state, uint32_t fourcc)
{
    frame out(fourcc);
    frame in(fourcc);
    pixel_convert::adjustment_params p;
    p.sharpness = 5;
    p.denoise = 12;
    for (auto _ : state) {
        (fourcc == img::make_fourcc("Y800") ? pixel_convert::sharpness_denoise_8 : pixel_convert::sharpness_denoise_16)(
            out.image, in.image, p);
        benchmark::ClobberMemory();
    }
    add_memcpy_counter(state, out);
}

void bm_pixelfix(benchmark::State& state, uint32_t fourcc)
{
    frame image(fourcc);
    std::vector<uint64_t> scratch(static_cast<size_t>(pixel_convert::pixelfix_scratch_size(img::img_type_of(image.image))) / 8 + 1);
    pixel_convert::adjustment_params p;
    p.scratch = {reinterpret_cast<uint8_t*>(scratch.data()), scratch.size() * 8};
    for (auto _ : state) {
        pixel_convert::apply_k418_pixelfix(image.image, p);
        benchmark::ClobberMemory();
    }
    add_memcpy_counter(state, image);
}

using tonemap_kernel = void (*)(img::img_descriptor, const pixel_convert::tonemapping_factors&,
                                pixel_convert::tonemap_curve&, uint8_t*, size_t) noexcept;

void bm_tonemap(benchmark::State& state, tonemap_kernel kernel, uint32_t fourcc)
{
    frame image(fourcc);
    auto curve = std::make_unique<pixel_convert::tonemap_curve>();
    const pixel_convert::tonemapping_factors factors{0.f, 0.5f, 0.4f, 0.8f, 1.2f, -0.05f};
    std::vector<uint64_t> scratch(static_cast<size_t>(pixel_convert::tonemap_line_buffer_size(image.image)) / 8 + 1);
    for (auto _ : state) {
        kernel(image.image, factors, *curve, reinterpret_cast<uint8_t*>(scratch.data()), scratch.size() * 8);
        benchmark::ClobberMemory();
    }
    add_memcpy_counter(state, image);
}

void register_adjustments()
{
    for (const char* name : {"Y800", "Y16 "}) {
        const uint32_t fourcc = img::make_fourcc(name[0], name[1], name[2], name[3]);
        benchmark::RegisterBenchmark(("Adjust/sharpness_denoise/" + name_of(fourcc)).c_str(), bm_sharpness_denoise,
                                     fourcc)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Adjust/pixelfix/" + name_of(fourcc)).c_str(), bm_pixelfix, fourcc)
            ->Unit(benchmark::kMicrosecond);
    }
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

bool register_benchmarks()
{
    cv::setNumThreads(1);
    std::set<uint32_t> destinations;
    for (auto getter : pixel_convert::portable::portable_table_getters) {
        for (const auto& row : getter()) {
            if (!pixel_convert::conversion_entry_matches(row, row.dst, img::img_type(row.src, width, height)))
                continue; // a kernel still to come, or a row that does not take this size
            benchmark::RegisterBenchmark(("Portable/" + pair_name(row.dst, row.src)).c_str(), bm_portable, row.fn,
                                         row.dst, row.src)
                ->Unit(benchmark::kMicrosecond);
            destinations.insert(row.dst);
        }
    }
    register_unpacking(destinations);
    auto references = reference_pairs();
    for (auto& pair : mono_to_colour_reference_pairs())
        references.push_back(std::move(pair));
    for (const auto& reference : references) {
        const uint32_t dst = img::make_fourcc(reference.dst[0], reference.dst[1], reference.dst[2], reference.dst[3]);
        const uint32_t src = img::make_fourcc(reference.src[0], reference.src[1], reference.src[2], reference.src[3]);
        benchmark::RegisterBenchmark((std::string(reference.library) + "/" + pair_name(dst, src)).c_str(),
                                     bm_reference, reference.convert, dst, src)
            ->Unit(benchmark::kMicrosecond);
    }
    register_adjustments();
    for (uint32_t dst : destinations)
        benchmark::RegisterBenchmark(("Memcpy/" + name_of(dst)).c_str(), bm_memcpy, dst)->Unit(benchmark::kMicrosecond);
    return true;
}

[[maybe_unused]] const bool registered = register_benchmarks();

} // namespace
