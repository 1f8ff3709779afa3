#include <platform/whole_file.h>

#include <platform/temporary_file.h>

#include "device_names.h"
#include "file_handle.h"
#include "system_error.h"
#include "unicode.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <climits>
#include <filesystem>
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

fs::path folder_of(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(L".");
}

std::string utf8_of(const fs::path& path)
{
    return unicode::narrow(path.native());
}

// A name of the system's for a security identifier: "DOMAIN\user", or the identifier's own text.
std::string account_name(PSID sid)
{
    wchar_t name[256];
    wchar_t domain[256];
    DWORD name_size = 256;
    DWORD domain_size = 256;
    SID_NAME_USE use{};
    if (LookupAccountSidW(nullptr, sid, name, &name_size, domain, &domain_size, &use))
        return unicode::narrow(std::wstring(domain) + L"\\" + name);
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return "an unknown user";
    std::string shown = unicode::narrow(text);
    LocalFree(text);
    return shown;
}

// A security descriptor the system allocated, freed on every path out.
struct security_info {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ~security_info() { LocalFree(descriptor); }
};

} // namespace

// Windows sets no limit on the size of a file a process writes.
std::optional<std::uint64_t> file_size_limit() noexcept
{
    return std::nullopt;
}

struct whole_file::state {
    std::string path;  // as given
    fs::path target;   // the path, or the file its links end at
    bool old = false;  // whether the old file is there
    std::optional<temporary_file> new_file;
    std::optional<owner_change> owner;

    std::optional<replace_failure> failed(step at, std::error_code error)
    {
        new_file.reset();
        return replace_failure{at, path, error, old};
    }

    // The file a replace writes and whether it is there; a read-only one is not replaced.
    std::optional<replace_failure> find_old_file()
    {
        if (path.empty())
            return failed(step::find_file, std::make_error_code(std::errc::no_such_file_or_directory));
        const fs::path given = unicode::widen(path);
        if (names_a_device(given))
            return failed(step::find_file, system_error::not_a_regular_file());
        const DWORD attributes = GetFileAttributesW(given.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // No file, or no folder for one: the new file, which is then not made, names the folder.
            const DWORD code = GetLastError();
            if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND && code != ERROR_INVALID_NAME)
                return failed(step::find_file, system_error::from(code));
            // "name\" names a folder, though none is there.
            if (!given.has_filename())
                return failed(step::find_file, make_error(file_error::names_a_folder));
            target = given;
            return std::nullopt;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return failed(step::find_file, make_error(file_error::names_a_folder));
        target = given;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            if (const std::error_code error = final_path_of(given, target))
                return failed(step::find_file, error);
        old = true;
        // A user who made the file read-only meant it to stay.
        if ((GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY) != 0)
            return failed(step::read_only, make_error(file_error::read_only));
        return std::nullopt;
    }

    std::optional<replace_failure> create()
    {
        std::error_code error;
        new_file.emplace(folder_of(target), utf8_of(target.filename()), error);
        if (!error)
            return std::nullopt;
        new_file.reset();
        return replace_failure{step::create, utf8_of(folder_of(target)), error, old};
    }

    // What Windows keeps of a file beside its bytes: its attributes (hidden, system, archive, not indexed), its
    // owner where the process may give it, and its access control list, the entries a user gave it by hand among
    // them; inherited entries come from the folder again.
    std::optional<replace_failure> keep_attributes()
    {
        constexpr DWORD kept =
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return failed(step::attributes, last_error());
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = (attributes & kept) != 0 ? attributes & kept : FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(new_file->descriptor(), FileBasicInfo, &basic, sizeof basic))
            return failed(step::attributes, last_error());

        PSID old_owner = nullptr;
        PACL access = nullptr;
        security_info old_security;
        if (const DWORD got = GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT,
                                                    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &old_owner,
                                                    nullptr, &access, nullptr, &old_security.descriptor);
            got != ERROR_SUCCESS)
            return failed(step::permissions, system_error::from(got));
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(old_security.descriptor, &control, &revision);
        const SECURITY_INFORMATION inheritance = (control & SE_DACL_PROTECTED) != 0
                                                     ? PROTECTED_DACL_SECURITY_INFORMATION
                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION;
        if (access != nullptr)
            if (const DWORD set = SetSecurityInfo(new_file->descriptor(), SE_FILE_OBJECT,
                                                  DACL_SECURITY_INFORMATION | inheritance, nullptr, nullptr, access,
                                                  nullptr);
                set != ERROR_SUCCESS)
                return failed(step::permissions, system_error::from(set));
        keep_owner(old_owner);
        return std::nullopt;
    }

    // Only an administrator may give a file another user: elsewhere the new file is the storing user's, and the
    // change is told.
    void keep_owner(PSID old_owner)
    {
        if (old_owner == nullptr)
            return;
        SetSecurityInfo(new_file->descriptor(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, old_owner, nullptr,
                        nullptr, nullptr);
        PSID new_owner = nullptr;
        security_info new_security;
        if (GetSecurityInfo(new_file->descriptor(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &new_owner, nullptr,
                            nullptr, nullptr, &new_security.descriptor) != ERROR_SUCCESS ||
            new_owner == nullptr || EqualSid(old_owner, new_owner))
            return;
        owner = owner_change{account_name(old_owner), account_name(new_owner)};
    }

    // Why the rename failed. Windows answers that access is denied when another program holds the old file open
    // without letting it be deleted: the file itself is asked, and a sharing violation says so.
    std::error_code rename_error()
    {
        const DWORD code = GetLastError();
        if (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION)
            return system_error::from(code);
        const file_handle probe{CreateFileW(target.c_str(), DELETE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
        if (!probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION)
            return make_error(file_error::held_open);
        return system_error::from(code);
    }
};

whole_file::whole_file(std::string path, std::optional<replace_failure>& failure) : state_(std::make_unique<state>())
{
    state& s = *state_;
    s.path = std::move(path);
    failure = s.find_old_file();
    if (!failure)
        failure = s.create();
    if (!failure && s.old)
        failure = s.keep_attributes();
}

whole_file::~whole_file() = default;

std::optional<replace_failure> whole_file::write(std::string_view bytes)
{
    state& s = *state_;
    if (!s.new_file)
        return s.failed(step::write, std::make_error_code(std::errc::bad_file_descriptor));
    while (!bytes.empty()) {
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(bytes.size(), INT_MAX));
        DWORD written = 0;
        if (!WriteFile(s.new_file->descriptor(), bytes.data(), asked, &written, nullptr))
            return s.failed(step::write, last_error());
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

std::optional<replace_failure> whole_file::commit()
{
    state& s = *state_;
    if (!s.new_file)
        return s.failed(step::write, std::make_error_code(std::errc::bad_file_descriptor));
    // The bytes reach the disk before the name does, so that a crash leaves the old file or the whole new one.
    if (!FlushFileBuffers(s.new_file->descriptor()) || !s.new_file->close())
        return s.failed(step::write, last_error());
    // One rename takes the old file's place, and reaches the disk before it returns; when it fails, both files are
    // as they were.
    const std::wstring replacement = unicode::widen(s.new_file->path());
    if (!MoveFileExW(replacement.c_str(), s.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return s.failed(step::rename, s.rename_error());
    s.new_file->keep();
    s.new_file.reset();
    // Windows cannot flush a folder: the rename lasts as the file system keeps it.
    return std::nullopt;
}

const std::string& whole_file::temporary_path() const
{
    static const std::string none;
    return state_->new_file ? state_->new_file->path() : none;
}

const std::optional<owner_change>& whole_file::owner_changed() const
{
    return state_->owner;
}

} // namespace platform
