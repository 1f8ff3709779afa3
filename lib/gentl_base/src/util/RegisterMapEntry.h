#pragma once
#include "util/Error.h"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace GenTL::Producer::Util {

static_assert(std::endian::native == std::endian::little, "register values travel little-endian");

// What stands behind one register: the map passes each access with its offset into the register.
// `size` is in/out: an entry may lower it to the number of bytes it delivered or took.
class RegisterMapEntry {
public:
    virtual ~RegisterMapEntry() = default;
    virtual Error read(uint64_t offset, std::byte* buffer, size_t& size) const = 0;
    virtual Error write(uint64_t offset, const std::byte* buffer, size_t& size) const = 0;
};

// The value types a scalar register carries.
template <typename T>
concept RegisterScalar = std::same_as<T, int32_t> || std::same_as<T, uint32_t> || std::same_as<T, float> ||
                         std::same_as<T, double> || std::same_as<T, int64_t> || std::same_as<T, uint64_t> ||
                         std::same_as<T, bool>;

template <RegisterScalar T>
inline constexpr size_t register_width = sizeof(T);
static_assert(register_width<bool> == 1);

// Booleans travel as one byte, 0 or 1 when read; any non-zero byte written means true.
template <RegisterScalar T>
void store_scalar(T value, std::byte* buffer) noexcept
{
    if constexpr (std::same_as<T, bool>)
        buffer[0] = std::byte{value ? uint8_t{1} : uint8_t{0}};
    else
        std::memcpy(buffer, &value, sizeof(T));
}

template <RegisterScalar T>
T load_scalar(const std::byte* buffer) noexcept
{
    if constexpr (std::same_as<T, bool>) {
        return buffer[0] != std::byte{0};
    } else {
        T value;
        std::memcpy(&value, buffer, sizeof(T));
        return value;
    }
}

// Feature logic reaches the registers through these function objects; any of them may be empty.
using WriteHook = std::function<void()>;
template <RegisterScalar T>
using ScalarGetter = std::function<Error(T&)>;
template <RegisterScalar T>
using ScalarSetter = std::function<Error(T)>;
using StringGetter = std::function<Error(char* buffer, size_t size)>;
using StringSetter = std::function<Error(const char* buffer, size_t size)>;
using TextGetter = std::function<Error(std::string& text)>;
using TextSetter = std::function<Error(std::string_view text)>;
using SpanGetter = std::function<Error(std::span<std::byte>)>;
using SpanSetter = std::function<Error(std::span<const std::byte>)>;
using IndexedGetter = std::function<Error(uint64_t index, int64_t& value)>;
using IndexedSetter = std::function<Error(uint64_t index, int64_t value)>;
using CommandAction = std::function<Error()>;

// A register of at most `max_length` bytes served by a getter and a setter.
template <typename Getter, typename Setter>
struct BoundedAccessor : RegisterMapEntry {
    Getter get;
    Setter set;
    uint64_t max_length;

    BoundedAccessor(uint64_t max_length, Getter get, Setter set)
        : get(std::move(get)), set(std::move(set)), max_length(max_length)
    {
    }
};

} // namespace GenTL::Producer::Util
