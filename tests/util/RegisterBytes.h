/*
 * Copies values and text to and from byte vectors as they lie in memory, so numbers come out in
 * the host's byte order and embedded zeros survive.
 */
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace GenTL::Producer::Util::Testing {

inline std::vector<std::byte> bytes_of(std::string_view text)
{
    std::vector<std::byte> bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

inline std::string text_of(const std::vector<std::byte>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// T must be trivially copyable, because its bytes are copied raw.
template <typename T>
std::vector<std::byte> bytes_of_value(const T& value)
{
    std::vector<std::byte> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

} // namespace GenTL::Producer::Util::Testing
