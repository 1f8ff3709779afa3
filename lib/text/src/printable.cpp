#include <text/printable.h>

#include "utf8.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace text {
namespace {

std::string hex(uint32_t value, int digits)
{
    static constexpr char digit[] = "0123456789abcdef";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = digit[value & 0xF];
    return out;
}

struct character_range {
    char32_t first;
    char32_t last;
};

// Characters that change how a line shows rather than showing themselves: the C1 controls, invisible and
// bidirectional formatting, the line and paragraph separators, the byte-order mark and the tag characters.
constexpr character_range display_controls[] = {
    {0x0080, 0x009F}, {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F},
};

bool controls_display(char32_t character)
{
    return std::ranges::any_of(display_controls, [character](const character_range& range) {
        return character >= range.first && character <= range.last;
    });
}

constexpr bool separates_folders = std::filesystem::path::preferred_separator == '\\';

// The escaped form of the character or byte at the front of `text`, and how many bytes it stands for.
std::pair<std::string, std::size_t> escape_front(std::string_view text)
{
    const char c = text.front();
    switch (c) {
    // Where a backslash separates a path's folders (Windows), it shows as the user wrote it.
    case '\\': return {separates_folders ? "\\" : "\\\\", 1};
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
    if (const auto character = detail::leading_character(text)) {
        if (!controls_display(character->value))
            return {std::string(text.substr(0, character->length)), character->length};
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
