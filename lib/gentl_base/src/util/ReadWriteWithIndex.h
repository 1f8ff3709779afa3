#pragma once
#include "util/RegisterMapEntry.h"

namespace GenTL::Producer::Util {

// An array of 8-byte integers, one element per aligned 8-byte access.
struct ReadWriteWithIndex final : RegisterMapEntry {
    uint64_t count;
    IndexedGetter get;
    IndexedSetter set;

    ReadWriteWithIndex(uint64_t count, IndexedGetter get, IndexedSetter set)
        : count(count), get(std::move(get)), set(std::move(set))
    {
    }

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override;
    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override;

private:
    Expected<uint64_t> index_of(uint64_t offset, size_t size) const;
};

} // namespace GenTL::Producer::Util
