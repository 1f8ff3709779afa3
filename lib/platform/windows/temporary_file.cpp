#include <platform/temporary_file.h>

#include "system_error.h"
#include "unicode.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t longest_name_kept = 64;
// A name is taken only by a file that an earlier process of the same number left behind.
constexpr int most_name_attempts = 100;

// The first `longest` bytes of a UTF-8 name, never half a character.
std::string_view whole_characters(std::string_view name, std::size_t longest)
{
    if (name.size() <= longest)
        return name;
    std::size_t end = longest;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

} // namespace

temporary_file::temporary_file(const std::filesystem::path& folder, std::string_view name, std::error_code& error)
{
    static std::atomic<std::uint64_t> made{0};
    std::string stem(1, '.');
    stem.append(whole_characters(name, longest_name_kept))
        .append(1, '.')
        .append(std::to_string(GetCurrentProcessId()))
        .append(1, '.');
    for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
        const std::string leaf = stem + std::to_string(made++) + ".tmp";
        const std::filesystem::path candidate = folder / unicode::widen(leaf);
        // No sharing: nobody else opens it while it is written. Its maker may give it the owner and the permissions
        // of the file it stands for.
        file_ = CreateFileW(candidate.c_str(), GENERIC_WRITE | WRITE_DAC | WRITE_OWNER | READ_CONTROL, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ != INVALID_HANDLE_VALUE) {
            path_ = unicode::narrow(candidate.native());
            error.clear();
            return;
        }
        const DWORD code = GetLastError();
        error = system_error::from(code);
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            return;
    }
}

temporary_file::~temporary_file()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
    if (!path_.empty())
        DeleteFileW(unicode::widen(path_).c_str());
}

bool temporary_file::close() noexcept
{
    return CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE)) != 0;
}

void temporary_file::keep() noexcept
{
    path_.clear();
}

} // namespace platform
