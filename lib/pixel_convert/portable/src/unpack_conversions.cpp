#include "pixel_convert/packing_class.h"
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/packed_samples.h"
#include "pixel_convert/portable/portable_registry.h"

#include <img/fourcc.h>

#include <algorithm>
#include <array>

// 10- and 12-bit samples of any packing to 16-bit words (the value at the top) or to bytes (its top 8 bits).
namespace pixel_convert::portable {
namespace {

// Sixteen-bit words carry the value at the top, bytes its top 8 bits.
template <typename Decoding, int OutBits>
void unpack_row(uint8_t* dst, const uint8_t* src, int32_t width) noexcept
{
    read_decoded_row<Decoding>(src, width, [dst](int32_t x, uint16_t v) {
        if constexpr (OutBits == 16)
            store_u16(dst + 2 * x, static_cast<uint16_t>(v << (16 - Decoding::value_bits)));
        else
            dst[x] = static_cast<uint8_t>(v >> (Decoding::value_bits - 8));
    });
}

using kernel_list = std::array<conversion_fn, 7>;

template <int OutBits>
constexpr kernel_list kernels_by_class()
{
    kernel_list kernels{};
    for (uint32_t kind = 0; kind < kernels.size(); ++kind)
        kernels[kind] = with_decoding(static_cast<packing>(kind), []<typename D>(std::type_identity<D>) {
            return &convert_rows<unpack_row<D, OutBits>>;
        });
    return kernels;
}

constexpr kernel_list to_16_kernels = kernels_by_class<16>();
constexpr kernel_list to_8_kernels = kernels_by_class<8>();

constexpr std::array<uint32_t, 6> targets_16 = {img::make_fourcc("GB16"), img::make_fourcc("Y16 "),
                                                img::make_fourcc("RAW2"), img::make_fourcc("BA16"),
                                                img::make_fourcc("BG16"), img::make_fourcc("RG16")};
constexpr std::array<uint32_t, 6> targets_8 = {img::make_fourcc("RGGB"), img::make_fourcc("Y800"),
                                               img::make_fourcc("BA81"), img::make_fourcc("RAW1"),
                                               img::make_fourcc("GRBG"), img::make_fourcc("GBRG")};

// The Bayer phase is not compared: any of the targets receives the samples as they lie.
conversion_fn resolve_unpack(const img::img_type& dst, const img::img_type& src, const std::array<uint32_t, 6>& targets,
                             const kernel_list& kernels) noexcept
{
    if (dst.width != src.width || dst.height != src.height)
        return nullptr;
    if (std::find(targets.begin(), targets.end(), dst.fourcc) == targets.end())
        return nullptr;
    const uint32_t kind = packing_class_of(src.fourcc).packing_class;
    return kind < kernels.size() ? kernels[kind] : nullptr;
}

} // namespace

conversion_fn unpack_to_16bit_resolver(const img::img_type& dst, const img::img_type& src)
{
    return resolve_unpack(dst, src, targets_16, to_16_kernels);
}

conversion_fn unpack_to_8bit_resolver(const img::img_type& dst, const img::img_type& src)
{
    return resolve_unpack(dst, src, targets_8, to_8_kernels);
}

} // namespace pixel_convert::portable
