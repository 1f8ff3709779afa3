#include "virtual_camera/ImageFormatCheck.h"

#include "virtual_camera/DevicePixelFormats.h"
#include "virtual_camera/PayloadSize.h"

#include <limits>

namespace VirtualCamera {

image_format_fault find_image_format_fault(const device_properties& p) noexcept
{
    if (!is_device_pixel_format(p.PixelFormat))
        return image_format_fault::pixel_format;
    if (p.Width <= 0 || p.Height <= 0)
        return image_format_fault::size;
    // The same arithmetic as the 32-bit size rules, in 64 bits, to see whether they would overflow; the last step
    // divides, since a line of the widest format times the largest height does not fit 64 bits either.
    const int64_t bits = (p.PixelFormat >> 16) & 0xFF;
    const int64_t line_bytes = bits * p.Width / 8;
    const int64_t pitch = (line_bytes + stream_line_alignment - 1) / stream_line_alignment * stream_line_alignment;
    const int64_t room = std::numeric_limits<int32_t>::max() - static_cast<int64_t>(chunk_trailer_length(p));
    if (pitch > room / p.Height)
        return image_format_fault::too_large;
    return image_format_fault::none;
}

GenTL::Error check_image_format(const device_properties& p)
{
    switch (find_image_format_fault(p)) {
    case image_format_fault::none: return {};
    case image_format_fault::pixel_format:
        return GenTL::Error(GenTL::GC_ERR_INVALID_VALUE, "The pixel format {:x} is not supported", p.PixelFormat);
    case image_format_fault::size:
        return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "The image size {} x {} is not valid", p.Width,
                            p.Height);
    case image_format_fault::too_large:
        return GenTL::Error(GenTL::GC_ERR_INVALID_PARAMETER, "The image size {} x {} is too large", p.Width,
                            p.Height);
    }
    return {};
}

GenTL::Expected<uint64_t> checked_payload_size(const device_properties& p)
{
    if (GenTL::Error refused = check_image_format(p); refused.failed())
        return refused;
    return payload_size(p);
}

} // namespace VirtualCamera
