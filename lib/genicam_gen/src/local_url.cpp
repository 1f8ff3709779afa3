/*
 * Formats the local URL of an XML document, taking the length and hash from the text itself when
 * the caller passes the document.
 */
#include <genicam_gen/local_url.h>

#include <fmt/format.h>

namespace genicam_gen {

std::uint64_t fnv1a_64(std::string_view text) {
    constexpr std::uint64_t offset_basis = 0xcbf29ce484222325ULL;
    constexpr std::uint64_t prime = 0x100000001b3ULL;
    std::uint64_t hash = offset_basis;
    for (const char c : text) {
        // The cast keeps bytes from 0x80 up from sign-extending into the upper hash bits.
        hash ^= static_cast<unsigned char>(c);
        hash *= prime;
    }
    return hash;
}

std::string make_local_url(std::string_view name, std::uint64_t address, std::uint64_t length, std::uint64_t hash) {
    // Numbers print as hexadecimal without prefix or padding: address 512 and length 10 give
    // "200;A".
    return fmt::format("local:{}_{:X}.xml;{:X};{:X}?SchemaVersion=1.1.0", name, hash, address, length);
}

std::string make_local_url(std::string_view name, std::uint64_t address, std::string_view document) {
    return make_local_url(name, address, document.size(), fnv1a_64(document));
}

}  // namespace genicam_gen
