/*
 * Adapts register accesses at an offset to functions that start at the first byte, with one bounds
 * check shared by reads and writes.
 */
#include "util/ReadWriteSpan.h"

#include <vector>

namespace GenTL::Producer::Util {

Error ReadWriteSpan::check_bounds(uint64_t offset, size_t size) const
{
    if (size > max_length)
        return Error(GC_ERR_BUFFER_TOO_SMALL);
    // The subtraction cannot wrap because size is at most max_length here, whereas offset + size
    // could overflow. With max_length 16 and size 4, offset 12 passes and 13 fails.
    if (offset > max_length - size)
        return Error(GC_ERR_INVALID_ADDRESS);
    return {};
}

Error ReadWriteSpan::read(uint64_t offset, std::byte* buffer, size_t& size) const
{
    if (!get)
        return Error(GC_ERR_ACCESS_DENIED);
    if (Error bounds = check_bounds(offset, size); bounds.failed())
        return bounds;
    if (offset == 0)
        return get(std::span<std::byte>(buffer, size));

    // The bounds check caps this sum at max_length, which also limits the allocation.
    std::vector<std::byte> leading(offset + size);
    Error result = get(leading);
    if (result.ok())
        std::memcpy(buffer, leading.data() + offset, size);
    return result;
}

Error ReadWriteSpan::write(uint64_t offset, const std::byte* buffer, size_t& size) const
{
    if (!set)
        return Error(GC_ERR_ACCESS_DENIED);
    if (Error bounds = check_bounds(offset, size); bounds.failed())
        return bounds;
    if (offset != 0)
        return Error(GC_ERR_INVALID_ADDRESS);
    return set(std::span<const std::byte>(buffer, size));
}

} // namespace GenTL::Producer::Util
