/*
 * Converts between four-character names and packed 32-bit codes, for lists and single codes.
 */
#pragma once

#include <img/fourcc.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// FourCC lists written and printed by name, for readable expectations.
inline std::vector<uint32_t> fourccs(std::initializer_list<const char*> names)
{
    // Each name needs four characters, since n[0] to n[3] are read: "Y16 " must keep its space.
    std::vector<uint32_t> out;
    for (const char* n : names)
        out.push_back(img::make_fourcc(n[0], n[1], n[2], n[3]));
    return out;
}

inline uint32_t fcc(const char* n)
{
    return img::make_fourcc(n[0], n[1], n[2], n[3]);
}

// The first character comes from the lowest byte, the reverse of make_fourcc.
inline std::vector<std::string> names_of(const std::vector<uint32_t>& list)
{
    std::vector<std::string> out;
    for (const auto f : list)
        out.push_back(std::string{static_cast<char>(f), static_cast<char>(f >> 8), static_cast<char>(f >> 16),
                                  static_cast<char>(f >> 24)});
    return out;
}
