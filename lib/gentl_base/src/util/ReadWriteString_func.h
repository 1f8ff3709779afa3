#pragma once
#include "util/RegisterMapEntry.h"

namespace GenTL::Producer::Util {

// A text register served by functions over whole texts; writes must start at the register's first byte.
struct ReadWriteString_func final : BoundedAccessor<TextGetter, TextSetter> {
    using BoundedAccessor::BoundedAccessor;

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override;
    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override;
};

} // namespace GenTL::Producer::Util
