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
            out.push_back(0xDC00 + byte);
        }
        text.remove_prefix(used);
    }
    return out;
}

} // namespace text
