// The cost of writing one frame into a consumer's buffer, per format and size, against a memcpy of the
// same payload measured in the same run.
#include "support/MemcpyLimit.h"

#include "virtual_camera/FrameDelivery.h"
#include "virtual_camera/PatternGeneratorSource.h"
#include "virtual_camera/RegisteredDevice.h"

#include "gentl_producer/Buffer.h"

#include <img/fourcc.h>
#include <img/pfnc_fourcc_table.h>
#include <img/pixel_format_info.h>
#include <img/test_pattern.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The name only labels the benchmark. The code in pfnc sets the buffer's layout, the PixelFormat
// property and, on the plain path, the source's format too.
struct format_case {
    const char* name;
    uint32_t pfnc;
};

constexpr std::array formats{
    format_case{"Mono8", 0x01080001},   format_case{"Mono16", 0x01100007},   format_case{"BGR8", 0x02180015},
    format_case{"BGRa8", 0x02200017},   format_case{"Mono10p", 0x010A0046},  format_case{"YUV422_8", 0x02100032},
};

struct size_case {
    int32_t width;
    int32_t height;
};

constexpr std::array sizes{size_case{640, 480}, size_case{1920, 1080}};

// transform_effects: gain, gamma, vignetting and overlay together; the effect_* paths each one alone.
enum class frame_path {
    // The source already has the buffer's format and goes through deliver_plain_frame. Every other
    // value starts from a BGR3 source and goes through deliver_transformed_frame.
    plain,
    // Sets none of the four effect properties, which makes it the baseline for the effect_*
    // figures.
    transform_neutral,
    transform_effects,
    effect_gain,
    effect_gamma,
    effect_vignetting,
    effect_overlay
};

// One consumer buffer of the stream format, sized to the payload.
struct stream_buffer {
    // Declared before buffer and image, which are given its address: members are destroyed in
    // reverse order, so the storage goes last. Resizing it after construction would leave the
    // image with a stale pointer.
    std::vector<uint8_t> memory;
    std::unique_ptr<GenTL::Producer::Buffer> buffer;
    img::img_descriptor image;

    stream_buffer(uint32_t pfnc, int32_t width, int32_t height)
    {
        const auto fourcc = img::pfnc_to_fourcc(pfnc);
        // Rows are packed without padding, so width times bits must divide evenly by 8. BGR8 at
        // 640 pixels gives 24 * 640 / 8 = 1920 bytes, and 480 such rows make 921,600.
        const int32_t pitch = img::bits_per_pixel(fourcc) * width / 8;
        memory.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0);
        buffer = std::make_unique<GenTL::Producer::Buffer>(memory.data(), memory.size(), nullptr, nullptr);
        // This is a local copy, so the edits below count only once record_fill hands it back. The
        // delivery calls receive the Buffer and not the image descriptor, so the format has to be
        // recorded there.
        auto fill = buffer->fill();
        fill.image_format.width = static_cast<uint32_t>(width);
        fill.image_format.height = static_cast<uint32_t>(height);
        fill.image_format.pixel_format = pfnc;
        fill.image_format.image_size = memory.size();
        buffer->record_fill(fill);
        image = img::make_img_descriptor(fourcc, width, height, static_cast<int32_t>(memory.size()), 0, memory.data(),
                                         pitch);
    }
};

// A source image of the pattern, in `fourcc`.
struct source_image {
    // Backs the image, so it must keep its size and outlive every use of the descriptor.
    std::vector<uint8_t> storage;
    img::img_descriptor image;

    source_image(uint32_t fourcc, int32_t width, int32_t height)
    {
        const img::img_type type{fourcc, width, height};
        storage.assign(static_cast<std::size_t>(type.size), 0);
        image = img::allocate_image(type, storage.data());
    }
};

void report(benchmark::State& state, std::size_t payload, double elapsed_ns)
{
    // The time covers the whole loop, hence the division. The lower bound of 1 avoids dividing by
    // zero when no iteration ran.
    const double per_frame = elapsed_ns / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    // Measured after the caller has taken its elapsed time, so the copy does not count towards the
    // frame. At 300 ns per frame and 100 ns per memcpy, x_memcpy is 3.
    const double memcpy = qrv_bench::memcpy_ns(payload);
    state.counters["ns_per_frame"] = per_frame;
    state.counters["memcpy_ns"] = memcpy;
    state.counters["x_memcpy"] = per_frame / memcpy;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload));
}

// Prepares the buffer, the source and the properties once, delivers the same source image
// repeatedly, then has report() set the time per frame against a memcpy of the buffer's size.
void BM_FramePath(benchmark::State& state, frame_path path, format_case format, size_case size)
{
    stream_buffer destination(format.pfnc, size.width, size.height);
    VirtualCamera::registered_device device{GenTL::Producer::DeviceInfo{}};
    VirtualCamera::device_properties properties;
    properties.Width = size.width;
    properties.Height = size.height;
    properties.PixelFormat = format.pfnc;

    const bool plain = path == frame_path::plain;
    source_image source(plain ? destination.image.fourcc : img::make_fourcc("BGR3"), size.width, size.height);
    if (plain)
        img::fill_test_pattern_pfnc(source.image, 1);
    else
        VirtualCamera::draw_rgb_test_pattern(source.image, 1);

    // The combined path passes all four conditions below, while a single-effect path passes just
    // its own and leaves the other properties at their defaults.
    const bool all = path == frame_path::transform_effects;
    if (all || path == frame_path::effect_gain)
        properties.Gain = 6.0;
    if (all || path == frame_path::effect_gamma)
        properties.Gamma = 0.8;
    if (all || path == frame_path::effect_vignetting)
        properties.VignetteEnable = true;
    if (all || path == frame_path::effect_overlay)
        properties.GeneratorShowDeviceOverlay = true;

    // Captured by reference, so each delivery sees the current number. The untimed delivery and
    // the first timed one both use 0, as the increment comes at the end of an iteration.
    uint64_t frame_id = 0;
    const auto deliver = [&] {
        if (plain)
            VirtualCamera::deliver_plain_frame(properties, source.image, *destination.buffer, frame_id);
        else
            VirtualCamera::deliver_transformed_frame(device, properties, source.image, *destination.buffer, frame_id);
    };
    // A running stream has built its vignetting map and tables before: the first frame is not timed.
    deliver();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        deliver();
        // Together with ClobberMemory this makes the compiler treat the written pixels as
        // observed, so it cannot drop the stores.
        benchmark::DoNotOptimize(destination.memory.data());
        benchmark::ClobberMemory();
        ++frame_id;
    }
    report(state, destination.memory.size(),
           std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
}

// The limit itself, for the table: a memcpy of each payload.
void BM_Memcpy(benchmark::State& state, std::size_t payload)
{
    // Filling both vectors touches their pages before the loop, which keeps first-use page faults
    // out of the timing.
    std::vector<uint8_t> from(payload, 0x5A);
    std::vector<uint8_t> to(payload, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), payload);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload));
}

constexpr std::array<std::pair<frame_path, const char*>, 3> paths{{
    {frame_path::plain, "plain"},
    {frame_path::transform_neutral, "transform_neutral"},
    {frame_path::transform_effects, "transform_effects"},
}};

// Each effect alone, on the format and size where the effects cost most.
constexpr std::array<std::pair<frame_path, const char*>, 4> single_effects{{
    {frame_path::effect_gain, "effect_gain"},
    {frame_path::effect_gamma, "effect_gamma"},
    {frame_path::effect_vignetting, "effect_vignetting"},
    {frame_path::effect_overlay, "effect_overlay"},
}};

// The initializer runs before main, so the benchmarks are registered by the time the library runs
// them. Twelve format and size pairs with three paths and one memcpy each, plus four single
// effects, make 52.
const bool registered = [] {
    for (const auto& size : sizes) {
        for (const auto& format : formats) {
            const auto suffix = std::string(format.name) + "/" + std::to_string(size.width) + "x" +
                                std::to_string(size.height);
            const bool effects_one_by_one = format.pfnc == 0x02180015 && size.width == 1920; // BGR8
            for (const auto& [path, path_name] : paths)
                benchmark::RegisterBenchmark(("BM_FramePath/" + std::string(path_name) + "/" + suffix).c_str(),
                                             BM_FramePath, path, format, size)
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            for (const auto& [path, path_name] : single_effects)
                if (effects_one_by_one)
                    benchmark::RegisterBenchmark(("BM_FramePath/" + std::string(path_name) + "/" + suffix).c_str(),
                                                 BM_FramePath, path, format, size)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
            // Has to match the size stream_buffer allocates, or BM_Memcpy would copy a different
            // amount than a frame holds. BGR8 at 1920x1080 gives 24 * 1920 / 8 * 1080 = 6,220,800
            // bytes.
            const auto payload = static_cast<std::size_t>(img::bits_per_pixel(img::pfnc_to_fourcc(format.pfnc))) *
                                 static_cast<std::size_t>(size.width) / 8 * static_cast<std::size_t>(size.height);
            benchmark::RegisterBenchmark(("BM_Memcpy/" + suffix).c_str(), BM_Memcpy, payload)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

} // namespace
