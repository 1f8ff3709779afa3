#pragma once
#include "util/RegisterMapEntry.h"

#include <string>

namespace GenTL::Producer::Util {

template <typename T>
struct ValueRef;

// A register bound to a variable of the module; the hook runs after every write.
template <RegisterScalar T>
struct ValueRef<T> final : RegisterMapEntry {
    T* value;
    WriteHook on_write;

    ValueRef(T* value, WriteHook on_write) : value(value), on_write(std::move(on_write)) {}

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override
    {
        if (offset != 0 || size != register_width<T>)
            return Error(GC_ERR_INVALID_PARAMETER);
        store_scalar(*value, buffer);
        return {};
    }

    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override
    {
        if (offset != 0 || size != register_width<T>)
            return Error(GC_ERR_INVALID_PARAMETER);
        *value = load_scalar<T>(buffer);
        if (on_write)
            on_write();
        return {};
    }
};

// Reads of a text register: the text from the offset, zero bytes after its end.
Error read_text_register(std::string_view text, uint64_t max_length, uint64_t offset, std::byte* buffer, size_t size);

// A text variable; a write ends the text where the write ends.
template <>
struct ValueRef<std::string> final : RegisterMapEntry {
    std::string* value;
    WriteHook on_write;
    uint64_t max_length;

    ValueRef(uint64_t max_length, std::string* value, WriteHook on_write)
        : value(value), on_write(std::move(on_write)), max_length(max_length)
    {
    }

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override;
    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override;
};

// A text that registers may only read, such as the module's GenApi document, whose URL
// carries its hash and length.
template <>
struct ValueRef<const std::string> final : RegisterMapEntry {
    const std::string* value;
    uint64_t max_length;

    ValueRef(uint64_t max_length, const std::string* value) : value(value), max_length(max_length) {}

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override;
    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override;
};

} // namespace GenTL::Producer::Util
