#include <platform/regular_file.h>

#include "../common/bounded_read.h"
#include "device_names.h"
#include "file_handle.h"
#include "system_error.h"
#include "unicode.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace platform {
namespace {

using system_error::last_error;

// Opens for reading beside any other reader or writer, and makes sure the handle is a file on a disk: a pipe,
// a console or a device is refused before anything is read, a folder (opened so that it can be told apart)
// too.
file_handle open_regular(const std::string& path, std::error_code& error, std::uint64_t& size)
{
    const std::wstring wide = unicode::widen(path);
    if (names_a_device(wide)) {
        error = system_error::not_a_regular_file();
        return file_handle{INVALID_HANDLE_VALUE};
    }
    file_handle file{CreateFileW(wide.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (!file.valid()) {
        error = path.empty() ? std::make_error_code(std::errc::no_such_file_or_directory) : last_error();
        return file;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = system_error::not_a_regular_file();
        return file_handle{INVALID_HANDLE_VALUE};
    }
    size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    error.clear();
    return file;
}

} // namespace

std::string read_regular_file(const std::string& path, std::error_code& error, std::uint64_t longest)
{
    std::uint64_t size = 0;
    const file_handle file = open_regular(path, error, size);
    if (error)
        return {};
    return read_bounded(size, longest, error, [&](char* bytes, size_t count) -> std::optional<size_t> {
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes, static_cast<DWORD>(std::min<size_t>(count, INT_MAX)), &got, nullptr)) {
            error = last_error();
            return std::nullopt;
        }
        return got;
    });
}

} // namespace platform
