#pragma once

#include "pixel_convert/neon/neon_blocks.h"
#include "yuv_lanes.h"

#include <pixel_convert/portable/image_rows.h>
#include <pixel_convert/portable/table_rows.h>

#include <img/img_descriptor.h>

// Blocks of packed YUV rows read as per-pixel samples or written from them, and the row loop of the kernels
// between a planar image and a single-plane one.
namespace pixel_convert::neon::yuv {

using portable::plane_row;

// What the rows of the NEON YUV tables accept: at least one block of pixels, whole pixel groups, and pairs of
// rows where the kernel pairs them.
inline constexpr portable::row_size wide8{8, 1, 1, 1};
inline constexpr portable::row_size wide8_pairs{8, 1, 2, 1};
inline constexpr portable::row_size wide16_pairs{16, 1, 2, 1};
inline constexpr portable::row_size wide16_quads{16, 1, 4, 1};
inline constexpr portable::row_size wide16_row_pairs{16, 2, 2, 2};
inline constexpr portable::row_size wide16_quads_row_pairs{16, 2, 4, 2};

// Pixels [x, x + Pixels) of a packed row, x on a group boundary; reads exactly the block's bytes.
template <typename Layout, int Pixels>
struct packed_block
{
    static constexpr int bytes = Pixels / Layout::group * Layout::bytes;
    decltype(load_table<bytes>(nullptr)) table;

    static packed_block at(const uint8_t* row, int32_t x) noexcept
    {
        return {load_table<bytes>(row + x / Layout::group * Layout::bytes)};
    }

    // Component C of pixels 0, Step, 2 Step ...; chroma repeats for every pixel of its group.
    template <component C, int Lanes = Pixels, int Step = 1>
    auto get() const noexcept
    {
        return pick<Layout, C, Lanes, Step>(table);
    }
};

// Row y of the three planes of `planar` and of the single plane of `other`, for every row of `planar`.
template <typename Row>
inline void for_each_planar_row(const img::img_descriptor& planar, const img::img_descriptor& other, Row row) noexcept
{
    for (int32_t y = 0; y < planar.height; ++y)
        row(y, plane_row(planar, 0, y), plane_row(planar, 1, y), plane_row(planar, 2, y), plane_row(other, 0, y));
}

// Planar 4:4:4 samples from a packed row, chroma repeated over each group: 16 pixels per block.
template <typename Layout>
inline void packed_to_planar_row(uint8_t* y, uint8_t* u, uint8_t* v, const uint8_t* src, int32_t width) noexcept
{
    for_each_block<16>(width, [&](int32_t x) {
        const auto block = packed_block<Layout, 16>::at(src, x);
        vst1q_u8(y + x, block.template get<component::y>());
        vst1q_u8(u + x, block.template get<component::u>());
        vst1q_u8(v + x, block.template get<component::v>());
    });
}

template <typename Layout>
void packed_to_planar(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    for_each_planar_row(dst, src, [&](int32_t, uint8_t* y, uint8_t* u, uint8_t* v, const uint8_t* packed) {
        packed_to_planar_row<Layout>(y, u, v, packed, dst.width);
    });
}

// Where byte k of a block of packed output comes from, in a table that holds the block's Y first, then the
// four groups' U means, then their V means.
template <typename Layout, int Pixels>
inline constexpr auto packed_output_bytes = [] {
    constexpr int groups = Pixels / Layout::group;
    std::array<uint8_t, groups * Layout::bytes> from{};
    for (int k = 0; k < groups * Layout::bytes; ++k) {
        const int group = k / Layout::bytes;
        const int at = k % Layout::bytes;
        if (at == Layout::u_at)
            from[k] = static_cast<uint8_t>(Pixels + group);
        else if (at == Layout::v_at)
            from[k] = static_cast<uint8_t>(Pixels + groups + group);
        for (int i = 0; i < Layout::group; ++i)
            if (at == Layout::y_at[i])
                from[k] = static_cast<uint8_t>(group * Layout::group + i);
    }
    return from;
}();

// Four groups of a packed layout from planar samples at x: 8 pixels of pairs or 16 of quads. Each group's
// chroma is the truncating mean of its pixels' samples, from widening pairwise sums.
template <typename Layout>
inline void planar_to_packed_block(int32_t x, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                   uint8_t* dst) noexcept
{
    constexpr int pixels = 4 * Layout::group;
    constexpr auto& from = packed_output_bytes<Layout, pixels>;
    uint8_t* out = dst + x / Layout::group * Layout::bytes;
    if constexpr (Layout::group == 2) {
        const uint8x8_t means = vshrn_n_u16(vpaddlq_u8(vcombine_u8(vld1_u8(u + x), vld1_u8(v + x))), 1);
        vst1q_u8(out, vqtbl1q_u8(vcombine_u8(vld1_u8(y + x), means), vld1q_u8(from.data())));
    } else {
        static_assert(Layout::group == 4 && Layout::bytes == 6);
        const uint16x8_t sums = vpaddq_u16(vpaddlq_u8(vld1q_u8(u + x)), vpaddlq_u8(vld1q_u8(v + x)));
        const uint8x8_t means = vshrn_n_u16(sums, 2);
        const uint8x16x2_t table = {{vld1q_u8(y + x), vcombine_u8(means, means)}};
        vst1q_u8(out, vqtbl2q_u8(table, vld1q_u8(from.data())));
        vst1_u8(out + 16, vqtbl2_u8(table, vld1_u8(from.data() + 16)));
    }
}

template <typename Layout>
void planar_to_packed(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    for_each_planar_row(src, dst, [&](int32_t, const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* packed) {
        for_each_block<4 * Layout::group>(dst.width,
                                          [&](int32_t x) { planar_to_packed_block<Layout>(x, y, u, v, packed); });
    });
}

// "I420" from a packed layout, rows in pairs from the descriptor's first row: luma copied, and each chroma
// sample the truncating mean of the upper and the lower row's sample for its two columns. 16 pixels per block.
template <typename Layout>
void packed_to_i420(img::img_descriptor dst, img::img_descriptor src) noexcept
{
    for (int32_t y = 0; y + 1 < dst.height; y += 2) {
        const uint8_t* rows[] = {plane_row(src, 0, y), plane_row(src, 0, y + 1)};
        uint8_t* luma[] = {plane_row(dst, 0, y), plane_row(dst, 0, y + 1)};
        uint8_t* cb = plane_row(dst, 1, y / 2);
        uint8_t* cr = plane_row(dst, 2, y / 2);
        for_each_block<16>(dst.width, [&](int32_t x) {
            const packed_block<Layout, 16> blocks[] = {packed_block<Layout, 16>::at(rows[0], x),
                                                       packed_block<Layout, 16>::at(rows[1], x)};
            for (int r = 0; r < 2; ++r)
                vst1q_u8(luma[r] + x, blocks[r].template get<component::y>());
            // One chroma sample per two columns: the sample of the group of every second pixel.
            const uint8x8_t u[] = {blocks[0].template get<component::u, 8, 2>(),
                                   blocks[1].template get<component::u, 8, 2>()};
            const uint8x8_t v[] = {blocks[0].template get<component::v, 8, 2>(),
                                   blocks[1].template get<component::v, 8, 2>()};
            vst1_u8(cb + x / 2, vhadd_u8(u[0], u[1]));
            vst1_u8(cr + x / 2, vhadd_u8(v[0], v[1]));
        });
    }
}

} // namespace pixel_convert::neon::yuv
