#include <platform/module_path.h>

#include "unicode.h"

#include <windows.h>

#include <string>

namespace platform {
namespace {

// A first buffer for every usual path, then one for the longest a long-path-aware system gives.
constexpr DWORD usual_path_length = 1024;
constexpr DWORD long_path_length = 30000;

// The file of a loaded module, or of the program for none.
std::string file_of(HMODULE module)
{
    std::wstring path(usual_path_length, L'\0');
    DWORD length = GetModuleFileNameW(module, path.data(), usual_path_length);
    if (length == usual_path_length && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        path.assign(long_path_length, L'\0');
        length = GetModuleFileNameW(module, path.data(), long_path_length);
        // A path cut at the end of the buffer names no file.
        if (length == long_path_length)
            length = 0;
    }
    path.resize(length);
    return unicode::narrow(path);
}

} // namespace

std::string module_path_of(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    return file_of(module);
}

std::string executable_path()
{
    return file_of(nullptr);
}

} // namespace platform
