#include "img/test_pattern.h"

#include "img/pfnc_fourcc_table.h"
#include "img/row_levels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

namespace img {
namespace {

// The multi-pixel stores below lay words out in memory order.
static_assert(std::endian::native == std::endian::little);

// Position along the diagonal ramp, in 32-bit two's complement.
int32_t ramp_position(int64_t x, int32_t y, uint32_t frame) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y) + 4u * frame);
}

uint8_t ramp_level(int32_t v) noexcept
{
    return static_cast<uint8_t>(v);
}

colour_sample colour_at(int32_t v) noexcept
{
    const auto level = ramp_level(v);
    // Below zero the step is negative and its two's-complement bits choose the channels.
    const int32_t hue_step = (v / 256) % 8;
    return {static_cast<uint8_t>((hue_step & 1) != 0 ? level : 0),
            static_cast<uint8_t>((hue_step & 2) != 0 ? level : 0),
            static_cast<uint8_t>((hue_step & 4) != 0 ? level : 0)};
}

enum class sample_layout { mono, bayer_rg, bayer_gr, bayer_gb, bayer_bg, colour };

enum class channel { red, green, blue };

// Filter colour per Bayer phase at [row parity][column parity].
using bayer_filter = std::array<std::array<channel, 2>, 2>;
constexpr std::array<bayer_filter, 4> bayer_filters = {{
    {{{channel::red, channel::green}, {channel::green, channel::blue}}}, // RG
    {{{channel::green, channel::red}, {channel::blue, channel::green}}}, // GR
    {{{channel::green, channel::blue}, {channel::red, channel::green}}}, // GB
    {{{channel::blue, channel::green}, {channel::green, channel::red}}}, // BG
}};

uint8_t channel_of(const colour_sample& colour, channel c) noexcept
{
    constexpr std::array<uint8_t colour_sample::*, 3> members = {&colour_sample::red, &colour_sample::green,
                                                                 &colour_sample::blue};
    return colour.*members[static_cast<std::size_t>(c)];
}

uint8_t layout_sample(int64_t x, int32_t y, uint32_t frame, sample_layout layout) noexcept
{
    const auto v = ramp_position(x, y, frame);
    if (layout == sample_layout::mono)
        return ramp_level(v);
    const auto& filter =
        bayer_filters[static_cast<std::size_t>(layout) - static_cast<std::size_t>(sample_layout::bayer_rg)];
    return channel_of(colour_at(v), filter[y & 1][x & 1]);
}

struct yuv_sample
{
    int32_t y, u, v;
};

yuv_sample yuv_of(const colour_sample& c) noexcept
{
    const auto clamp = [](int32_t value) { return std::clamp(value, 0, 255); };
    return {clamp((76 * c.red + 150 * c.green + 29 * c.blue) >> 8),
            clamp((131 * c.blue - 86 * c.green - 44 * c.red + 32768) >> 8),
            clamp((131 * c.red - 109 * c.green - 21 * c.blue + 32768) >> 8)};
}

// One row of the destination: its bytes end at the line (or the pitch, when shorter).
struct row_target
{
    std::span<uint8_t> bytes;
    int32_t width;
    int32_t y;
    uint32_t frame;
    sample_layout layout;
    int64_t first_column = 0; // the columns before it are already written
};

using row_writer = void (*)(const row_target&);

// Writes groups of pixels from the row's first column, which starts a group; a partial last group is cut at the end
// of the row's bytes.
template <int GroupPixels, std::size_t GroupBytes, typename PackGroup>
void write_groups(const row_target& row, PackGroup pack_group)
{
    const std::size_t size = row.bytes.size();
    std::array<uint8_t, GroupBytes> group{};
    std::size_t offset = static_cast<std::size_t>(row.first_column / GroupPixels) * GroupBytes;
    for (int64_t x = row.first_column; x < row.width && offset < size; x += GroupPixels, offset += GroupBytes) {
        const auto count = static_cast<int>(std::min<int64_t>(GroupPixels, row.width - x));
        group.fill(0);
        pack_group(x, count, group);
        std::memcpy(row.bytes.data() + offset, group.data(), std::min(GroupBytes, size - offset));
    }
}

template <std::size_t N>
void store_le(std::array<uint8_t, N>& bytes, std::size_t at, uint64_t value, std::size_t width) noexcept
{
    for (std::size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The parts of one pixel in the byte-per-sample and word-per-sample layouts.
enum class component { sample, blue, green, red, angle, zero, opaque };

// What one pixel offers to its components.
struct pixel_values
{
    int64_t x;
    int32_t v;
    colour_sample colour;
};

uint16_t component_value(component part, const pixel_values& pixel, const row_target& row, int component_bytes) noexcept
{
    uint8_t value = 0;
    switch (part) {
    case component::sample: value = layout_sample(pixel.x, row.y, row.frame, row.layout); break;
    case component::blue: value = pixel.colour.blue; break;
    case component::green: value = pixel.colour.green; break;
    case component::red: value = pixel.colour.red; break;
    case component::angle: value = static_cast<uint8_t>(2u * static_cast<uint32_t>(pixel.v)); break;
    case component::zero: value = 0; break;
    case component::opaque: return component_bytes == 1 ? 0xFF : 0xFFFF;
    }
    return component_bytes == 1 ? value : static_cast<uint16_t>(value << 8);
}

template <int ComponentBytes, component... Parts>
void draw_pixels(const row_target& row)
{
    constexpr std::size_t pixel_bytes = ComponentBytes * sizeof...(Parts);
    write_groups<1, pixel_bytes>(row, [&row](int64_t x, int, std::array<uint8_t, pixel_bytes>& group) {
        const auto v = ramp_position(x, row.y, row.frame);
        const pixel_values pixel{x, v, colour_at(v)};
        std::size_t at = 0;
        for (const auto part : {Parts...}) {
            store_le(group, at, component_value(part, pixel, row, ComponentBytes), ComponentBytes);
            at += ComponentBytes;
        }
    });
}

// Mono ramps advance by one level per pixel and repeat every 256 pixels.
constexpr int64_t mono_period = 256;

// The row's pixels and the level of its first pixel.
struct mono_row
{
    int64_t pixels;
    uint8_t first;
};

mono_row mono_row_of(const row_target& row, int sample_bytes) noexcept
{
    return {std::min<int64_t>(row.width, static_cast<int64_t>(row.bytes.size()) / sample_bytes),
            ramp_level(ramp_position(0, row.y, row.frame))};
}

// One byte a sample: the ramp computed 32 levels a store. At full frame rate the stores are the limit, and this
// needs half the stores of a copy from a table at an unaligned offset.
[[gnu::always_inline]] inline void write_ramp_bytes_body(uint8_t* out, int64_t count, uint8_t first) noexcept
{
    using levels = uint8_t __attribute__((vector_size(32)));
    levels next;
    for (int i = 0; i < 32; ++i)
        next[i] = static_cast<uint8_t>(first + i);
    int64_t x = 0;
    for (; x + 32 <= count; x += 32, next += 32)
        std::memcpy(out + x, &next, sizeof next);
    for (; x < count; ++x)
        out[x] = static_cast<uint8_t>(first + x);
}

constexpr auto write_ramp_bytes = img::leveled_row<&write_ramp_bytes_body>;

void write_mono8(const row_target& row)
{
    const auto [pixels, first] = mono_row_of(row, 1);
    write_ramp_bytes(row.bytes.data(), pixels, first);
}

// Two bytes a sample, the level in the top byte: rows are copied from a table of the ramp from level 0, in runs of
// a whole number of periods so that every run starts at the row's first level; one run covers the common widths.
constexpr int64_t mono16_run = 8 * mono_period;
constexpr auto mono16_ramp = [] {
    std::array<uint8_t, (mono16_run + mono_period) * 2> bytes{};
    for (std::size_t i = 0; i < mono16_run + mono_period; ++i)
        bytes[i * 2 + 1] = static_cast<uint8_t>(i);
    return bytes;
}();

void write_mono16(const row_target& row)
{
    const auto [pixels, first] = mono_row_of(row, 2);
    for (int64_t x = 0; x < pixels; x += mono16_run) {
        const auto count = static_cast<std::size_t>(std::min(mono16_run, pixels - x));
        std::memcpy(row.bytes.data() + x * 2, mono16_ramp.data() + std::size_t{first} * 2, count * 2);
    }
}

// 10 bits per pixel, lowest bit first: pixel k holds bits 10k..10k+9 of the 5-byte group.
void draw_10p(const row_target& row)
{
    write_groups<4, 5>(row, [&row](int64_t x, int count, std::array<uint8_t, 5>& group) {
        uint64_t bits = 0;
        for (int k = 0; k < count; ++k)
            bits |= uint64_t{layout_sample(x + k, row.y, row.frame, row.layout)} << 2 << (10 * k);
        store_le(group, 0, bits, group.size());
    });
}

// 12 bits per pixel, lowest bit first; the four low bits are ones, so 255 becomes 4095.
void draw_12p(const row_target& row)
{
    write_groups<2, 3>(row, [&row](int64_t x, int count, std::array<uint8_t, 3>& group) {
        uint64_t bits = 0;
        for (int k = 0; k < count; ++k)
            bits |= (uint64_t{layout_sample(x + k, row.y, row.frame, row.layout)} << 4 | 0xF) << (12 * k);
        store_le(group, 0, bits, group.size());
    });
}

// High bytes of both pixels around a byte of their low nibbles; the low nibbles stay 0.
void draw_12packed(const row_target& row)
{
    write_groups<2, 3>(row, [&row](int64_t x, int count, std::array<uint8_t, 3>& group) {
        std::array<uint16_t, 2> value{};
        for (int k = 0; k < count; ++k)
            value[k] = static_cast<uint16_t>(layout_sample(x + k, row.y, row.frame, row.layout) << 4);
        group[0] = static_cast<uint8_t>(value[0] >> 4);
        group[1] = static_cast<uint8_t>((value[0] & 0xF) | (value[1] & 0xF) << 4);
        group[2] = static_cast<uint8_t>(value[1] >> 4);
    });
}

// Luma of every pixel of a group and the mean chroma of the pixels the row holds.
template <int GroupPixels>
struct yuv_group
{
    std::array<uint8_t, GroupPixels> luma{};
    uint8_t u = 0;
    uint8_t v = 0;
};

template <int GroupPixels>
yuv_group<GroupPixels> yuv_group_at(const row_target& row, int64_t x, int count)
{
    yuv_group<GroupPixels> group;
    int32_t u_sum = 0;
    int32_t v_sum = 0;
    for (int k = 0; k < count; ++k) {
        const auto yuv = yuv_of(colour_at(ramp_position(x + k, row.y, row.frame)));
        group.luma[k] = static_cast<uint8_t>(yuv.y);
        u_sum += yuv.u;
        v_sum += yuv.v;
    }
    group.u = static_cast<uint8_t>(u_sum / count);
    group.v = static_cast<uint8_t>(v_sum / count);
    return group;
}

// Byte order of one group: a luma index, or the chroma samples.
inline constexpr int chroma_u = -1;
inline constexpr int chroma_v = -2;

template <int GroupPixels, int... Order>
void draw_yuv(const row_target& row)
{
    constexpr std::size_t group_bytes = sizeof...(Order);
    write_groups<GroupPixels, group_bytes>(row, [&row](int64_t x, int count, std::array<uint8_t, group_bytes>& bytes) {
        const auto group = yuv_group_at<GroupPixels>(row, x, count);
        std::size_t at = 0;
        for (const int part : {Order...})
            bytes[at++] = part == chroma_u ? group.u : part == chroma_v ? group.v : group.luma[part];
    });
}

// At and above zero the ramp's samples, colours, angles and chroma depend only on the position modulo 2048.
constexpr int64_t ramp_period = 2048;

// The phases a row of the ramp can start in: its position within a group and, under a Bayer filter, its parity.
constexpr int64_t phase_count(int64_t group_pixels, sample_layout layout) noexcept
{
    const bool bayer = layout != sample_layout::mono && layout != sample_layout::colour;
    return bayer ? std::max<int64_t>(group_pixels, 2) : group_pixels;
}

// Two periods of the ramp per phase, drawn by `Draw` on first use: row p of frame 0 starts at position p, in phase p.
template <row_writer Draw, int GroupPixels, std::size_t GroupBytes>
const std::vector<uint8_t>& ramp_table(sample_layout layout, int64_t phase)
{
    struct drawn_tables
    {
        std::once_flag once;
        std::vector<std::vector<uint8_t>> phases;
    };
    static std::array<drawn_tables, 6> per_layout;
    auto& tables = per_layout[static_cast<std::size_t>(layout)];
    std::call_once(tables.once, [&tables, layout] {
        tables.phases.resize(static_cast<std::size_t>(phase_count(GroupPixels, layout)));
        for (std::size_t p = 0; p < tables.phases.size(); ++p) {
            tables.phases[p].resize(2 * ramp_period / GroupPixels * GroupBytes);
            Draw({tables.phases[p], 2 * ramp_period, static_cast<int32_t>(p), 0, layout});
        }
    });
    return tables.phases[static_cast<std::size_t>(phase)];
}

// Copies the whole groups of a row from the table of its phase, one period at a time, and draws the partial last
// group, whose chroma covers fewer pixels. Rows that reach below zero or wrap past the largest position do not
// repeat: those are drawn group by group.
template <row_writer Draw, int GroupPixels, std::size_t GroupBytes>
void write_periodic(const row_target& row)
{
    const int64_t first = ramp_position(0, row.y, row.frame);
    if (first < 0 || first + row.width - 1 > std::numeric_limits<int32_t>::max()) {
        Draw(row);
        return;
    }
    // The window starts at a group and, as the phase count is even under a filter, on the row's parity.
    const int64_t phase = first % phase_count(GroupPixels, row.layout);
    const std::vector<uint8_t>* drawn = nullptr;
    try {
        drawn = &ramp_table<Draw, GroupPixels, GroupBytes>(row.layout, phase);
    } catch (const std::bad_alloc&) {
        Draw(row); // no memory for the table: the slow way, never a failure
        return;
    }
    const std::vector<uint8_t>& table = *drawn;
    const auto from = static_cast<std::size_t>((first - phase) % ramp_period / GroupPixels) * GroupBytes;
    const int64_t whole_groups = std::max(row.width, 0) / GroupPixels;
    const std::size_t bytes = std::min(static_cast<std::size_t>(whole_groups) * GroupBytes, row.bytes.size());
    constexpr std::size_t period_bytes = ramp_period / GroupPixels * GroupBytes;
    for (std::size_t at = 0; at < bytes; at += period_bytes)
        std::memcpy(row.bytes.data() + at, table.data() + from, std::min(period_bytes, bytes - at));
    if (whole_groups * GroupPixels < row.width) {
        auto last = row;
        last.first_column = whole_groups * GroupPixels;
        Draw(last);
    }
}

template <int ComponentBytes, component... Parts>
constexpr auto write_pixels =
    write_periodic<draw_pixels<ComponentBytes, Parts...>, 1, ComponentBytes * sizeof...(Parts)>;
constexpr auto write_10p = write_periodic<draw_10p, 4, 5>;
constexpr auto write_12p = write_periodic<draw_12p, 2, 3>;
constexpr auto write_12packed = write_periodic<draw_12packed, 2, 3>;
template <int GroupPixels, int... Order>
constexpr auto write_yuv = write_periodic<draw_yuv<GroupPixels, Order...>, GroupPixels, sizeof...(Order)>;

struct pattern_writer
{
    uint32_t pfnc;
    row_writer write_row;
    sample_layout layout;
};

using enum component;
using enum sample_layout;

constexpr auto write_8bit = write_pixels<1, sample>;
constexpr auto write_16bit = write_pixels<2, sample>;

// Every format of the device's pixel-format list.
constexpr std::array<pattern_writer, 44> pattern_writers = {{
    {0x01080001, write_mono8, mono},                                                        // Mono8
    {0x8108000A, write_mono8, mono},                                                        // P180
    {0x01080008, write_8bit, bayer_gr},                                                     // BayerGR8
    {0x01080009, write_8bit, bayer_rg},                                                     // BayerRG8
    {0x0108000A, write_8bit, bayer_gb},                                                     // BayerGB8
    {0x0108000B, write_8bit, bayer_bg},                                                     // BayerBG8
    {0x8108000D, write_8bit, bayer_bg},                                                     // P280
    {0x010A0046, write_10p, mono},                                                          // Mono10p
    {0x010A0052, write_10p, bayer_bg},                                                      // BayerBG10p
    {0x010A0054, write_10p, bayer_gb},                                                      // BayerGB10p
    {0x010A0056, write_10p, bayer_gr},                                                      // BayerGR10p
    {0x010A0058, write_10p, bayer_rg},                                                      // BayerRG10p
    {0x010C0006, write_12packed, mono},                                                     // Mono12Packed
    {0x810C0010, write_12packed, mono},                                                     // P1CP
    {0x010C002A, write_12packed, bayer_gr},                                                 // BayerGR12Packed
    {0x010C002B, write_12packed, bayer_rg},                                                 // BayerRG12Packed
    {0x010C002C, write_12packed, bayer_gb},                                                 // BayerGB12Packed
    {0x010C002D, write_12packed, bayer_bg},                                                 // BayerBG12Packed
    {0x810C0011, write_12packed, bayer_bg},                                                 // P2CP
    {0x010C0047, write_12p, mono},                                                          // Mono12p
    {0x810C000B, write_12p, mono},                                                          // P1Cp
    {0x010C0053, write_12p, bayer_bg},                                                      // BayerBG12p
    {0x010C0055, write_12p, bayer_gb},                                                      // BayerGB12p
    {0x010C0057, write_12p, bayer_gr},                                                      // BayerGR12p
    {0x010C0059, write_12p, bayer_rg},                                                      // BayerRG12p
    {0x810C000E, write_12p, bayer_bg},                                                      // P2Cp
    {0x01100007, write_mono16, mono},                                                       // Mono16
    {0x8110000C, write_mono16, mono},                                                       // P116
    {0x0110002E, write_16bit, bayer_gr},                                                    // BayerGR16
    {0x0110002F, write_16bit, bayer_rg},                                                    // BayerRG16
    {0x01100030, write_16bit, bayer_gb},                                                    // BayerGB16
    {0x01100031, write_16bit, bayer_bg},                                                    // BayerBG16
    {0x8110000F, write_16bit, bayer_bg},                                                    // P216
    {0x02180015, write_pixels<1, blue, green, red>, colour},                                // BGR8
    {0x02200017, write_pixels<1, blue, green, red, opaque>, colour},                        // BGRa8
    {0x02400051, write_pixels<2, blue, green, red, opaque>, colour},                        // BGRa16
    {0x02100032, write_yuv<2, 0, chroma_u, 1, chroma_v>, colour},                           // YUV422_8
    {0x0210003B, write_yuv<2, 0, chroma_u, 1, chroma_v>, colour},                           // YCbCr422_8
    {0x020C003C, write_yuv<4, chroma_u, 0, 1, chroma_v, 2, 3>, colour},                     // YCbCr411_8_CbYYCrYY
    {0x020C005A, write_yuv<4, 0, 1, chroma_u, 2, 3, chroma_v>, colour},                     // YUV411_8_YYUYYV
    {0x82200100, write_pixels<1, angle, blue, green, zero>, colour},                        // ADI1
    {0x82400101, write_pixels<2, angle, blue, green, zero>, colour},                        // ADI2
    {0x82400102, write_pixels<1, angle, blue, green, red, blue, green, red, zero>, colour}, // ADC1
    {0x82800103, write_pixels<2, angle, blue, green, red, blue, green, red, zero>, colour}, // ADC2
}};

const pattern_writer* find_writer(uint32_t pfnc) noexcept
{
    const auto writer = std::ranges::find(pattern_writers, pfnc, &pattern_writer::pfnc);
    return writer != pattern_writers.end() ? &*writer : nullptr;
}

// PFNC codes carry their bits per pixel in bits 16 to 23.
int64_t pfnc_line_bytes(uint32_t pfnc, int32_t width) noexcept
{
    return int64_t{width} * ((pfnc >> 16) & 0xFF) / 8;
}

constexpr bool is_custom_pfnc(uint32_t pfnc) noexcept
{
    return (pfnc & 0x80000000u) != 0;
}

} // namespace

colour_sample pattern_colour(int32_t x, int32_t y, uint64_t frame) noexcept
{
    return colour_at(ramp_position(x, y, static_cast<uint32_t>(frame)));
}

uint8_t pattern_mono_value(int32_t x, int32_t y, uint64_t frame) noexcept
{
    return ramp_level(ramp_position(x, y, static_cast<uint32_t>(frame)));
}

uint8_t pattern_sample(int32_t x, int32_t y, uint64_t frame, uint32_t pfnc)
{
    const auto* writer = find_writer(pfnc);
    if (writer == nullptr || is_custom_pfnc(pfnc) || writer->layout == colour)
        throw std::invalid_argument("Invalid argument");
    return layout_sample(x, y, static_cast<uint32_t>(frame), writer->layout);
}

int64_t fill_test_pattern(uint8_t* data, int32_t width, int32_t height, int32_t pitch, uint32_t pfnc,
                          uint64_t frame) noexcept
{
    const auto* writer = find_writer(pfnc);
    if (writer == nullptr || data == nullptr || pitch <= 0 || height <= 0)
        return 0;
    // A pitch shorter than the line must not let one row spill into the next or past the buffer.
    const auto row_bytes = static_cast<std::size_t>(std::clamp<int64_t>(pfnc_line_bytes(pfnc, width), 0, pitch));
    for (int32_t y = 0; y < height; ++y) {
        writer->write_row({std::span<uint8_t>{data + int64_t{y} * pitch, row_bytes}, width, y,
                           static_cast<uint32_t>(frame), writer->layout});
    }
    return int64_t{pitch} * height;
}

int64_t fill_test_pattern_pfnc(const img_descriptor& image, uint64_t frame) noexcept
{
    return fill_test_pattern(image.planes[0].data, image.width, image.height, image.planes[0].pitch,
                             fourcc_to_pfnc(image.fourcc), frame);
}

} // namespace img
