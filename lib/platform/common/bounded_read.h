#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace platform {

// The whole content of an open file of about `size` bytes, read piece by piece by `read_some` (which fills at most
// the bytes it is given and answers how many, 0 at the end, or none with `error` set), and never more than
// `longest` bytes: a longer file fails with std::errc::file_too_large, before its size is allocated.
template <typename ReadSome>
std::string read_bounded(std::uint64_t size, std::uint64_t longest, std::error_code& error, ReadSome read_some)
{
    const auto too_large = [&] {
        error = std::make_error_code(std::errc::file_too_large);
        return std::string{};
    };
    if (size > longest)
        return too_large();
    std::string content;
    // The size is a first guess only: the file may grow or shrink while it is read.
    content.resize(static_cast<size_t>(size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled > longest)
            return too_large();
        if (filled == content.size()) {
            // One byte past the limit is enough to tell that the file passed it.
            const std::uint64_t doubled = content.size() * 2;
            content.resize(static_cast<size_t>(longest < doubled ? longest + 1 : doubled));
        }
        const std::optional<size_t> got = read_some(content.data() + filled, content.size() - filled);
        if (!got)
            return {};
        if (*got == 0)
            break;
        filled += *got;
    }
    content.resize(filled);
    error.clear();
    return content;
}

} // namespace platform
