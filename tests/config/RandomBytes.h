#pragma once
#include <cstddef>
#include <random>
#include <string>

// Bytes of a fixed pseudo-random sequence: a large file that is no JSON at all.
inline std::string random_bytes(std::size_t count)
{
    std::mt19937 generator(19);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(generator));
    return bytes;
}
