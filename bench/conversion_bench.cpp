// Every conversion of the portable tables on a 1920 x 1080 frame on one thread, beside OpenCV's cvtColor and
// libyuv where they convert the same pair, and a memcpy of the destination's bytes, all in one run. The NEON
// rows follow; off aarch64 they run on emulated intrinsics, so their times say nothing about NEON hardware.
#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/portable/portable_registry.h>

#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/pixel_format_info.h>

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <functional>
#include <set>
#include <span>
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

// Throughput in destination bytes; bench.sh divides each time by the Memcpy row of the destination format.
void count_output_bytes(benchmark::State& state, const frame& out)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.bytes.size()));
}

void bm_table_row(benchmark::State& state, pixel_convert::conversion_fn fn, uint32_t dst, uint32_t src)
{
    frame out(dst);
    frame in(src);
    for (auto _ : state) {
        fn(out.image, in.image);
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
}

void bm_memcpy(benchmark::State& state, uint32_t dst)
{
    frame out(dst);
    std::vector<uint8_t> in(out.bytes.size(), 0x5A);
    for (auto _ : state) {
        std::memcpy(out.bytes.data(), in.data(), in.size());
        benchmark::ClobberMemory();
    }
    count_output_bytes(state, out);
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
    count_output_bytes(state, out);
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

void register_table_rows(const std::string& backend, std::span<const pixel_convert::table_getter> getters,
                         std::set<uint32_t>& destinations)
{
    for (auto getter : getters) {
        if (getter == nullptr)
            continue; // a table still to come
        for (const auto& row : getter()) {
            if (!pixel_convert::conversion_entry_matches(row, row.dst, img::img_type(row.src, width, height)))
                continue; // a kernel still to come, or a row that does not take this size
            benchmark::RegisterBenchmark((backend + "/" + pair_name(row.dst, row.src)).c_str(), bm_table_row, row.fn,
                                         row.dst, row.src)
                ->Unit(benchmark::kMicrosecond);
            destinations.insert(row.dst);
        }
    }
}

bool register_benchmarks()
{
    cv::setNumThreads(1);
    std::set<uint32_t> destinations;
    register_table_rows("Portable", pixel_convert::portable::portable_table_getters, destinations);
    for (const auto& reference : reference_pairs()) {
        const uint32_t dst = img::make_fourcc(reference.dst[0], reference.dst[1], reference.dst[2], reference.dst[3]);
        const uint32_t src = img::make_fourcc(reference.src[0], reference.src[1], reference.src[2], reference.src[3]);
        benchmark::RegisterBenchmark((std::string(reference.library) + "/" + pair_name(dst, src)).c_str(),
                                     bm_reference, reference.convert, dst, src)
            ->Unit(benchmark::kMicrosecond);
    }
    register_table_rows("Neon", pixel_convert::neon::neon_table_getters, destinations);
    for (uint32_t dst : destinations)
        benchmark::RegisterBenchmark(("Memcpy/" + name_of(dst)).c_str(), bm_memcpy, dst)->Unit(benchmark::kMicrosecond);
    return true;
}

[[maybe_unused]] const bool registered = register_benchmarks();

} // namespace
