// The trailing-chunk parser over arbitrary payload ends; the first byte picks the byte order.
#include "gentl_producer/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool big_endian = (data[0] & 1) != 0;
    // A copy of exactly the payload, so that any read past its end is caught.
    std::vector<std::byte> payload(size - 1);
    for (size_t i = 1; i < size; ++i)
        payload[i - 1] = std::byte{data[i]};
    std::vector<GenTL::SINGLE_CHUNK_DATA> chunks;
    const int32_t result = GenTL::Producer::parse_trailing_chunks(payload.data(), payload.size(), big_endian, chunks);
    if (result != 0)
        return 0;
    // Every chunk found lies inside the payload.
    for (const auto& chunk : chunks)
        if (chunk.ChunkOffset < 0 || static_cast<size_t>(chunk.ChunkOffset) > payload.size() ||
            chunk.ChunkLength > payload.size() - static_cast<size_t>(chunk.ChunkOffset))
            std::abort();
    return 0;
}
