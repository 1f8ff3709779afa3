#include "util/ReadWriteString_func.h"

#include "util/ReadWriteString.h"
#include "util/ValueRef.h"

namespace GenTL::Producer::Util {

Error ReadWriteString_func::read(uint64_t offset, std::byte* buffer, size_t& size) const
{
    if (!get)
        return Error(GC_ERR_ACCESS_DENIED);
    std::string text;
    if (Error result = get(text); result.failed())
        return result;
    if (text.size() > max_length)
        text.resize(max_length);
    // Every byte asked for is written: a consumer takes a short answer for a failed read.
    return read_text_register(text, max_length, offset, buffer, size);
}

Error ReadWriteString_func::write(uint64_t offset, const std::byte* buffer, size_t& size) const
{
    if (Error refused = limit_text_write(offset, static_cast<bool>(set), max_length, size); refused.failed())
        return refused;
    // A register-sized write carries the text padded with zeros; the padding is not part of it.
    std::string_view text(reinterpret_cast<const char*>(buffer), size);
    const size_t end = text.find_last_not_of('\0');
    text = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
    return set(text);
}

} // namespace GenTL::Producer::Util
