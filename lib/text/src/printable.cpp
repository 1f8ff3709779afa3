#include <text/printable.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace text {
namespace {

struct code_point {
    char32_t value;
    std::size_t length;
};

// The UTF-8 character at the front of `text`, when it is one: no overlong form, no surrogate, nothing past
// U+10FFFF.
std::optional<code_point> leading_character(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return code_point{value, length};
}

std::string hex(uint32_t value, int digits)
{
    static constexpr char digit[] = "0123456789abcdef";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = digit[value & 0xF];
    return out;
}

// The escaped form of the character or byte at the front of `text`, and how many bytes it stands for.
std::pair<std::string, std::size_t> escape_front(std::string_view text)
{
    const char c = text.front();
    switch (c) {
    case '\\': return {"\\\\", 1};
    case '\n': return {"\\n", 1};
    case '\r': return {"\\r", 1};
    case '\t': return {"\\t", 1};
    default: break;
    }
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F)
        return {std::string(1, c), 1};
    if (byte < 0x80)
        return {"\\x" + hex(byte, 2), 1};
    if (const auto character = leading_character(text)) {
        if (character->value <= 0xFFFF)
            return {"\\u" + hex(character->value, 4), character->length};
        return {"\\U" + hex(character->value, 8), character->length};
    }
    return {"\\x" + hex(byte, 2), 1};
}

} // namespace

std::string printable(std::string_view text, std::size_t longest)
{
    std::string out;
    out.reserve(std::min(text.size(), longest) + 2);
    for (std::string_view rest = text; !rest.empty();) {
        auto [escaped, used] = escape_front(rest);
        if (out.size() + escaped.size() > longest) {
            out += "... (" + std::to_string(text.size()) + " bytes)";
            return out;
        }
        out += escaped;
        rest.remove_prefix(used);
    }
    return out;
}

} // namespace text
