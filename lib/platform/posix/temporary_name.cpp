#include "temporary_name.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>

namespace platform::temporary_name {
namespace {

// Of the name the new file stands for, enough to tell it, and short enough that the whole stays within a
// folder's limit for one name.
constexpr std::size_t longest_name_kept = 64;
// A name is taken only by a file that an earlier process of the same number left behind.
constexpr int most_name_attempts = 100;
constexpr std::string_view suffix = ".tmp";

// The first bytes of `name`, cut before a byte that continues a UTF-8 character.
std::string_view kept_part(std::string_view name)
{
    if (name.size() <= longest_name_kept)
        return name;
    std::size_t cut = longest_name_kept;
    const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80; };
    // A UTF-8 character has at most three bytes after its first.
    for (int back = 0; back < 3 && cut > 0 && continues(cut); ++back)
        --cut;
    return name.substr(0, cut);
}

// ".<kept part of the name>."
std::string prefix(std::string_view name)
{
    std::string text(1, '.');
    text.append(kept_part(name)).append(1, '.');
    return text;
}

bool all_digits(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::error_code make_under_new_name(std::string_view name, const std::function<bool(const std::string&)>& make,
                                    std::string& made)
{
    static std::atomic<std::uint64_t> count{0};
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in a chain of + on a literal.
    std::string stem = prefix(name);
    stem.append(std::to_string(::getpid())).append(1, '.');
    std::error_code error;
    for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
        std::string candidate = stem;
        candidate.append(std::to_string(count++)).append(suffix);
        if (make(candidate)) {
            made = std::move(candidate);
            return {};
        }
        error = {errno, std::system_category()};
        if (errno != EEXIST)
            return error;
    }
    return error;
}

bool left_by_ended_process(std::string_view entry, std::string_view name)
{
    const std::string start = prefix(name);
    if (!entry.starts_with(start) || !entry.ends_with(suffix))
        return false;
    const std::string_view numbers = entry.substr(start.size(), entry.size() - start.size() - suffix.size());
    const std::size_t dot = numbers.find('.');
    if (dot == std::string_view::npos || !all_digits(numbers.substr(0, dot)) || !all_digits(numbers.substr(dot + 1)))
        return false;
    pid_t process = 0;
    const auto [end, error] = std::from_chars(numbers.data(), numbers.data() + dot, process);
    if (error != std::errc{} || process <= 0 || process == ::getpid())
        return false;
    // EPERM: the process is there, another user's.
    return ::kill(process, 0) != 0 && errno == ESRCH;
}

} // namespace platform::temporary_name
