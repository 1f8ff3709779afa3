/*
 * Serves text registers through character-buffer functions: a request that starts at 0 and fits is
 * filled in place, others are cut from a scratch copy.
 */
#include "util/ReadWriteString.h"

#include <algorithm>
#include <vector>

namespace GenTL::Producer::Util {

Error ReadWriteString::read(uint64_t offset, std::byte* buffer, size_t& size) const
{
    if (!get)
        return Error(GC_ERR_ACCESS_DENIED);
    if (offset == 0 && size <= max_length) {
        // The getter writes the text and its terminator only; the rest of the answer reads as zeros.
        std::memset(buffer, 0, size);
        return get(reinterpret_cast<char*>(buffer), size);
    }

    // Oversized requests from offset 0 come here too, so the getter is not offered more than
    // max_length bytes.
    std::vector<char> scratch(max_length, '\0');
    if (Error result = get(scratch.data(), scratch.size()); result.failed())
        return result;
    // With max_length 64, offset 60 and size 16, 4 bytes are delivered. An offset of 64 or more
    // succeeds with 0 bytes; testing it first keeps the subtraction from wrapping.
    const size_t delivered = offset < max_length ? std::min<uint64_t>(size, max_length - offset) : 0;
    if (delivered > 0)
        std::memcpy(buffer, scratch.data() + offset, delivered);
    size = delivered;
    return {};
}

Error limit_text_write(uint64_t offset, bool has_setter, uint64_t max_length, size_t& size)
{
    if (offset != 0)
        return Error(GC_ERR_INVALID_ADDRESS);
    if (!has_setter)
        return Error(GC_ERR_ACCESS_DENIED);
    size = std::min<uint64_t>(size, max_length);
    return {};
}

Error ReadWriteString::write(uint64_t offset, const std::byte* buffer, size_t& size) const
{
    if (Error refused = limit_text_write(offset, static_cast<bool>(set), max_length, size); refused.failed())
        return refused;
    return set(reinterpret_cast<const char*>(buffer), size);
}

} // namespace GenTL::Producer::Util
