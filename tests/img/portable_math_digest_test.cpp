#include "portable_math_ranges.h"

#include <img/portable_math.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <iterator>
#include <string>
#include <vector>

// The portable functions give the same bits on every platform: a digest of their results over fixed ranges of
// arguments, checked against the digests this table holds, which a Linux x86-64 build gave. A build whose
// results differ in one bit anywhere fails here.
namespace {

namespace m = img::math;
namespace r = portable_math_ranges;

// FNV-1a over the results' bits; every NaN counts alike, as systems differ in the sign of the NaN they make.
class digest
{
public:
    void add(double value) noexcept { add_bits(value != value ? 0x7ff8000000000000u : std::bit_cast<uint64_t>(value)); }
    void add(float value) noexcept { add_bits(value != value ? 0x7fc00000u : std::bit_cast<uint32_t>(value)); }
    void add(int64_t value) noexcept { add_bits(static_cast<uint64_t>(value)); }
    uint64_t value() const noexcept { return hash_; }

private:
    void add_bits(uint64_t bits) noexcept
    {
        for (int i = 0; i < 8; ++i)
            hash_ = (hash_ ^ ((bits >> (8 * i)) & 0xffu)) * 0x100000001b3u;
    }

    uint64_t hash_ = 0xcbf29ce484222325u;
};

struct named_digest
{
    std::string name;
    uint64_t value;
};

// One digest per range: of `add(digest, arguments...)` for every arguments of the range.
template <typename Visitor, std::size_t count, typename Add>
void add_digests(std::vector<named_digest>& digests, const char* function, const r::range<Visitor> (&ranges)[count],
                 Add add)
{
    for (const auto& range : ranges) {
        digest d;
        range.each([&](auto... arguments) { add(d, arguments...); });
        std::string name = function;
        name.append(" ").append(range.name);
        digests.push_back({name, d.value()});
    }
}

std::vector<named_digest> computed_digests()
{
    std::vector<named_digest> digests;
    add_digests(digests, "pow(float)", r::float_pow_ranges, [](digest& d, float x, float y) { d.add(m::pow(x, y)); });
    add_digests(digests, "pow(double)", r::double_pow_ranges,
                [](digest& d, double x, double y) { d.add(m::pow(x, y)); });
    add_digests(digests, "exp", r::exp_ranges, [](digest& d, float x) { d.add(m::exp(x)); });
    add_digests(digests, "log", r::log_ranges, [](digest& d, float x) { d.add(m::log(x)); });
    add_digests(digests, "sin and cos", r::sine_ranges, [](digest& d, float x) {
        d.add(m::sin(x));
        d.add(m::cos(x));
    });
    add_digests(digests, "atan2", r::atan2_ranges, [](digest& d, double y, double x) { d.add(m::atan2(y, x)); });
    add_digests(digests, "round and llround", r::round_ranges, [](digest& d, double x) {
        d.add(m::round(x));
        d.add(m::llround(x));
    });
    return digests;
}

struct known_digest
{
    const char* name;
    uint64_t value;
};

// What a Linux x86-64 build gives.
constexpr known_digest known_digests[] = {
    {"pow(float) gamma tables", 0x70e62ee35caec87e},
    {"pow(float) gain factors", 0x238e7dcad45e52e5},
    {"pow(float) vignetting", 0xbaa6918f0eb6e737},
    {"pow(float) tone curve", 0x7f21942aee735aa9},
    {"pow(float) spread", 0x8542dde67e4963c3},
    {"pow(double) gamma table", 0x3cf74f64972ea550},
    {"pow(double) gain factor", 0x356e2ca8edb306cc},
    {"pow(double) spread near 1", 0x8a4ef9f747d1e6cf},
    {"pow(double) spread of exponents", 0x10b95efd289eb46d},
    {"pow(double) near 1 to large powers", 0xf6ba27b6d2531f86},
    {"exp tone mapping", 0xa1d49d8a43d2703d},
    {"exp float range", 0xaf62df5a1c575220},
    {"log tone mapping", 0xc5176a9cf6d86797},
    {"log positive floats", 0x632b762b4e5b7445},
    {"sin and cos hue angles", 0xf38c511d7b0c24d4},
    {"sin and cos finite floats", 0xaf0d6a728d2d04f5},
    {"atan2 8-bit Stokes parameters", 0x71e9a78cfdf65f7},
    {"atan2 16-bit Stokes parameters", 0x2a83944888cd9368},
    {"atan2 short fractions", 0xe11dd797572567e9},
    {"atan2 spread", 0x20166d9f030569e4},
    {"atan2 spread near 1", 0x9df833fa0966c2ee},
    {"round and llround halves", 0xa9abf0781015d29e},
    {"round and llround spread", 0xa906e5759046d8c3},
};

TEST(PortableMathDigest, ResultsAreTheSameBitsOnEveryPlatform)
{
    const auto digests = computed_digests();
    EXPECT_EQ(digests.size(), std::size(known_digests));
    for (std::size_t i = 0; i < digests.size(); ++i) {
        const known_digest* known = i < std::size(known_digests) ? &known_digests[i] : nullptr;
        EXPECT_TRUE(known && digests[i].name == known->name && digests[i].value == known->value)
            << "this build gives {\"" << digests[i].name << "\", 0x" << std::hex << digests[i].value << "}";
    }
}

} // namespace
