#pragma once
// The "local:" URL under which a port offers its document from its own register space.
#include <cstdint>
#include <string>
#include <string_view>

namespace genicam_gen {

// 64-bit FNV-1a over the bytes of `text`, whatever hash the standard library offers.
std::uint64_t fnv1a_64(std::string_view text);

// "local:<name>_<hash>.xml;<address>;<length>?SchemaVersion=1.1.0", the numbers in upper-case hexadecimal;
// the length counts the text without a terminating NUL.
std::string make_local_url(std::string_view name, std::uint64_t address, std::string_view document);
std::string make_local_url(std::string_view name, std::uint64_t address, std::uint64_t length, std::uint64_t hash);

}  // namespace genicam_gen
