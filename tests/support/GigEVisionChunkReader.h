#pragma once
// A GigE Vision chunk reader written from the protocol's layout, independent of the producer's parser: the
// payload is a sequence of chunks, each one's data followed by its 32-bit ID and its 32-bit data length, both
// big-endian; the reader walks from the end of the payload to its start, and every byte belongs to a chunk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace GenTL::Testing {

struct GigEVisionChunk {
    uint32_t id = 0;
    size_t offset = 0; // of the chunk's data from the payload's start
    size_t length = 0;
};

inline uint32_t big_endian_word(const uint8_t* at)
{
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | uint32_t{at[3]};
}

// The chunks from the first to the last; nothing when the payload does not parse.
inline std::optional<std::vector<GigEVisionChunk>> read_gige_vision_chunks(const uint8_t* payload, size_t size)
{
    constexpr size_t tag_size = 8;
    std::vector<GigEVisionChunk> chunks;
    size_t end = size;
    while (end > 0) {
        if (end < tag_size)
            return std::nullopt;
        const uint32_t id = big_endian_word(payload + end - tag_size);
        const uint32_t length = big_endian_word(payload + end - 4);
        if (length % 4 != 0 || length > end - tag_size)
            return std::nullopt;
        end -= tag_size + length;
        chunks.insert(chunks.begin(), {id, end, length});
    }
    return chunks;
}

} // namespace GenTL::Testing
