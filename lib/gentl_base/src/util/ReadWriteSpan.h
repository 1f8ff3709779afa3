#pragma once
#include "util/RegisterMapEntry.h"

namespace GenTL::Producer::Util {

// A byte register served by functions over spans. The functions see the register from its first
// byte: a read at an offset asks for the leading bytes up to the end of the request and delivers
// its tail, and a write must start at the first byte, since the setter cannot be told the offset.
struct ReadWriteSpan final : BoundedAccessor<SpanGetter, SpanSetter> {
    using BoundedAccessor::BoundedAccessor;

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override;
    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override;

private:
    Error check_bounds(uint64_t offset, size_t size) const;
};

} // namespace GenTL::Producer::Util
