#include <platform/whole_file.h>

#include "device_names.h"
#include "file_handle.h"
#include "system_error.h"
#include "unicode.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

namespace platform {
namespace {

using system_error::last_error;
using step = replace_failure::step;
namespace fs = std::filesystem;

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

// The new file takes what Windows keeps of the old one beside its bytes: its attributes (hidden, system, archive,
// not indexed) and its access control list, the entries a user gave it by hand among them; inherited entries come
// from the folder again.
std::error_code take_what_the_old_file_keeps(const fs::path& old_file, HANDLE new_file)
{
    constexpr DWORD kept_attributes =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = GetFileAttributesW(old_file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return last_error();
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (attributes & kept_attributes) != 0 ? attributes & kept_attributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(new_file, FileBasicInfo, &basic, sizeof basic))
        return last_error();
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (const DWORD got = GetNamedSecurityInfoW(old_file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                nullptr, &access, nullptr, &descriptor);
        got != ERROR_SUCCESS)
        return system_error::from(got);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION inheritance = (control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                                : UNPROTECTED_DACL_SECURITY_INFORMATION;
    const DWORD set = access == nullptr ? static_cast<DWORD>(ERROR_SUCCESS)
                                        : SetSecurityInfo(new_file, SE_FILE_OBJECT,
                                                          DACL_SECURITY_INFORMATION | inheritance, nullptr, nullptr,
                                                          access, nullptr);
    LocalFree(descriptor);
    return set == ERROR_SUCCESS ? std::error_code{} : system_error::from(set);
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
    if (exists) {
        if (const std::error_code kept = take_what_the_old_file_keeps(target_, new_file_->descriptor())) {
            failure = failed(step::permissions, kept);
            return;
        }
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
    // One rename takes the old file's place, and reaches the disk before it returns. It fails, leaving both
    // files as they are, when another program holds the old file open without letting it be deleted, or when the
    // old file is read-only.
    const std::wstring replacement = unicode::widen(new_file_->path());
    if (!MoveFileExW(replacement.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return failed(step::rename, last_error());
    new_file_->keep();
    new_file_.reset();
    // Windows cannot flush a folder: the rename lasts as the file system keeps it.
    return std::nullopt;
}

} // namespace platform
