#pragma once
#include "util/RegisterMapEntry.h"

namespace GenTL::Producer::Util {

// A text register whose getter fills a character buffer; partial reads go through a scratch copy
// of the whole register, writes must start at the register's first byte.
struct ReadWriteString final : BoundedAccessor<StringGetter, StringSetter> {
    using BoundedAccessor::BoundedAccessor;

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override;
    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override;
};

// Text registers are written from their first byte, by a setter, and at most whole: refuses the
// others and cuts `size` to the register.
Error limit_text_write(uint64_t offset, bool has_setter, uint64_t max_length, size_t& size);

} // namespace GenTL::Producer::Util
