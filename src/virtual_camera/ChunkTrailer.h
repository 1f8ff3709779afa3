#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace VirtualCamera::chunk_trailer {

inline constexpr uint32_t image_chunk_id = 0x12340001;
inline constexpr uint32_t timestamp_chunk_id = 0x12340002;
inline constexpr uint32_t frame_id_chunk_id = 0x12340003;

uint32_t length(bool frame_id, bool timestamp) noexcept;

// Byte order of the ID and length after each chunk: GigE Vision devices write them big-endian, as a
// GigE Vision chunk parser reads them; the others little-endian. Chunk values stay little-endian.
std::endian tag_order(std::string_view tl_type) noexcept;

struct contents
{
    uint64_t image_size = 0; // its low 32 bits are written
    uint64_t frame_id = 0;
    uint64_t timestamp = 0;
    bool with_frame_id = false;
    bool with_timestamp = false;
    std::endian tags = std::endian::little;
};

// Writes the trailer at the start of out: the image tag, then the frame-id and timestamp chunks that are
// enabled. Returns the bytes written, or 0 (nothing written) when out is too short.
std::size_t write(std::span<std::byte> out, const contents& trailer) noexcept;

} // namespace VirtualCamera::chunk_trailer
