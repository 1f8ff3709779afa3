#include <platform/whole_file.h>

#include "file_handle.h"
#include "system_error.h"
#include "unicode.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <string_view>
#include <utility>

namespace platform {
namespace {

using system_error::last_error;
using step = replace_failure::step;
namespace fs = std::filesystem;

// Names that Windows gives its devices in every folder, with any extension: "NUL", "con.txt".
bool names_a_device(const fs::path& file)
{
    static constexpr std::array<std::wstring_view, 4> devices{L"CON", L"PRN", L"AUX", L"NUL"};
    std::wstring stem = file.stem().native();
    std::ranges::transform(stem, stem.begin(), [](wchar_t c) { return c < 128 ? std::toupper(c) : c; });
    if (std::ranges::find(devices, stem) != devices.end())
        return true;
    // COM1 to COM9, LPT1 to LPT9.
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'1' &&
           stem[3] <= L'9';
}

// The file a link ends at, as the system resolves it.
std::error_code final_path_of(const fs::path& link, fs::path& target)
{
    const file_handle opened{CreateFileW(link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (!opened.valid())
        return last_error();
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(opened.get(), path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
        path.assign(length, L'\0');
        length = GetFinalPathNameByHandleW(opened.get(), path.data(), static_cast<DWORD>(path.size()), 0);
    }
    if (length == 0 || length >= path.size())
        return last_error();
    path.resize(length);
    target = path;
    return {};
}

// The file a replace writes, the path or the file its links end at, and whether it is there.
std::error_code find_replaced_file(const std::string& path, fs::path& found, bool& exists)
{
    if (path.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    const fs::path given = unicode::widen(path);
    if (names_a_device(given))
        return system_error::not_a_regular_file();
    const DWORD attributes = GetFileAttributesW(given.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            return system_error::from(code);
        if (!given.has_filename())
            return std::make_error_code(std::errc::is_a_directory);
        found = given;
        exists = false;
        return {};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return system_error::not_a_regular_file();
    exists = true;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        found = given;
        return {};
    }
    return final_path_of(given, found);
}

fs::path folder_of(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(L".");
}

std::string utf8_of(const fs::path& path)
{
    return unicode::narrow(path.native());
}

// Why a replace of an existing file failed. ReplaceFileW answers "unable to remove the file to be replaced" when
// another program holds the file open without delete sharing; the system's reason for that is asked of the file.
std::error_code replace_error(const fs::path& target)
{
    const DWORD code = GetLastError();
    if (code != ERROR_UNABLE_TO_REMOVE_REPLACED)
        return system_error::from(code);
    const file_handle probe{CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    return probe.valid() ? system_error::from(code) : last_error();
}

} // namespace

whole_file::whole_file(std::string path, std::optional<replace_failure>& failure) : path_(std::move(path))
{
    bool exists = false;
    if (const std::error_code error = find_replaced_file(path_, target_, exists)) {
        failure = failed(step::find_file, error);
        return;
    }
    std::error_code error;
    new_file_.emplace(folder_of(target_), utf8_of(target_.filename()), error);
    if (error) {
        new_file_.reset();
        failure = replace_failure{step::create, utf8_of(folder_of(target_)), error};
        return;
    }
    failure.reset();
}

std::optional<replace_failure> whole_file::write(std::string_view bytes)
{
    if (!new_file_)
        return failed(step::write, std::make_error_code(std::errc::bad_file_descriptor));
    while (!bytes.empty()) {
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(bytes.size(), INT_MAX));
        DWORD written = 0;
        if (!WriteFile(new_file_->descriptor(), bytes.data(), asked, &written, nullptr))
            return failed(step::write, last_error());
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

std::optional<replace_failure> whole_file::commit()
{
    if (!new_file_)
        return failed(step::write, std::make_error_code(std::errc::bad_file_descriptor));
    // The bytes reach the disk before the name does, so that a crash leaves the old file or the whole new one.
    if (!FlushFileBuffers(new_file_->descriptor()) || !new_file_->close())
        return failed(step::write, last_error());
    const std::wstring replacement = unicode::widen(new_file_->path());
    const auto move_in = [&] {
        return MoveFileExW(replacement.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
               0;
    };
    // An old file keeps what Windows keeps of it beside its bytes (its security descriptor, attributes and
    // creation time); a new one takes the folder's.
    if (GetFileAttributesW(target_.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!move_in())
            return failed(step::rename, last_error());
    } else if (!ReplaceFileW(target_.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                             nullptr)) {
        if (GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
            return failed(step::rename, replace_error(target_));
        // The old file is gone and the new one still has its own name: it takes the file's name now, or stays
        // where it is, so that the content is never lost.
        if (!move_in()) {
            const std::error_code error = last_error();
            new_file_->keep();
            new_file_.reset();
            return replace_failure{step::rename, path_, error};
        }
    }
    new_file_->keep();
    new_file_.reset();
    // Windows cannot flush a folder: the rename lasts as the file system keeps it.
    return std::nullopt;
}

} // namespace platform
