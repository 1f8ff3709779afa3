#include "image_buffer.h"

#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/neon/neon_tables.h>
#include <pixel_convert/portable/portable_registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The NEON YUV kernels: the integer rule exhaustively against its definition and the portable rule, the
// repacking kernels bit for bit against the portable ones, the block tails and the sizes each row declines.
namespace pixel_convert_test {
namespace {

enum class backend { neon, portable };

pixel_convert::conversion_fn conversion_on(backend from, const img::img_type& dst, const img::img_type& src)
{
    const auto table = from == backend::neon ? pixel_convert::neon::get_neon_backend_table()
                                             : pixel_convert::portable::get_portable_backend_table();
    return pixel_convert::find_backend_conversion(table, dst, src);
}

// Converts through one backend alone; false when it has no conversion for the pair at that size.
bool convert_on(backend from, image_buffer& dst, image_buffer& src)
{
    const auto fn = conversion_on(from, type_of(dst), type_of(src));
    if (fn == nullptr)
        return false;
    fn(dst.descriptor(), src.descriptor());
    return true;
}

struct bgr
{
    int b;
    int g;
    int r;
};

// The NEON form of the integer rule, from its definition: halves round up, the shift is arithmetic.
bgr neon_rule(int y, int u, int v)
{
    const auto channel = [](int numerator) { return std::clamp((numerator + 32) >> 6, 0, 255); };
    return {channel(64 * y + 111 * (u - 128)), channel(64 * y - 45 * (v - 128) - 22 * (u - 128)),
            channel(64 * y + 88 * (v - 128))};
}

// How far the NEON rule may lie from the portable one, by channel (0 blue, 1 green, 2 red): blue and red equal
// or one higher, green from two lower to three higher.
bool integer_rule_allows(int channel, int difference)
{
    return channel == 1 ? difference >= -2 && difference <= 3 : difference >= 0 && difference <= 1;
}

bool within_rule_agreement(const bgr& neon, const bgr& portable)
{
    return integer_rule_allows(0, neon.b - portable.b) && integer_rule_allows(1, neon.g - portable.g) &&
           integer_rule_allows(2, neon.r - portable.r);
}

bgr pixel_of(image_buffer& image, int32_t x, int32_t y)
{
    const int bytes = image.code() == fourcc("BGR4") ? 4 : 3;
    const uint8_t* pixel = image.row(0, y) + bytes * x;
    return {pixel[0], pixel[1], pixel[2]};
}

// A "YU8p" image whose planes hold these functions of (x, y).
template <typename Y, typename U, typename V>
image_buffer planar_image(int32_t width, int32_t height, Y y_at, U u_at, V v_at)
{
    image_buffer image("YU8p", width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            image.row(0, y)[x] = static_cast<uint8_t>(y_at(x, y));
            image.row(1, y)[x] = static_cast<uint8_t>(u_at(x, y));
            image.row(2, y)[x] = static_cast<uint8_t>(v_at(x, y));
        }
    return image;
}

// The same samples in another YUV layout, through the portable backend ("UYVY" as "YUY2" with each byte pair
// swapped); chroma that is constant over each group (and row pair for "I420") is kept exactly.
void repack(image_buffer& dst, image_buffer& planar)
{
    if (dst.code() == planar.code()) {
        for (int p = 0; p < 3; ++p)
            for (int32_t y = 0; y < planar.height(); ++y)
                dst.set_line(p, y, planar.line(p, y));
        return;
    }
    if (dst.code() == fourcc("UYVY")) {
        image_buffer yuy2("YUY2", planar.width(), planar.height());
        repack(yuy2, planar);
        for (int32_t y = 0; y < planar.height(); ++y) {
            auto line = yuy2.line(0, y);
            for (size_t i = 0; i + 1 < line.size(); i += 2)
                std::swap(line[i], line[i + 1]);
            dst.set_line(0, y, line);
        }
        return;
    }
    ASSERT_TRUE(convert_on(backend::portable, dst, planar)) << name_of(dst.code());
}

// Every (Y, U, V) once: for each U an image 256 wide whose pixel (x, row) has Y = x and V = row / rows_per_v.
struct exhaustive_case
{
    const char* src;
    const char* dst;
    int rows_per_v;
};

class NeonYuvExhaustive : public testing::TestWithParam<exhaustive_case>
{};

TEST_P(NeonYuvExhaustive, EveryYuvFollowsTheRuleAndStaysNearThePortableOne)
{
    const auto c = GetParam();
    const int32_t height = 256 * c.rows_per_v;
    int u = 0;
    image_buffer planar = planar_image(
        256, height, [](int32_t x, int32_t) { return x; }, [&](int32_t, int32_t) { return u; },
        [&](int32_t, int32_t y) { return y / c.rows_per_v; });
    image_buffer src(c.src, 256, height);
    image_buffer neon(c.dst, 256, height);
    image_buffer portable(c.dst, 256, height);
    for (u = 0; u < 256; ++u) {
        for (int32_t y = 0; y < height; ++y)
            std::fill_n(planar.row(1, y), 256, static_cast<uint8_t>(u));
        repack(src, planar);
        ASSERT_TRUE(convert_on(backend::neon, neon, src));
        ASSERT_TRUE(convert_on(backend::portable, portable, src));
        for (int32_t y = 0; y < height; ++y) {
            const int v = y / c.rows_per_v;
            for (int32_t x = 0; x < 256; ++x) {
                const bgr n = pixel_of(neon, x, y);
                const bgr expected = neon_rule(x, u, v);
                if (n.b != expected.b || n.g != expected.g || n.r != expected.r ||
                    !within_rule_agreement(n, pixel_of(portable, x, y)))
                    FAIL() << c.dst << " <- " << c.src << " Y " << x << " U " << u << " V " << v << ": " << n.b << " "
                           << n.g << " " << n.r;
            }
            if (neon.code() == fourcc("BGR4")) {
                for (int32_t x = 0; x < 256; ++x)
                    ASSERT_EQ(neon.row(0, y)[4 * x + 3], 255);
            }
        }
    }
    EXPECT_TRUE(neon.guard_intact());
}

// One per kernel family; the other members differ only in byte positions and are compared on random images.
INSTANTIATE_TEST_SUITE_P(Families, NeonYuvExhaustive,
                         testing::Values(exhaustive_case{"YU8p", "BGR3", 1}, exhaustive_case{"YUY2", "BGR4", 1},
                                         exhaustive_case{"Y411", "BGR3", 1}, exhaustive_case{"I420", "BGR4", 2}),
                         [](const testing::TestParamInfo<exhaustive_case>& info) {
                             return std::string(info.param.src) + "_to_" + info.param.dst;
                         });

// Bayer sites: 0 blue, 1 green of a blue row, 2 green of a red row, 3 red; a pattern is the site of (0, 0).
int bayer_phase(uint32_t code)
{
    struct
    {
        const char* name;
        int phase;
    } const patterns[] = {{"BA81", 0}, {"GBRG", 1}, {"GRBG", 2}, {"RGGB", 3}};
    for (const auto& pattern : patterns)
        if (code == fourcc(pattern.name))
            return pattern.phase;
    return -1;
}

constexpr int alpha = 3;

// The channel (0 blue, 1 green, 2 red, 3 alpha) of sample i of row y of a colour or Bayer image.
int channel_at(uint32_t code, int32_t i, int32_t y)
{
    const int phase = bayer_phase(code);
    if (phase < 0)
        return code == fourcc("BGR3") ? i % 3 : i % 4;
    const int site = phase ^ ((y & 1) << 1) ^ (i & 1);
    return site == 0 ? 0 : site == 3 ? 2 : 1;
}

int channel_of(const bgr& c, int channel)
{
    return channel == 0 ? c.b : channel == 1 ? c.g : c.r;
}

enum class agreement
{
    identical,    // bit for bit
    integer_rule, // within the integer rules' agreement
    yugp_rule,    // within the 16-bit rule's tolerance
};

// The 16-bit rule against the portable float rule, measured over random images: blue -2 to 1, green 0 to 2,
// red -2 to 2 units of 16 bits; the coefficients' rounding and the portable offset of 32767.5 bound it to
// that. The high bytes of the 8-bit outputs differ by at most 1.
constexpr int yugp_tolerance_16 = 2;
constexpr int yugp_tolerance_8 = 1;

bool allowed(agreement rule, bool wide, int channel, int difference)
{
    if (channel == alpha)
        return difference == 0;
    if (rule == agreement::yugp_rule)
        return std::abs(difference) <= (wide ? yugp_tolerance_16 : yugp_tolerance_8);
    return integer_rule_allows(channel, difference);
}

// Empty when the NEON destination agrees with the portable one as the rule allows; else where it first does not.
std::string disagreement(agreement rule, image_buffer& neon, image_buffer& portable)
{
    const bool wide = neon.code() == fourcc("RGB6");
    const size_t step = wide ? 2 : 1;
    for (int p = 0; p < neon.plane_count(); ++p)
        for (int32_t y = 0; y < neon.plane_rows(p); ++y) {
            const auto a = neon.line(p, y);
            const auto b = portable.line(p, y);
            const std::string where = "plane " + std::to_string(p) + " row " + std::to_string(y);
            if (rule == agreement::identical) {
                if (a != b)
                    return where;
                continue;
            }
            for (size_t i = 0; i < a.size(); i += step) {
                const int difference = wide ? (a[i] | a[i + 1] << 8) - (b[i] | b[i + 1] << 8) : a[i] - b[i];
                if (!allowed(rule, wide, channel_at(neon.code(), static_cast<int32_t>(i / step), y), difference))
                    return where + " byte " + std::to_string(i) + " differs by " + std::to_string(difference);
            }
        }
    return {};
}

struct neon_row_case
{
    const char* dst;
    const char* src;
    int32_t min_width;
    int32_t width_multiple;
    int32_t min_height;
    int32_t height_multiple;
    agreement rule;
};

constexpr neon_row_case neon_rows[] = {
    {"RGB6", "YUGp", 8, 1, 1, 1, agreement::yugp_rule},
    {"BGR4", "YUGp", 8, 1, 1, 1, agreement::yugp_rule},
    {"BGR3", "YUGp", 8, 1, 1, 1, agreement::yugp_rule},
    {"Y800", "Y411", 16, 4, 1, 1, agreement::identical},
    {"Y800", "Y412", 16, 4, 1, 1, agreement::identical},
    {"BGR4", "Y411", 16, 4, 1, 1, agreement::integer_rule},
    {"BGR4", "Y412", 16, 4, 1, 1, agreement::integer_rule},
    {"BGR3", "Y411", 16, 4, 1, 1, agreement::integer_rule},
    {"BGR3", "Y412", 16, 4, 1, 1, agreement::integer_rule},
    {"BGR4", "I420", 16, 2, 2, 2, agreement::integer_rule},
    {"BGR3", "I420", 16, 2, 2, 2, agreement::integer_rule},
    {"BGR4", "UYVY", 8, 2, 1, 1, agreement::integer_rule},
    {"BGR4", "YUY2", 8, 2, 1, 1, agreement::integer_rule},
    {"BGR3", "UYVY", 8, 2, 1, 1, agreement::integer_rule},
    {"BGR3", "YUY2", 8, 2, 1, 1, agreement::integer_rule},
    {"Y800", "YUY2", 16, 2, 1, 1, agreement::identical},
    {"Y800", "UYVY", 16, 2, 1, 1, agreement::identical},
    {"YU8p", "Y411", 16, 4, 1, 1, agreement::identical},
    {"YU8p", "Y412", 16, 4, 1, 1, agreement::identical},
    {"Y411", "YU8p", 16, 4, 1, 1, agreement::identical},
    {"Y412", "YU8p", 16, 4, 1, 1, agreement::identical},
    {"I420", "Y412", 16, 4, 2, 2, agreement::identical},
    {"I420", "Y411", 16, 4, 2, 2, agreement::identical},
    {"I420", "YUY2", 16, 2, 2, 2, agreement::identical},
    {"BA81", "YU8p", 16, 2, 1, 1, agreement::integer_rule},
    {"GBRG", "YU8p", 16, 2, 1, 1, agreement::integer_rule},
    {"RGGB", "YU8p", 16, 2, 1, 1, agreement::integer_rule},
    {"GRBG", "YU8p", 16, 2, 1, 1, agreement::integer_rule},
    {"BGR4", "YU8p", 8, 1, 1, 1, agreement::integer_rule},
    {"BGR3", "YU8p", 8, 1, 1, 1, agreement::integer_rule},
    {"I420", "YU8p", 16, 2, 2, 2, agreement::identical},
    {"YU8p", "YUY2", 16, 2, 1, 1, agreement::identical},
    {"YUY2", "YU8p", 8, 2, 1, 1, agreement::identical},
};

class NeonYuvRows : public testing::TestWithParam<neon_row_case>
{};

img::img_type type_named(const char* name, int32_t width, int32_t height)
{
    return img::img_type(fourcc(name), width, height);
}

// One block narrower than the minimum falls to the portable backend; sizes off the multiples or under the
// minimum height have no NEON row.
TEST_P(NeonYuvRows, DeclinesSizesItDoesNotServe)
{
    const auto c = GetParam();
    const int32_t narrow = c.min_width - c.width_multiple;
    EXPECT_EQ(conversion_on(backend::neon, type_named(c.dst, narrow, c.min_height),
                            type_named(c.src, narrow, c.min_height)),
              nullptr);
    EXPECT_NE(conversion_on(backend::portable, type_named(c.dst, narrow, c.min_height),
                            type_named(c.src, narrow, c.min_height)),
              nullptr);
    std::vector<std::pair<int32_t, int32_t>> unserved = {{c.min_width + 1, c.min_height + 1}};
    if (c.width_multiple > 1)
        unserved.emplace_back(c.min_width + 1, c.min_height);
    if (c.height_multiple > 1)
        unserved.emplace_back(c.min_width, c.min_height + 1);
    if (c.min_height > 1)
        unserved.emplace_back(c.min_width, c.min_height - 1);
    for (const auto& [width, height] : unserved) {
        if (width % c.width_multiple == 0 && height % c.height_multiple == 0)
            continue;
        EXPECT_EQ(conversion_on(backend::neon, type_named(c.dst, width, height), type_named(c.src, width, height)),
                  nullptr)
            << width << "x" << height;
    }
}

// Random images at the minimum size (one block: "I420" 16 x 2 is one block per row on one chroma row), with
// overlapped last blocks (widths 18, 20, 36, 100, 101) and odd heights.
TEST_P(NeonYuvRows, AgreesWithThePortableBackendAndWritesOnlyItsLines)
{
    const auto c = GetParam();
    for (const int32_t width : {c.min_width, c.min_width + c.width_multiple, 18, 20, 36, 100, 101}) {
        if (width % c.width_multiple != 0)
            continue;
        for (const int32_t height : {c.min_height, c.min_height + c.height_multiple, 4 + c.height_multiple}) {
            image_buffer src(c.src, width, height);
            src.fill_random(static_cast<uint32_t>(width * 16 + height));
            image_buffer neon(c.dst, width, height, 5);
            image_buffer portable(c.dst, width, height);
            ASSERT_TRUE(convert_on(backend::neon, neon, src)) << width << "x" << height;
            ASSERT_TRUE(convert_on(backend::portable, portable, src));
            EXPECT_TRUE(neon.guard_intact()) << width << "x" << height;
            EXPECT_EQ(disagreement(c.rule, neon, portable), "") << width << "x" << height;
        }
    }
}

// Planes whose buffers end with their last line: an address-sanitizer build sees a read or write past any of them.
TEST_P(NeonYuvRows, TouchesNothingPastThePlanes)
{
    const auto c = GetParam();
    for (const int32_t width : {c.min_width, 101 - 101 % c.width_multiple}) {
        image_buffer src(c.src, width, c.min_height, 0, false);
        src.fill_random(static_cast<uint32_t>(width));
        image_buffer dst(c.dst, width, c.min_height, 0, false);
        ASSERT_TRUE(convert_on(backend::neon, dst, src)) << width;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NeonYuvRows, testing::ValuesIn(neon_rows),
                         [](const testing::TestParamInfo<neon_row_case>& info) {
                             return std::string(info.param.dst) + "_from_" + info.param.src;
                         });

// Every source layout at its smallest NEON size, all pixels alike; the portable rule where it rounds otherwise.
TEST(NeonYuvColour, RuleExamplesInEverySourceLayout)
{
    struct example
    {
        std::array<int, 3> yuv;
        bgr neon;
        bgr portable;
    };
    const example examples[] = {
        {{255, 128, 128}, {255, 255, 255}, {255, 255, 255}},
        {{0, 128, 128}, {0, 0, 0}, {0, 0, 0}},
        {{128, 255, 128}, {255, 84, 128}, {255, 86, 128}}, // blue saturates
        {{0, 255, 255}, {220, 0, 175}, {220, 0, 175}},
        {{0, 160, 128}, {56, 0, 0}, {55, 0, 0}}, // an exact half: NEON rounds it up, the portable rule down
    };
    for (const auto& e : examples) {
        const auto sample = [](int value) { return [value](int32_t, int32_t) { return value; }; };
        image_buffer planar = planar_image(16, 2, sample(e.yuv[0]), sample(e.yuv[1]), sample(e.yuv[2]));
        for (const char* layout : {"YU8p", "YUY2", "UYVY", "Y411", "Y412", "I420"}) {
            image_buffer src(layout, 16, 2);
            repack(src, planar);
            for (const char* target : {"BGR3", "BGR4"}) {
                image_buffer neon(target, 16, 2);
                image_buffer portable(target, 16, 2);
                ASSERT_TRUE(convert_on(backend::neon, neon, src)) << layout;
                ASSERT_TRUE(convert_on(backend::portable, portable, src)) << layout;
                for (int32_t y = 0; y < 2; ++y)
                    for (int32_t x = 0; x < 16; ++x) {
                        const bgr n = pixel_of(neon, x, y);
                        const bgr p = pixel_of(portable, x, y);
                        ASSERT_TRUE(n.b == e.neon.b && n.g == e.neon.g && n.r == e.neon.r)
                            << target << " <- " << layout << " " << n.b << " " << n.g << " " << n.r;
                        ASSERT_TRUE(p.b == e.portable.b && p.g == e.portable.g && p.r == e.portable.r)
                            << target << " <- " << layout << " " << p.b << " " << p.g << " " << p.r;
                    }
            }
        }
    }
}

// The kernel pairs rows: given one row it writes nothing (its table row asks for two).
TEST(NeonYuvColour, I420WithOneRowWritesNothing)
{
    for (const char* target : {"BGR3", "BGR4"}) {
        const auto fn = conversion_on(backend::neon, type_named(target, 16, 2), type_named("I420", 16, 2));
        ASSERT_NE(fn, nullptr);
        EXPECT_EQ(conversion_on(backend::neon, type_named(target, 16, 1), type_named("I420", 16, 1)), nullptr);
        image_buffer src("I420", 16, 2);
        src.fill_random(3);
        img::img_descriptor one_row = src.descriptor();
        one_row.height = 1;
        image_buffer dst(target, 16, 1);
        fn(dst.descriptor(), one_row);
        EXPECT_EQ(dst.line(0, 0), std::vector<uint8_t>(dst.line(0, 0).size(), 0)) << target;
        EXPECT_TRUE(dst.guard_intact());
    }
}

// Width 18 takes steps at 0, 8 and 10; height 5 ends on a row of the first row's pattern.
TEST(NeonYuvColour, BayerSitesTakeTheirChannelOfTheRule)
{
    image_buffer src("YU8p", 18, 5);
    src.fill_random(11);
    for (const char* pattern : {"BA81", "GBRG", "RGGB", "GRBG"}) {
        image_buffer dst(pattern, 18, 5, 4);
        ASSERT_TRUE(convert_on(backend::neon, dst, src));
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 18; ++x) {
                const bgr c = neon_rule(src.row(0, y)[x], src.row(1, y)[x], src.row(2, y)[x]);
                ASSERT_EQ(dst.row(0, y)[x], channel_of(c, channel_at(dst.code(), x, y)))
                    << pattern << " " << x << "," << y;
            }
        EXPECT_TRUE(dst.guard_intact()) << pattern;
    }
}

TEST(NeonYugp, WhiteAndBlack)
{
    for (const auto& [level, byte] : {std::pair<uint16_t, uint8_t>{65535, 255}, std::pair<uint16_t, uint8_t>{0, 0}}) {
        image_buffer src("YUGp", 8, 1);
        for (int p = 0; p < 3; ++p)
            for (int32_t x = 0; x < 8; ++x) {
                const uint16_t value = p == 0 ? level : 32768;
                std::memcpy(src.row(p, 0) + 2 * x, &value, 2);
            }
        image_buffer deep("RGB6", 8, 1);
        image_buffer bgr3("BGR3", 8, 1);
        ASSERT_TRUE(convert_on(backend::neon, deep, src));
        ASSERT_TRUE(convert_on(backend::neon, bgr3, src));
        for (int32_t x = 0; x < 8; ++x) {
            std::array<uint16_t, 4> samples{};
            std::memcpy(samples.data(), deep.row(0, 0) + 8 * x, 8);
            EXPECT_EQ(samples, (std::array<uint16_t, 4>{level, level, level, 65535})) << x;
        }
        EXPECT_EQ(bgr3.line(0, 0), std::vector<uint8_t>(24, byte));
    }
}

TEST(NeonYuvRepacking, MeansTruncate)
{
    const auto x_of = [](int32_t x, int32_t) { return x; };
    const auto neutral = [](int32_t, int32_t) { return 128; };

    // "Y411" <- "YU8p": U 1, 2, 2, 2 in a group gives 7 >> 2.
    image_buffer quads = planar_image(16, 1, x_of, [](int32_t x, int32_t) { return x == 0 ? 1 : 2; }, neutral);
    image_buffer y411("Y411", 16, 1);
    ASSERT_TRUE(convert_on(backend::neon, y411, quads));
    EXPECT_EQ(y411.row(0, 0)[0], 1);
    EXPECT_EQ(y411.row(0, 0)[6], 2);

    // "YUY2" <- "YU8p": U 1 and 2 in a pair gives 1.
    image_buffer pairs = planar_image(8, 1, x_of, [](int32_t x, int32_t) { return x % 2 + 1; }, neutral);
    image_buffer yuy2("YUY2", 8, 1);
    ASSERT_TRUE(convert_on(backend::neon, yuy2, pairs));
    EXPECT_EQ(yuy2.line(0, 0), bytes({0, 1, 1, 128, 2, 1, 3, 128, 4, 1, 5, 128, 6, 1, 7, 128}));

    // "I420" <- "YU8p": a 2 x 2 block of 1, 1, 1, 2 gives 5 >> 2.
    const auto block = [](int32_t x, int32_t y) { return x % 2 == 1 && y == 1 ? 2 : 1; };
    image_buffer blocks = planar_image(16, 2, x_of, block, block);
    image_buffer from_blocks("I420", 16, 2);
    ASSERT_TRUE(convert_on(backend::neon, from_blocks, blocks));
    EXPECT_EQ(from_blocks.line(1, 0), std::vector<uint8_t>(8, 1));
    EXPECT_EQ(from_blocks.line(2, 0), std::vector<uint8_t>(8, 1));

    // "I420" <- "YUY2": U 255 over U 0 gives 127.
    image_buffer rows = planar_image(16, 2, x_of, [](int32_t, int32_t y) { return y == 0 ? 255 : 0; }, neutral);
    image_buffer packed_rows("YUY2", 16, 2);
    repack(packed_rows, rows);
    image_buffer from_rows("I420", 16, 2);
    ASSERT_TRUE(convert_on(backend::neon, from_rows, packed_rows));
    EXPECT_EQ(from_rows.line(1, 0), std::vector<uint8_t>(8, 127));
    EXPECT_EQ(from_rows.line(2, 0), std::vector<uint8_t>(8, 128));
}

// The 16-pixel block at x = 4 writes groups 1 to 4, 24 bytes from byte 6, and nothing else.
TEST(NeonYuvRepacking, PlanarBlockWritesItsFourGroups)
{
    using block_fn = void (*)(int32_t, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*) noexcept;
    struct
    {
        block_fn block;
        std::array<int, 6> group; // byte order: Y0..Y3 as 0..3, U as 4, V as 5
    } const layouts[] = {{pixel_convert::neon::neon_yu8p_to_y411_block, {4, 0, 1, 5, 2, 3}},
                         {pixel_convert::neon::neon_yu8p_to_y412_block, {0, 1, 4, 2, 3, 5}}};
    std::array<uint8_t, 24> y{}, u{}, v{};
    for (int i = 0; i < 24; ++i) {
        y[i] = static_cast<uint8_t>(i);
        u[i] = static_cast<uint8_t>(100 + i / 4 * 4); // one value per group: its own mean
        v[i] = static_cast<uint8_t>(200 + i / 4);
    }
    for (const auto& layout : layouts) {
        std::vector<uint8_t> row(40, guard_byte);
        layout.block(4, y.data(), u.data(), v.data(), row.data());
        for (int32_t i = 0; i < 40; ++i) {
            const int group = i / 6;
            if (group < 1 || group > 4) {
                EXPECT_EQ(row[i], guard_byte) << i;
                continue;
            }
            const int at = layout.group[i % 6];
            const int expected = at < 4 ? 4 * group + at : at == 4 ? 100 + 4 * group : 200 + group;
            EXPECT_EQ(row[i], expected) << i;
        }
    }
}
} // namespace
} // namespace pixel_convert_test
