/*
 * Walks UTF-8 text from the front, one character or one stray byte per step, taking ASCII directly
 * and leaving longer forms to leading_character.
 */
#include <text/characters.h>

#include "utf8.h"

#include <cstdint>

namespace text {

std::u32string characters(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<uint8_t>(text.front());
        std::size_t used = 1;
        if (byte < 0x80) {
            out.push_back(byte);
        } else if (const auto character = detail::leading_character(text)) {
            out.push_back(character->value);
            used = character->length;
        } else {
            // The byte is at least 0x80 here, so 0xFF becomes U+DCFF. Only this byte is consumed,
            // and decoding resumes at the next one.
            out.push_back(0xDC00 + byte);
        }
        text.remove_prefix(used);
    }
    return out;
}

bool is_utf8(std::string_view text)
{
    while (!text.empty()) {
        std::size_t used = 1;
        if (static_cast<uint8_t>(text.front()) >= 0x80) {
            const auto character = detail::leading_character(text);
            if (!character)
                return false;
            used = character->length;
        }
        text.remove_prefix(used);
    }
    return true;
}

} // namespace text
