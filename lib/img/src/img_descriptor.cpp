/*
 * Builds image types and descriptors from a format and its dimensions. A type works out its byte
 * size on construction, and allocate_image lays that type over a block that the caller provides
 * and keeps, setting the pointer and pitch of each plane.
 */
#include "img/img_descriptor.h"

#include "img/layout_rules.h"

namespace img {

img_type::img_type(uint32_t fourcc, int32_t width, int32_t height) noexcept
    : fourcc(fourcc), width(width), height(height), size(image_size_for_fourcc(fourcc, width, height))
{
}

img_descriptor make_img_descriptor(uint32_t fourcc, int32_t width, int32_t height, int32_t data_size, uint32_t flags,
                                   uint8_t* data, int32_t pitch) noexcept
{
    img_descriptor image;
    image.fourcc = fourcc;
    image.width = width;
    image.height = height;
    image.data_size = data_size;
    image.flags = flags;
    image.planes[0] = {data, pitch};
    return image;
}

img_type img_type_of(const img_descriptor& image) noexcept
{
    return {image.fourcc, image.width, image.height};
}

img_descriptor allocate_image(const img_type& type, uint8_t* block) noexcept
{
    const auto info = img_descriptor_for_fourcc(type.fourcc);
    if (info.plane_count < 2)
        return make_img_descriptor(type.fourcc, type.width, type.height, type.size, 0, block,
                                   line_bytes(type.fourcc, type.width));

    // A null block still gives the size, plane count and pitches, with null plane pointers.
    auto image = make_img_descriptor(type.fourcc, type.width, type.height, type.size, 0, nullptr, 0);
    image.plane_count = info.plane_count;
    int64_t offset = 0;
    for (int i = 0; i < info.plane_count; ++i) {
        const auto& plane = info.planes[i];
        const int64_t pitch = layout::plane_row_bytes(plane, type.width);
        image.planes[i] = {block != nullptr ? block + offset : nullptr, static_cast<int32_t>(pitch)};
        // Planes follow each other without gaps. At 640x480 with 8-bit chroma halved both ways,
        // the planes start at 0, 307200 and 307200 + 480 * 320 / 2 = 384000.
        offset += type.height * pitch / plane.vertical_divisor;
    }
    return image;
}

} // namespace img
