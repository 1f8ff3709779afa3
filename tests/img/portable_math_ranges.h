#pragma once

// The arguments the producer gives each portable function, and a spread of others, as fixed lists that every
// platform makes alike: built from whole numbers and bit patterns, and from arithmetic whose every product is exact
// (a compiler may fuse a multiply and an add, as g++ does for aarch64), never from a library's random
// distributions or from a C library function. Each draw of the generator is a statement of its own, as the order
// in which a call's arguments are evaluated differs between compilers.

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace portable_math_ranges {

// A 64-bit generator of one fixed sequence (splitmix64).
class bit_source
{
public:
    explicit bit_source(uint64_t seed) : state_(seed) {}

    uint64_t next() noexcept
    {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    // A whole number in [low, high].
    int64_t between(int64_t low, int64_t high) noexcept
    {
        return low + static_cast<int64_t>(next() % static_cast<uint64_t>(high - low + 1));
    }

private:
    uint64_t state_;
};

// A positive double of 53 random bits with an exponent in [low, high].
inline double positive_double(bit_source& bits, int low, int high)
{
    const auto exponent = static_cast<uint64_t>(bits.between(low, high) + 1023);
    const uint64_t fraction = bits.next() >> 12;
    return std::bit_cast<double>((exponent << 52) | fraction);
}

// The same with a random sign.
inline double signed_double(bit_source& bits, int low, int high)
{
    const bool negative = (bits.next() & 1) != 0;
    const double magnitude = positive_double(bits, low, high);
    return negative ? -magnitude : magnitude;
}

using float_pair = std::function<void(float, float)>;
using double_pair = std::function<void(double, double)>;
using one_float = std::function<void(float)>;
using one_double = std::function<void(double)>;

template <typename Visitor>
struct range
{
    const char* name;
    void (*each)(const Visitor&);
};

// pow(float): the gamma tables (i / 65536 and i / 255 to gammas 0.1 to 9.9), the gain factor 10^(dB / 20), the
// vignetting's t^power, the tone curve's v^exponent, and a spread.
inline const range<float_pair> float_pow_ranges[] = {
    {"gamma tables",
     [](const float_pair& f) {
         for (int g = 1; g < 100; ++g) {
             const float gamma = static_cast<float>(g) / 10.f;
             for (int i = 0; i < 65536; i += 61)
                 f(static_cast<float>(i) / 65536.f, gamma);
             for (int i = 0; i < 256; ++i)
                 f(static_cast<float>(i) / 255.f, gamma);
         }
     }},
    {"gain factors",
     [](const float_pair& f) {
         for (int centi_db = -6000; centi_db <= 6000; ++centi_db)
             f(10.f, static_cast<float>(centi_db) / 100.f / 20.f);
     }},
    {"vignetting",
     [](const float_pair& f) {
         for (int p = 10; p <= 195; p += 5)
             for (int i = 0; i <= 1024; ++i)
                 f(static_cast<float>(i) / 1024.f, static_cast<float>(p) / 100.f);
     }},
    {"tone curve",
     [](const float_pair& f) {
         for (int e = 1; e <= 40; ++e)
             for (int i = 1; i < 65536; i += 37)
                 f(static_cast<float>(i) * 0x1p-16f + 0.2f, static_cast<float>(e) / 40.f);
     }},
    {"spread",
     [](const float_pair& f) {
         bit_source bits(1);
         for (int i = 0; i < 40000; ++i) {
             const auto x = static_cast<float>(positive_double(bits, -30, 30));
             f(x, static_cast<float>(bits.between(-20000, 20000)) / 1000.f);
         }
     }},
};

// pow(double): the sensor's gamma table (i / 255 to gammas 0.01 to 9.99) and gain factor, spreads, and bases next to 1
// to the large powers that keep the result finite, and beyond.
inline const range<double_pair> double_pow_ranges[] = {
    {"gamma table",
     [](const double_pair& f) {
         for (int g = 1; g < 1000; g += 3)
             for (int i = 0; i < 256; ++i)
                 f(i / 255.0, g / 100.0);
     }},
    {"gain factor",
     [](const double_pair& f) {
         for (int milli_db = -60000; milli_db <= 60000; milli_db += 7)
             f(10.0, milli_db / 1000.0 / 20.0);
     }},
    {"spread near 1",
     [](const double_pair& f) {
         bit_source bits(2);
         for (int i = 0; i < 40000; ++i) {
             const double x = static_cast<double>(bits.next() >> 11) * 0x1p-52;
             f(x, static_cast<double>(bits.between(-700000, 700000)) / 1000.0);
         }
     }},
    {"spread of exponents",
     [](const double_pair& f) {
         bit_source bits(3);
         for (int i = 0; i < 40000; ++i) {
             const double x = positive_double(bits, -1000, 1000);
             f(x, static_cast<double>(bits.between(-1000000, 1000000)) / 1000000.0);
         }
     }},
    {"near 1 to large powers",
     [](const double_pair& f) {
         for (int i = 1; i <= 64; ++i)
             for (int n = 40; n <= 66; ++n)
                 for (int j = 0; j < 8; ++j) {
                     const double power_of_two = std::bit_cast<double>(static_cast<uint64_t>(n - 3 + 1023) << 52);
                     const double y = static_cast<double>(8 + j) * power_of_two; // (1 + j/8) 2^n
                     f(1.0 - i * 0x1p-53, y);
                     f(1.0 - i * 0x1p-53, -y);
                     f(1.0 + i * 0x1p-52, y);
                     f(1.0 + i * 0x1p-52, -y);
                 }
     }},
};

// exp(float): the tone mapping's e^-exposure and geometric mean, and every float in [-104, 89] a step apart.
inline const range<one_float> exp_ranges[] = {
    {"tone mapping",
     [](const one_float& f) {
         for (int i = -12 * 4096; i <= 8 * 4096; i += 3)
             f(static_cast<float>(i) / 4096.f);
     }},
    {"float range",
     [](const one_float& f) {
         for (uint32_t bits = 0; bits < 0x42b20000u; bits += 10007) { // below 89
             f(std::bit_cast<float>(bits));
             if (bits < 0x42d00000u) // above -104
                 f(-std::bit_cast<float>(bits));
         }
     }},
};

// log(float): the tone mapping's table of ln(i / 65535 + 2.3e-5), and every positive float a step apart.
inline const range<one_float> log_ranges[] = {
    {"tone mapping",
     [](const one_float& f) {
         for (int i = 0; i < 65536; ++i)
             f(static_cast<float>(i) / 65535.f + 2.3e-5f);
     }},
    {"positive floats",
     [](const one_float& f) {
         for (uint32_t bits = 1; bits < 0x7f800000u; bits += 16411)
             f(std::bit_cast<float>(bits));
     }},
};

// sin and cos (float): the hue rotation's angles (hue x pi), and every finite float a step apart.
inline const range<one_float> sine_ranges[] = {
    {"hue angles",
     [](const one_float& f) {
         for (int i = -65536; i <= 65536; i += 3)
             f(static_cast<float>(i) / 16384.f * 3.14159274f);
     }},
    {"finite floats",
     [](const one_float& f) {
         for (uint32_t bits = 0; bits < 0x7f800000u; bits += 32749) {
             f(std::bit_cast<float>(bits));
             f(-std::bit_cast<float>(bits));
         }
     }},
};

struct exponents
{
    int low, high;
};

// 100000 pairs of signed doubles, y's and x's exponents in their ranges.
inline void signed_pairs(const double_pair& f, uint64_t seed, exponents of_y, exponents of_x)
{
    bit_source bits(seed);
    for (int i = 0; i < 100000; ++i) {
        const double y = signed_double(bits, of_y.low, of_y.high);
        const double x = signed_double(bits, of_x.low, of_x.high);
        f(y, x);
    }
}

// atan2: the polarization's Stokes parameters (every 8-bit pair, 16-bit pairs a step apart), short numbers of all
// sizes, and spreads.
inline const range<double_pair> atan2_ranges[] = {
    {"8-bit Stokes parameters",
     [](const double_pair& f) {
         for (int s2 = -255; s2 <= 255; ++s2)
             for (int s1 = -255; s1 <= 255; ++s1)
                 f(s2, s1);
     }},
    {"16-bit Stokes parameters",
     [](const double_pair& f) {
         bit_source bits(4);
         for (int i = 0; i < 100000; ++i) {
             const auto s2 = static_cast<double>(bits.between(-65535, 65535));
             const auto s1 = static_cast<double>(bits.between(-65535, 65535));
             f(s2, s1);
         }
     }},
    {"short fractions",
     [](const double_pair& f) {
         bit_source bits(8);
         for (int i = 0; i < 100000; ++i) { // 20-bit whole numbers times powers of 2 from 2^-40 to 2^40
             const auto y = static_cast<double>(bits.between(-(1 << 20), 1 << 20));
             const auto y_scale = std::bit_cast<double>(static_cast<uint64_t>(bits.between(-40, 40) + 1023) << 52);
             const auto x = static_cast<double>(bits.between(-(1 << 20), 1 << 20));
             const auto x_scale = std::bit_cast<double>(static_cast<uint64_t>(bits.between(-40, 40) + 1023) << 52);
             f(y * y_scale, x * x_scale);
         }
     }},
    {"spread", [](const double_pair& f) { signed_pairs(f, 5, {-1022, 1023}, {-80, 80}); }},
    {"spread near 1", [](const double_pair& f) { signed_pairs(f, 6, {-3, 0}, {-3, 0}); }},
};

// round and llround: the polarization's scaled angles and magnitudes, halves and their neighbours, and a spread.
inline const range<one_double> round_ranges[] = {
    {"halves",
     [](const one_double& f) {
         for (int i = -70000; i <= 70000; ++i) {
             const uint64_t half = std::bit_cast<uint64_t>(i + 0.5);
             for (const uint64_t bits : {half - 1, half, half + 1}) // the magnitudes an ulp below and above
                 f(std::bit_cast<double>(bits));
         }
     }},
    {"spread",
     [](const one_double& f) {
         bit_source bits(7);
         for (int i = 0; i < 100000; ++i)
             f(signed_double(bits, -60, 62));
     }},
};

} // namespace portable_math_ranges
