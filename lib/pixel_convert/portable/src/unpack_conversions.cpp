#include "pixel_convert/packing_class.h"
#include "pixel_convert/portable/colour_pixels.h"
#include "pixel_convert/portable/image_rows.h"
#include "pixel_convert/portable/packed_samples.h"
#include "pixel_convert/portable/portable_registry.h"
#include "pixel_convert/unpack_targets.h"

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

template <int OutBits>
constexpr kernels_by_packing<conversion_fn> kernels_by_class()
{
    kernels_by_packing<conversion_fn> kernels{};
    for (uint32_t kind = 0; kind < kernels.size(); ++kind)
        kernels[kind] = with_decoding(static_cast<packing>(kind), []<typename D>(std::type_identity<D>) {
            return &convert_rows<unpack_row<D, OutBits>>;
        });
    return kernels;
}

constexpr kernels_by_packing<conversion_fn> to_16_kernels = kernels_by_class<16>();
constexpr kernels_by_packing<conversion_fn> to_8_kernels = kernels_by_class<8>();

} // namespace

conversion_fn unpack_to_16bit_resolver(const img::img_type& dst, const img::img_type& src)
{
    return select_unpack_kernel(dst, src, unpack_targets_16, to_16_kernels);
}

conversion_fn unpack_to_8bit_resolver(const img::img_type& dst, const img::img_type& src)
{
    return select_unpack_kernel(dst, src, unpack_targets_8, to_8_kernels);
}

} // namespace pixel_convert::portable
