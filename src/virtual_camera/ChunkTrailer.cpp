/*
 * Lays out a chunk trailer in which each pair of ID and length follows the data it describes. The
 * put helpers return the position just past what they wrote, so their calls chain in output order.
 * The size computation and the writer must agree on the layout, so a new chunk has to be added to
 * both.
 */
#include "virtual_camera/ChunkTrailer.h"


namespace VirtualCamera::chunk_trailer {
namespace {

// Only the tag's two 4-byte fields: the image bytes themselves are not counted here.
constexpr uint32_t image_tag_length = 8;
// An 8-byte value, then its 4-byte ID and 4-byte length.
constexpr uint32_t value_chunk_length = 16;

template <typename T>
std::byte* put_le(std::byte* out, T value) noexcept
{
    for (std::size_t i = 0; i < sizeof value; ++i)
        out[i] = static_cast<std::byte>(value >> (8 * i));
    return out + sizeof value;
}

std::byte* put_be(std::byte* out, uint32_t value) noexcept
{
    for (std::size_t i = 0; i < sizeof value; ++i)
        out[i] = static_cast<std::byte>(value >> (8 * (sizeof value - 1 - i)));
    return out + sizeof value;
}

std::byte* put_tag(std::byte* out, uint32_t id, uint32_t length, std::endian order) noexcept
{
    const auto put = order == std::endian::big ? put_be : put_le<uint32_t>;
    return put(put(out, id), length);
}

std::byte* put_value_chunk(std::byte* out, uint64_t value, uint32_t id, std::endian order) noexcept
{
    return put_tag(put_le(out, value), id, uint32_t{sizeof value}, order);
}

} // namespace

std::endian tag_order(std::string_view tl_type) noexcept
{
    return tl_type == "GEV" ? std::endian::big : std::endian::little;
}

uint32_t length(bool frame_id, bool timestamp) noexcept
{
    return image_tag_length + (frame_id ? value_chunk_length : 0) + (timestamp ? value_chunk_length : 0);
}

std::size_t write(std::span<std::byte> out, const contents& trailer) noexcept
{
    const auto bytes = length(trailer.with_frame_id, trailer.with_timestamp);
    // The put helpers check no bounds, so the room is checked before the first byte; with both
    // values on, 8 + 16 + 16 = 40 bytes are needed.
    if (out.size() < bytes)
        return 0;
    auto* p = put_tag(out.data(), image_chunk_id, static_cast<uint32_t>(trailer.image_size), trailer.tags);
    if (trailer.with_frame_id)
        p = put_value_chunk(p, trailer.frame_id, frame_id_chunk_id, trailer.tags);
    if (trailer.with_timestamp)
        put_value_chunk(p, trailer.timestamp, timestamp_chunk_id, trailer.tags);
    return bytes;
}

} // namespace VirtualCamera::chunk_trailer
