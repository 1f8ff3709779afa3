/*
 * Serves one numeric or boolean register by converting between raw bytes and a typed value: a read
 * fetches the value and then stores its bytes, a write loads the value and hands it to the setter.
 */
#pragma once
#include "util/RegisterMapEntry.h"

namespace GenTL::Producer::Util {

// A scalar register served by a getter and a setter; a missing one denies that direction.
template <RegisterScalar T>
struct ReadWrite final : RegisterMapEntry {
    ScalarGetter<T> get;
    ScalarSetter<T> set;

    ReadWrite(ScalarGetter<T> get, ScalarSetter<T> set) : get(std::move(get)), set(std::move(set)) {}

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override
    {
        if (!get)
            return Error(GC_ERR_ACCESS_DENIED);
        // For a 4-byte value, only offset 0 with size 4 gets through to the getter.
        if (offset != 0 || size != register_width<T>)
            return Error(GC_ERR_INVALID_PARAMETER);
        T value{};
        Error result = get(value);
        // A failed getter leaves the caller's buffer untouched.
        if (result.ok())
            store_scalar(value, buffer);
        return result;
    }

    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override
    {
        if (!set)
            return Error(GC_ERR_ACCESS_DENIED);
        if (offset != 0 || size != register_width<T>)
            return Error(GC_ERR_INVALID_PARAMETER);
        return set(load_scalar<T>(buffer));
    }
};

} // namespace GenTL::Producer::Util
