#include "virtual_camera/ChunkTrailer.h"


namespace VirtualCamera::chunk_trailer {
namespace {

constexpr uint32_t image_tag_length = 8;
constexpr uint32_t value_chunk_length = 16;

template <typename T>
std::byte* put_le(std::byte* out, T value) noexcept
{
    for (std::size_t i = 0; i < sizeof value; ++i)
        out[i] = static_cast<std::byte>(value >> (8 * i));
    return out + sizeof value;
}

std::byte* put_value_chunk(std::byte* out, uint64_t value, uint32_t id) noexcept
{
    out = put_le(out, value);
    out = put_le(out, id);
    return put_le(out, uint32_t{sizeof value});
}

} // namespace

uint32_t length(bool frame_id, bool timestamp) noexcept
{
    return image_tag_length + (frame_id ? value_chunk_length : 0) + (timestamp ? value_chunk_length : 0);
}

std::size_t write(std::span<std::byte> out, const contents& trailer) noexcept
{
    const auto bytes = length(trailer.with_frame_id, trailer.with_timestamp);
    if (out.size() < bytes)
        return 0;
    auto* p = put_le(out.data(), image_chunk_id);
    p = put_le(p, static_cast<uint32_t>(trailer.image_size));
    if (trailer.with_frame_id)
        p = put_value_chunk(p, trailer.frame_id, frame_id_chunk_id);
    if (trailer.with_timestamp)
        p = put_value_chunk(p, trailer.timestamp, timestamp_chunk_id);
    return bytes;
}

} // namespace VirtualCamera::chunk_trailer
