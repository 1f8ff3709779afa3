/*
 * Turns byte offsets into an integer array register into element indexes and calls the getter or
 * setter with them. Both directions first check that their function exists, then let index_of
 * refuse a bad access, so the function receives an index below count.
 */
#include "util/ReadWriteWithIndex.h"

namespace GenTL::Producer::Util {

namespace {
constexpr size_t element_size = sizeof(int64_t);
}

Expected<uint64_t> ReadWriteWithIndex::index_of(uint64_t offset, size_t size) const
{
    if (size != element_size)
        return Error(GC_ERR_INVALID_PARAMETER, "Integer register of size 8 does not support any other read length.");
    // Offset 16 selects element 2; offset 12 would straddle elements 1 and 2.
    if (offset % element_size != 0)
        return Error(GC_ERR_INVALID_ADDRESS,
                     "Integer register of size 8 does not support any other alignment then 8.");
    const uint64_t index = offset / element_size;
    // With count 4 the last accepted offset is 24, and a count of 0 refuses them all.
    if (index >= count)
        return Error(GC_ERR_INVALID_PARAMETER, "Index {} requested of Integer register with size == {}.", index,
                     count);
    return index;
}

Error ReadWriteWithIndex::read(uint64_t offset, std::byte* buffer, size_t& size) const
{
    if (!get)
        return Error(GC_ERR_ACCESS_DENIED, "WriteOnly register");
    auto index = index_of(offset, size);
    if (!index)
        return std::move(index).error();
    int64_t value = 0;
    Error result = get(*index, value);
    if (result.ok())
        store_scalar(value, buffer);
    return result;
}

Error ReadWriteWithIndex::write(uint64_t offset, const std::byte* buffer, size_t& size) const
{
    if (!set)
        return Error(GC_ERR_ACCESS_DENIED, "ReadOnly register");
    auto index = index_of(offset, size);
    if (!index)
        return std::move(index).error();
    return set(*index, load_scalar<int64_t>(buffer));
}

} // namespace GenTL::Producer::Util
