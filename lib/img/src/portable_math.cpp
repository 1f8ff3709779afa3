#include "img/portable_math.h"

#include "portable_math_tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

// Every result is built from IEEE basic operations in a fixed order, so that each platform computes the same
// bits. The float functions work in double and round once at the end; where that double lies too near halfway
// between two floats, pow, exp and log work the result out again as pairs of doubles (a value and its rounding
// error), as pow and atan2 on double always do, carrying about 65 bits to their one rounding. The series are
// evaluated in Estrin's order (pairs of terms, then pairs of pairs), whose chains of dependent operations are
// shorter than Horner's.
namespace img::math {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// a + b exactly.
inline dd two_sum(double a, double b) noexcept
{
    const double s = a + b;
    const double b_part = s - a;
    return {s, (a - (s - b_part)) + (b - b_part)};
}

// a + b exactly, for |a| >= |b| (or a zero).
inline dd fast_two_sum(double a, double b) noexcept
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a in two halves of 26 and 27 bits, whose products with halves are exact (|a| below 2^996).
inline dd split(double a) noexcept
{
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a x b exactly.
inline dd two_product(double a, double b) noexcept
{
    const double p = a * b;
    const dd x = split(a);
    const dd y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

inline bool is_nan(double x) noexcept
{
    return x != x;
}

inline double magnitude(double x) noexcept
{
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63));
}

inline bool sign_bit(double x) noexcept
{
    return (std::bit_cast<uint64_t>(x) >> 63) != 0;
}

inline double with_sign_of(double value, double sign_from) noexcept
{
    return std::bit_cast<double>((std::bit_cast<uint64_t>(value) & ~(uint64_t{1} << 63)) |
                                 (std::bit_cast<uint64_t>(sign_from) & (uint64_t{1} << 63)));
}

// 2^n, n in [-1022, 1023].
inline double power_of_two(int n) noexcept
{
    return std::bit_cast<double>(static_cast<uint64_t>(n + 1023) << 52);
}

// Whether y is a whole number, and whether an odd one (every double from 2^53 on is even).
bool is_whole(double y) noexcept
{
    return magnitude(y) >= 0x1p52 || static_cast<double>(static_cast<int64_t>(y)) == y;
}

bool is_odd(double y) noexcept
{
    return magnitude(y) < 0x1p53 && is_whole(y) && (static_cast<int64_t>(y) & 1) != 0;
}

// ln 2 in two parts, the first with 40 bits so that its product with an exponent is exact.
constexpr double ln2_hi = 0x1.62e42fefa4p-1;
constexpr double ln2_lo = -0x1.8432a1b0e2634p-43;
constexpr dd half_pi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr dd pi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr double three_quarter_pi = 0x1.2d97c7f3321d2p+1;

// ---- logarithm

// x = m x 2^e with m in [sqrt(1/2), sqrt(2)): x positive and finite, a subnormal too.
struct normalized
{
    double m;
    int e;
};

inline normalized normalize(double x) noexcept
{
    int e = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        e = -54;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    e += static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
    if (m > 0x1.6a09e667f3bccp+0) {
        m *= 0.5;
        ++e;
    }
    return {m, e};
}

inline const log_entry& log_entry_of(double m) noexcept
{
    return log_table[static_cast<int>(m * 128.0 + 0.5) - 91];
}

// ln x for x positive and finite, to about 2^-70 relative.
dd log_extended(double x) noexcept
{
    const auto [m, e] = normalize(x);
    const log_entry& entry = log_entry_of(m);
    const dd product = two_product(m, entry.r);
    const dd z = two_sum(product.hi - 1.0, product.lo); // m x r - 1, exactly
    // ln(1 + z) = z - z^2/2 + z^3 (1/3 - z/4 + z^2/5 - ... - z^7/10), the last term below 2^-78 of z
    const dd square = two_product(z.hi, z.hi);
    const double z2 = square.hi;
    const double z4 = z2 * z2;
    const double series = ((1.0 / 3 - 1.0 / 4 * z.hi) + z2 * (1.0 / 5 - 1.0 / 6 * z.hi)) +
                          z4 * ((1.0 / 7 - 1.0 / 8 * z.hi) + z2 * (1.0 / 9 - 1.0 / 10 * z.hi));
    const dd head = fast_two_sum(z.hi, -0.5 * square.hi);
    const double low = head.lo + z.lo - 0.5 * square.lo - z.hi * z.lo + z.hi * z2 * series;
    const double exponent = e;
    const dd a = two_sum(exponent * ln2_hi, entry.minus_log_hi);
    const dd b = two_sum(a.hi, head.hi);
    return fast_two_sum(b.hi, a.lo + b.lo + (exponent * ln2_lo + entry.minus_log_lo + low));
}

// ln x for a positive finite float, to about 2^-52 (and 2^-63 absolute): normalize and log_entry_of on the
// float's bits, in whole-number operations.
inline double log_of_float(float x) noexcept
{
    uint32_t bits = std::bit_cast<uint32_t>(x);
    int e = -127;
    if (bits < 0x800000u) { // subnormal
        bits = std::bit_cast<uint32_t>(x * 0x1p23f);
        e -= 23;
    }
    const uint32_t mantissa = bits & 0x7fffffu;
    const bool halved = mantissa > 0x3504f3u; // 1.mantissa above sqrt(2)
    e += static_cast<int>(bits >> 23) + (halved ? 1 : 0);
    const double m = std::bit_cast<double>((uint64_t{mantissa} << 29) | (uint64_t{halved ? 1022u : 1023u} << 52));
    const uint32_t k = halved ? 64 + ((mantissa + 0x10000u) >> 17) : 128 + ((mantissa + 0x8000u) >> 16);
    const log_entry& entry = log_table[k - 91];
    const double z = m * entry.r - 1.0; // exact: m has 24 bits
    // ln(1 + z) = z + z^2 (-1/2 + z/3 - ... + z^5/7), the last term below 2^-63
    const double z2 = z * z;
    const double series =
        ((-1.0 / 2 + 1.0 / 3 * z) + z2 * (-1.0 / 4 + 1.0 / 5 * z)) + z2 * z2 * (-1.0 / 6 + 1.0 / 7 * z);
    const double exponent = e;
    return (exponent * ln2_hi + entry.minus_log_hi) + ((z + z2 * series) + (exponent * ln2_lo + entry.minus_log_lo));
}

// ---- exponential

// ln 2 / 64 in two parts, the first with 34 bits so that its product with a multiple is exact.
constexpr double ln2_64_hi = 0x1.62e42fef8p-7;
constexpr double ln2_64_lo = 0x1.1cf79abc9e3b4p-42;
constexpr double sixty_four_over_ln2 = 0x1.71547652b82fep+6;

// The nearest whole number to v (|v| below 2^51), halves to even, by the addition's own rounding, as a double
// and as an integer.
struct whole_number
{
    double value;
    int64_t integer;
};

inline whole_number nearest_whole(double v) noexcept
{
    constexpr double shifter = 0x1.8p52;
    const double shifted = v + shifter;
    return {shifted - shifter, std::bit_cast<int64_t>(shifted) - std::bit_cast<int64_t>(shifter)};
}

// v x 2^s for v near [1, 2) as hi + lo, rounded once, also where the result is subnormal.
double scaled(double hi, double lo, int64_t s) noexcept
{
    if (s > 1023)
        return (hi + lo) * 0x1p1023 * power_of_two(static_cast<int>(s) - 1023);
    if (s > -1022)
        return (hi + lo) * power_of_two(static_cast<int>(s));
    // Below 2^-1022 the result has fewer bits: 1 + v x 2^(s + 1022), rounded in [1, 2), rounds v to them.
    const double scale = power_of_two(static_cast<int>(s) + 1022);
    const double a = hi * scale;
    const double b = lo * scale;
    if (a + b >= 1.0)
        return (a + b) * 0x1p-1022;
    const dd one_more = fast_two_sum(1.0, a);
    return ((one_more.hi + (one_more.lo + b)) - 1.0) * 0x1p-1022;
}

// e^x as v x 2^s with v near [1, 2).
struct scaled_value
{
    dd v;
    int64_t s;
};

// e^(hi + lo), |lo| at most an ulp of hi and hi within [-746, 710], to about 2^-68 relative: e^x = 2^(k/64) e^r
// with |r| <= ln 2 / 128.
scaled_value exp_extended_parts(double hi, double lo) noexcept
{
    const auto [multiple, k] = nearest_whole(hi * sixty_four_over_ln2);
    const dd r = two_sum(hi - multiple * ln2_64_hi, lo - multiple * ln2_64_lo); // the first difference is exact
    // e^r - 1 = r + r^2 (1/2 + r/6 + ... + r^5/5040), the last term below 2^-75
    const double r2 = r.hi * r.hi;
    const double series = ((1.0 / 2 + 1.0 / 6 * r.hi) + r2 * (1.0 / 24 + 1.0 / 120 * r.hi)) +
                          r2 * r2 * (1.0 / 720 + 1.0 / 5040 * r.hi);
    const double e_lo = r.lo + r2 * series;
    const dd& t = exp_table[k & 63];
    const dd p = two_product(t.hi, r.hi);
    const dd v = fast_two_sum(t.hi, p.hi);
    return {fast_two_sum(v.hi, v.lo + (p.lo + t.hi * e_lo + t.lo * (1.0 + r.hi))), k >> 6};
}

double exp_extended(double hi, double lo) noexcept
{
    if (hi > 709.8)
        return infinity;
    if (hi < -745.2)
        return 0.0;
    const auto [v, s] = exp_extended_parts(hi, lo);
    return scaled(v.hi, v.lo, s);
}

// Beyond these, e^x is infinite or 0 as a float (and far from the float halfway to either).
constexpr double float_exp_overflow = 89.0;
constexpr double float_exp_underflow = -104.0;

// e^x for x within [float_exp_underflow, float_exp_overflow], to about 2^-52 relative.
inline double exp_of_float(double x) noexcept
{
    const auto [multiple, k] = nearest_whole(x * sixty_four_over_ln2);
    const double r = (x - multiple * ln2_64_hi) - multiple * ln2_64_lo;
    // e^r - 1 = r + r^2 (1/2 + r/6 + r^2/24 + r^3/120), the last term below 2^-54
    const double r2 = r * r;
    const double series = (1.0 / 2 + 1.0 / 6 * r) + r2 * (1.0 / 24 + 1.0 / 120 * r);
    const dd& t = exp_table[k & 63];
    return (t.hi + (t.lo + t.hi * (r + r2 * series))) * power_of_two(static_cast<int>(k >> 6));
}

// Whether a double within 2^12 ulps of an exact result rounds to the float that the exact result rounds to: it lies
// in the normal floats' range, and not within 2^12 ulps of halfway between two floats. Otherwise the result is
// worked out again in extended precision, so that the float results are correctly rounded, an exact halfway result
// too (2^-150 is 0, not the smallest subnormal).
inline bool rounds_to_float_alike(double v) noexcept
{
    constexpr uint64_t half = uint64_t{1} << 28; // of the 29 bits that a double has beyond a float
    constexpr uint64_t margin = uint64_t{1} << 12;
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude(v));
    return bits >= std::bit_cast<uint64_t>(0x1p-126) && ((bits & (2 * half - 1)) - (half - margin)) > 2 * margin;
}

// Whether a double lies exactly halfway between two floats (or between 0 and the smallest subnormal).
bool halfway_between_floats(double v) noexcept
{
    const double a = magnitude(v);
    if (a >= 0x1p-126)
        return (std::bit_cast<uint64_t>(a) & ((uint64_t{1} << 29) - 1)) == uint64_t{1} << 28;
    const double steps = a * 0x1p150; // exact: halves of the subnormals' step, below 2^24
    return static_cast<double>(static_cast<int64_t>(steps)) == steps && (static_cast<int64_t>(steps) & 1) != 0;
}

// hi + lo rounded once to float, hi the nearest double to the sum, both within 2^-60 of an exact result: where hi is
// halfway between two floats, a lo beyond that error decides, which a conversion of hi alone would leave to the tie
// rule. A smaller lo leaves the tie rule to decide, as the exact result is then halfway itself (such as 2^-150, or
// 321^3) but in the rarest cases.
float to_float(const dd& value) noexcept
{
    double hi = value.hi;
    if (magnitude(value.lo) > magnitude(hi) * 0x1p-60 && halfway_between_floats(hi)) {
        const uint64_t bits = std::bit_cast<uint64_t>(hi);
        hi = std::bit_cast<double>((value.lo > 0.0) == (hi > 0.0) ? bits + 1 : bits - 1); // a step outwards or in
    }
    return static_cast<float>(hi);
}

// e^(hi + lo) rounded once to float, for hi within [float_exp_underflow, float_exp_overflow].
float float_exp_extended(double hi, double lo) noexcept
{
    const auto [v, s] = exp_extended_parts(hi, lo);
    const double scale = power_of_two(static_cast<int>(s)); // the float range: exact
    return to_float(fast_two_sum(v.hi * scale, v.lo * scale));
}

// ---- power

// Whether x^y is none of the special cases: a positive finite x but 1, and a finite y but 0.
inline bool ordinary_power(double x, double y) noexcept
{
    return x > 0.0 && x < infinity && magnitude(y) < infinity && y != 0.0 && x != 1.0;
}

// x^y where the arguments alone decide it, as C gives it (`decided`); otherwise x < 0 and y is whole, and the
// result is |x|^y, negated for an odd y.
struct power_case
{
    bool decided;
    double value;
    bool negative;
};

power_case special_power(double x, double y) noexcept
{
    if (y == 0.0 || x == 1.0)
        return {true, 1.0, false};
    if (is_nan(x) || is_nan(y))
        return {true, x + y, false};
    const double ax = magnitude(x);
    if (magnitude(y) == infinity) {
        if (ax == 1.0)
            return {true, 1.0, false};
        return {true, (ax > 1.0) == (y > 0.0) ? infinity : 0.0, false};
    }
    const bool odd = is_odd(y);
    if (ax == 0.0) {
        if (y < 0.0)
            return {true, odd ? with_sign_of(infinity, x) : infinity, false};
        return {true, odd ? x : 0.0, false};
    }
    if (ax == infinity) {
        const double value = y > 0.0 ? infinity : 0.0;
        return {true, odd ? with_sign_of(value, x) : value, false};
    }
    if (!is_whole(y))
        return {true, not_a_number, false}; // a negative x to a fractional power
    return {false, 0.0, odd};
}

template <typename T>
struct decided_value
{
    bool done;
    T value;
};

// x^y where C's special values or one exact operation decide it (the powers 1, 2, -1 and 0.5); for x < 0 and an
// odd y, -(-x)^y.
template <typename T>
decided_value<T> decided_power(T x, T y) noexcept
{
    if (!ordinary_power(x, y)) {
        const power_case c = special_power(x, y);
        if (c.decided)
            return {true, static_cast<T>(c.value)};
        if (c.negative)
            return {true, -pow(-x, y)};
    }
    if (y == T{1})
        return {true, x};
    if (y == T{2})
        return {true, x * x};
    if (y == T{-1})
        return {true, T{1} / x};
    if (y == T{0.5})
        return {true, std::sqrt(x)}; // x is positive: a negative one to a fractional power is decided above
    return {false, T{}};
}

// y ln x for x positive and finite, |y| below 2^64: to about 2^-70 relative.
dd power_exponent(double x, double y) noexcept
{
    const dd log_x = log_extended(x);
    const dd product = two_product(y, log_x.hi);
    return fast_two_sum(product.hi, product.lo + y * log_x.lo);
}

// ---- sine and cosine

// x = quadrant x pi/2 + r (modulo 2 pi), |r| <= pi/4 or a little more.
struct quarter_turns
{
    uint32_t quadrant;
    double r;
};

// x times 2/pi, modulo 4: the float's 24-bit whole number M (|x| = M x 2^E) times the 96 bits of 2/pi from the
// first whose product with M x 2^E is less than a multiple of 4, exact to 2^-70 of a quarter turn.
quarter_turns reduce_exactly(float x) noexcept
{
    const uint32_t bits = std::bit_cast<uint32_t>(x) & 0x7fffffffu;
    const uint64_t whole = (bits & 0x7fffffu) | 0x800000u;
    const int exponent = static_cast<int>(bits >> 23) - 150;
    const int start = exponent - 1 + 63; // the bit of 2/pi worth 2 x M, counted from the padding's first
    const int word = start >> 5;
    const int shift = start & 31;
    const auto window = [&](int i) {
        const uint64_t pair = (uint64_t{two_over_pi_bits[word + i]} << 32) | two_over_pi_bits[word + i + 1];
        return static_cast<uint32_t>(pair >> (32 - shift));
    };
    // M x the window, whose bit 94 is worth a quarter turn.
    const uint64_t p0 = whole * window(2);
    const uint64_t p1 = whole * window(1) + (p0 >> 32);
    const uint64_t p2 = whole * window(0) + (p1 >> 32);
    const uint64_t r0 = p0 & 0xffffffffu;
    const uint64_t fraction = ((p2 & 0x3fffffffu) << 34) | ((p1 & 0xffffffffu) << 2) | (r0 >> 30);
    // A fraction of a half turn or more counts, negative, from the next quadrant.
    uint32_t quadrant = static_cast<uint32_t>(p2 >> 30) + static_cast<uint32_t>(fraction >> 63);
    const double turns = static_cast<double>(static_cast<int64_t>(fraction)) * 0x1p-64 +
                         static_cast<double>(r0 & 0x3fffffffu) * 0x1p-94;
    double r = turns * half_pi.hi;
    if (x < 0.f) {
        r = -r;
        quadrant = 0u - quadrant;
    }
    return {quadrant & 3u, r};
}

quarter_turns reduce(float x) noexcept
{
    if (magnitude(x) <= 0x1.921fb6p-1) // pi/4
        return {0, x};
    return reduce_exactly(x);
}

// c0 + z (c1 + z (c2 + ...)), by Horner's rule.
constexpr double polynomial(double, double c) noexcept
{
    return c;
}

template <typename... Rest>
constexpr double polynomial(double z, double c, Rest... rest) noexcept
{
    return c + z * polynomial(z, rest...);
}

// sin r and cos r for |r| <= pi/4 and a little more, to about 2^-53: the Taylor series to r^15 and r^16.
double sine(double r) noexcept
{
    const double s = r * r;
    return r + r * s *
                   polynomial(s, -1.0 / 6, 1.0 / 120, -1.0 / 5040, 1.0 / 362880, -1.0 / 39916800, 1.0 / 6227020800,
                              -1.0 / 1307674368000);
}

double cosine(double r) noexcept
{
    const double s = r * r;
    return 1.0 + s * polynomial(s, -1.0 / 2, 1.0 / 24, -1.0 / 720, 1.0 / 40320, -1.0 / 3628800, 1.0 / 479001600,
                                -1.0 / 87178291200, 1.0 / 20922789888000);
}

// ---- arc tangent

// Whether x has at most 26 significant bits, as every whole number below 2^26 has (the polarization's Stokes
// parameters among them): its products with numbers of 27 bits are then exact as they are, without halves.
inline bool is_short(double x) noexcept
{
    return (std::bit_cast<uint64_t>(x) & ((uint64_t{1} << 27) - 1)) == 0;
}

// a - u b exactly, for u b within a few ulps of a.
inline double exact_remainder(double a, double u, double b) noexcept
{
    if (is_short(b)) {
        const dd u_halves = split(u);
        return (a - u_halves.hi * b) - u_halves.lo * b;
    }
    const dd back = two_product(u, b);
    return (a - back.hi) - back.lo;
}

// What the angle a of the smaller over the larger of |x| and |y| is added to, by whether |y| is the larger (1) and
// x negative (2): a, pi/2 - a, pi - a or pi/2 + a.
constexpr dd half_plane_offsets[] = {{0.0, 0.0}, half_pi, pi, half_pi};

// The angle of (x, y) in the upper half plane from |x|, |y| (both within 2^±600) and x's sign, without a branch on
// the arguments (the polarization's angles are as likely in one octant as in another). The ratio t of the smaller
// to the larger, with its rounding error, and atan t by its Taylor series around the c = k/32 nearest t, |t - c|
// at most 1/64: one division in all, and the offset added to atan c while the series is worked out.
inline double angle_in_half_plane(double ax, double ay, bool left) noexcept
{
    const bool steep = ay > ax;
    const double n = std::min(ax, ay);
    const double d = std::max(ax, ay);
    const double reciprocal = 1.0 / d;
    const double t = n * reciprocal;
    const double t_lo = exact_remainder(n, t, d) * reciprocal;
    const auto [multiple, k] = nearest_whole(t * 32.0);
    const double h = t - multiple * (1.0 / 32); // exact: t is within [c/2, 2c], or c is 0
    const atan_entry& e = atan_table[k];
    const dd& offset = half_plane_offsets[(steep ? 1 : 0) + (left ? 2 : 0)];
    const uint64_t flip = static_cast<uint64_t>(steep != left) << 63; // the offset minus the angle
    const auto signed_term = [flip](double v) { return std::bit_cast<double>(std::bit_cast<uint64_t>(v) ^ flip); };
    const dd base = two_sum(offset.hi, signed_term(e.angle.hi));
    // The slope's first part times h's halves, exactly; the terms from h^2 on, the last below 2^-69 of the angle.
    const dd h_halves = split(h);
    const double linear_hi = e.slope.hi * h_halves.hi;
    const double linear_lo = e.slope.hi * h_halves.lo;
    const double* a = e.series;
    const double h2 = h * h;
    const double h4 = h2 * h2;
    const double series = ((a[0] + a[1] * h) + h2 * (a[2] + a[3] * h)) +
                          h4 * (((a[4] + a[5] * h) + h2 * (a[6] + a[7] * h)) + h4 * (a[8] + a[9] * h));
    const double rest = linear_lo + e.slope.lo * h + (e.slope.hi * t_lo + (h2 * series + 2.0 * a[0] * h * t_lo));
    const dd sum = fast_two_sum(base.hi, signed_term(linear_hi)); // base is at least the linear term
    return sum.hi + (sum.lo + (base.lo + (offset.lo + signed_term(e.angle.lo + rest))));
}

// The exponent of a finite nonzero x: 2^e <= |x| < 2^(e+1), a subnormal's too.
int exponent_of(double x) noexcept
{
    const auto biased = static_cast<int>((std::bit_cast<uint64_t>(x) >> 52) & 0x7ff);
    if (biased != 0)
        return biased - 1023;
    return exponent_of(x * 0x1p54) - 54;
}

} // namespace

double pow(double x, double y) noexcept
{
    if (const auto decided = decided_power(x, y); decided.done)
        return decided.value;
    const double ax = magnitude(x);
    if (magnitude(y) >= 0x1p64) // |y ln x| beyond 2^11 for any x but 1
        return (y > 0.0) == (ax > 1.0) ? infinity : 0.0;
    const dd w = power_exponent(ax, y);
    return exp_extended(w.hi, w.lo);
}

float pow(float x, float y) noexcept
{
    if (const auto decided = decided_power(x, y); decided.done)
        return decided.value;
    const float ax = std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7fffffffu);
    const double exponent = static_cast<double>(y) * log_of_float(ax); // within 2^-44.5 of y ln |x|
    if (exponent > float_exp_overflow)
        return std::numeric_limits<float>::infinity();
    if (exponent < float_exp_underflow)
        return 0.f;
    const double value = exp_of_float(exponent);
    if (rounds_to_float_alike(value))
        return static_cast<float>(value);
    const dd w = power_exponent(ax, y);
    return float_exp_extended(w.hi, w.lo);
}

float exp(float x) noexcept
{
    if (is_nan(x))
        return x;
    if (x > float_exp_overflow)
        return std::numeric_limits<float>::infinity();
    if (x < float_exp_underflow)
        return 0.f;
    const double value = exp_of_float(x);
    return rounds_to_float_alike(value) ? static_cast<float>(value) : float_exp_extended(x, 0.0);
}

float log(float x) noexcept
{
    if (is_nan(x) || x == std::numeric_limits<float>::infinity())
        return x;
    if (x == 0.f)
        return -std::numeric_limits<float>::infinity();
    if (x < 0.f)
        return std::numeric_limits<float>::quiet_NaN();
    const double value = log_of_float(x);
    if (rounds_to_float_alike(value) || value == 0.0)
        return static_cast<float>(value);
    return to_float(log_extended(x));
}

float sin(float x) noexcept
{
    if (magnitude(x) == infinity || is_nan(x))
        return x - x;
    if (magnitude(x) < 0x1p-12) // x^3 / 6 is below half an ulp; -0 stays -0
        return x;
    const auto [quadrant, r] = reduce(x);
    const double value = quadrant & 1u ? cosine(r) : sine(r);
    return static_cast<float>(quadrant & 2u ? -value : value);
}

float cos(float x) noexcept
{
    if (magnitude(x) == infinity || is_nan(x))
        return x - x;
    const auto [quadrant, r] = reduce(x);
    const double value = quadrant & 1u ? sine(r) : cosine(r);
    return static_cast<float>((quadrant + 1u) & 2u ? -value : value);
}

double atan2(double y, double x) noexcept
{
    double ax = magnitude(x);
    double ay = magnitude(y);
    const bool below = sign_bit(y);
    const bool left = sign_bit(x);
    const auto signed_angle = [below](double a) { return below ? -a : a; };
    // Finite, nonzero and within 2^±500, less than 2^60 apart: the angle needs no special care.
    const auto biased_x = static_cast<int>(std::bit_cast<uint64_t>(ax) >> 52);
    const auto biased_y = static_cast<int>(std::bit_cast<uint64_t>(ay) >> 52);
    const auto near_one = [](int biased) { return static_cast<unsigned>(biased - 523) < 1000u; };
    if (near_one(biased_x) && near_one(biased_y) && biased_x - biased_y <= 60 && biased_y - biased_x <= 60)
        return with_sign_of(angle_in_half_plane(ax, ay, left), y);
    if (is_nan(x) || is_nan(y))
        return x + y;
    if (ay == 0.0)
        return left ? signed_angle(pi.hi) : y;
    if (ax == 0.0)
        return signed_angle(half_pi.hi);
    if (ax == infinity) {
        if (ay == infinity)
            return signed_angle(left ? three_quarter_pi : 0.25 * pi.hi);
        return signed_angle(left ? pi.hi : 0.0);
    }
    if (ay == infinity)
        return signed_angle(half_pi.hi);
    const int ex = exponent_of(ax);
    const int ey = exponent_of(ay);
    // More than 2^60 apart, the angle is pi/2, or y/x or pi, to well within half an ulp.
    if (ey - ex > 60)
        return signed_angle(half_pi.hi);
    if (ex - ey > 60)
        return left ? signed_angle(pi.hi) : y / x;
    // Nearer, both are brought within 2^±600 (exactly, by a power of 2), where the exact products do not overflow.
    const double scale = (ex > ey ? ex : ey) > 0 ? 0x1p-600 : 0x1p600;
    return signed_angle(angle_in_half_plane(ax * scale, ay * scale, left));
}

namespace {

// x rounded to the nearest whole number, halves away from zero, for |x| below 2^52: the whole part, and the step of
// one away from it that a rest of a half or more takes, without a branch on x.
int64_t rounded_below_2_52(double x) noexcept
{
    const auto whole = static_cast<int64_t>(x);
    const double rest = x - static_cast<double>(whole); // exact
    return whole + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
}

} // namespace

double round(double x) noexcept
{
    if (!(magnitude(x) < 0x1p52))
        return x; // whole already, infinite or NaN
    return with_sign_of(static_cast<double>(rounded_below_2_52(x)), x);
}

int64_t llround(double x) noexcept
{
    if (magnitude(x) < 0x1p52)
        return rounded_below_2_52(x);
    if (is_nan(x))
        return 0;
    if (x >= 0x1p63)
        return std::numeric_limits<int64_t>::max();
    if (x <= -0x1p63)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

} // namespace img::math
