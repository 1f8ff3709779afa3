#pragma once
// The name a debugger shows for the calling thread, as the system keeps it (platform::longest_thread_name);
// empty where the system has no thread descriptions.
#include <windows.h>

#include <platform/thread.h>

#include <cstddef>
#include <string>

inline std::string current_thread_name()
{
    using get_thread_description = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto get = reinterpret_cast<get_thread_description>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetThreadDescription")));
    PWSTR wide = nullptr;
    if (get == nullptr || FAILED(get(GetCurrentThread(), &wide)) || wide == nullptr)
        return {};
    std::string name;
    for (const wchar_t* c = wide; *c != L'\0'; ++c)
        name.push_back(static_cast<char>(*c)); // the names are ASCII
    LocalFree(wide);
    return name;
}
