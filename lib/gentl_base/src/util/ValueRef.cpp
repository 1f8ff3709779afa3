/*
 * Serves text registers: reads and writes at byte offsets over a std::string reached by pointer,
 * bounded by max_length. Both readers share one helper that pads with zeros, so a read may run
 * past the text's end, and the const variant refuses writes.
 */
#include "util/ValueRef.h"

#include <algorithm>

namespace GenTL::Producer::Util {

Error read_text_register(std::string_view text, uint64_t max_length, uint64_t offset, std::byte* buffer, size_t size)
{
    // The size is compared first so that the subtraction cannot wrap: with max_length 16 and size
    // 4, offsets up to 12 pass.
    if (size > max_length || offset > max_length - size)
        return Error(GC_ERR_INVALID_ADDRESS);
    size_t copied = 0;
    if (offset < text.size()) {
        copied = std::min<size_t>(size, text.size() - offset);
        std::memcpy(buffer, text.data() + offset, copied);
    }
    std::memset(buffer + copied, 0, size - copied);
    return {};
}

Error ValueRef<std::string>::read(uint64_t offset, std::byte* buffer, size_t& size) const
{
    return read_text_register(*value, max_length, offset, buffer, size);
}

Error ValueRef<std::string>::write(uint64_t offset, const std::byte* buffer, size_t& size) const
{
    if (size > max_length)
        return Error(GC_ERR_INVALID_ADDRESS);
    if (offset > max_length - size)
        return Error(GC_ERR_BUFFER_TOO_SMALL);
    // Keep the bytes before the offset, pad with zeros up to it, and end with the written bytes.
    value->resize(offset + size, '\0');
    std::memcpy(value->data() + offset, buffer, size);
    // The hook runs last, so it sees the text already stored.
    if (on_write)
        on_write();
    return {};
}

Error ValueRef<const std::string>::read(uint64_t offset, std::byte* buffer, size_t& size) const
{
    return read_text_register(*value, max_length, offset, buffer, size);
}

Error ValueRef<const std::string>::write(uint64_t, const std::byte*, size_t&) const
{
    return Error(GC_ERR_ACCESS_DENIED);
}

} // namespace GenTL::Producer::Util
