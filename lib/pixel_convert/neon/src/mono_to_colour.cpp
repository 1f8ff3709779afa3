// Mono to colour expansion: every channel takes the sample, 8-bit colour from the high byte of 16-bit samples,
// alpha opaque.
#include "pixel_convert/neon/block_rows.h"
#include "pixel_convert/neon/neon_intrinsics.h"
#include "pixel_convert/neon/neon_tables.h"

#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/table_rows.h>

namespace pixel_convert::neon {
namespace {

using portable::any_size;
using portable::convert_rows;
using portable::table_row;

// One block fills one vector of 8-bit levels, and each store below writes exactly this many
// pixels, so the block size and the stores must change together.
constexpr int32_t block_pixels = 16;

// Sixteen grey levels to the colour layout, from their 8-bit form (and, for "RGB6", their 16-bit words).
inline void store_bgr24(uint8_t* out, uint8x16_t v) noexcept
{
    const uint8x16x3_t pixels = {{v, v, v}};
    vst3q_u8(out, pixels);
}

inline void store_bgra32(uint8_t* out, uint8x16_t v) noexcept
{
    const uint8x16x4_t pixels = {{v, v, v, vdupq_n_u8(255)}};
    vst4q_u8(out, pixels);
}

inline void store_rgb64(uint8_t* out, uint16x8_t first, uint16x8_t second) noexcept
{
    const uint16x8_t opaque = vdupq_n_u16(65535);
    auto* words = reinterpret_cast<uint16_t*>(out);
    const uint16x8x4_t first_pixels = {{first, first, first, opaque}};
    const uint16x8x4_t second_pixels = {{second, second, second, opaque}};
    vst4q_u16(words, first_pixels);
    // Eight pixels of four words fill the first 32 words, so the second half starts there; one
    // call writes 128 bytes.
    vst4q_u16(words + 32, second_pixels);
}

// The source's 8-bit levels; Y16 gives its high bytes.
inline uint8x16_t mono8_levels(const uint8_t* in) noexcept
{
    return vld1q_u8(in);
}

inline uint8x16_t mono16_levels(const uint8_t* in) noexcept
{
    // The load separates even and odd bytes of 32; in little-endian samples the odd ones are the
    // high bytes. The low byte is dropped without rounding, so 0x12FF gives 0x12.
    return vld2q_u8(in).val[1];
}

// InBits and OutBits are bits per pixel and must agree with what Levels reads and Store writes:
// mono16_levels takes 32 bytes for 16 pixels, hence 16, and store_bgr24 writes 48, hence 24.
template <int32_t InBits, uint8x16_t (*Levels)(const uint8_t*), void (*Store)(uint8_t*, uint8x16_t), int32_t OutBits>
void expand_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    convert_row_by_blocks<block_pixels, InBits, OutBits>(
        dst, src, width, [](const uint8_t* in, uint8_t* out, int32_t) { Store(out, Levels(in)); });
}

void mono8_to_rgb64(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    convert_row_by_blocks<block_pixels, 8, 64>(dst, src, width, [](const uint8_t* in, uint8_t* out, int32_t) {
        const uint8x16_t v = vld1q_u8(in), zero = vdupq_n_u8(0);
        // Zipping a zero in front of each level puts the level in the high byte of a little-endian
        // word: 0x80 becomes 0x8000 and 255 becomes 0xFF00, while alpha is 65535.
        store_rgb64(out, vreinterpretq_u16_u8(vzip1q_u8(zero, v)), vreinterpretq_u16_u8(vzip2q_u8(zero, v)));
    });
}

void mono16_to_rgb64(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    convert_row_by_blocks<block_pixels, 16, 64>(dst, src, width, [](const uint8_t* in, uint8_t* out, int32_t) {
        const auto* words = reinterpret_cast<const uint16_t*>(in);
        // Colour keeps all 16 bits here, so this path does not go through mono16_levels.
        store_rgb64(out, vld1q_u16(words), vld1q_u16(words + 8));
    });
}

constexpr conversion_entry mono8_rows[] = {
    table_row("BGR3", "Y800", any_size, convert_rows<expand_row<8, mono8_levels, store_bgr24, 24>>),
    table_row("BGR4", "Y800", any_size, convert_rows<expand_row<8, mono8_levels, store_bgra32, 32>>),
    table_row("RGB6", "Y800", any_size, convert_rows<mono8_to_rgb64>)};

constexpr conversion_entry mono16_rows[] = {
    table_row("BGR3", "Y16 ", any_size, convert_rows<expand_row<16, mono16_levels, store_bgr24, 24>>),
    table_row("BGR4", "Y16 ", any_size, convert_rows<expand_row<16, mono16_levels, store_bgra32, 32>>),
    table_row("RGB6", "Y16 ", any_size, convert_rows<mono16_to_rgb64>)};

} // namespace

conversion_table neon_table_mono8_to_bgr()
{
    return mono8_rows;
}

conversion_table neon_table_mono16_to_bgr()
{
    return mono16_rows;
}

} // namespace pixel_convert::neon
