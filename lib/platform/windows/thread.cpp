#include <platform/thread.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <bit>

namespace platform {
namespace {

using set_thread_description = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Windows 10 1607 and later have it; older systems leave threads unnamed.
set_thread_description find_set_thread_description() noexcept
{
    const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    if (kernel32 == nullptr)
        return nullptr;
    return reinterpret_cast<set_thread_description>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "SetThreadDescription")));
}

} // namespace

void set_current_thread_name(std::string_view name) noexcept
{
    static const set_thread_description describe = find_set_thread_description();
    if (describe == nullptr)
        return;
    // Names are ASCII: a unit per character.
    std::array<wchar_t, longest_thread_name + 1> wide{};
    const size_t length = std::min(name.size(), wide.size() - 1);
    for (size_t i = 0; i < length && name[i] != '\0'; ++i)
        wide[i] = static_cast<unsigned char>(name[i]);
    describe(GetCurrentThread(), wide.data());
}

void set_current_thread_priority(thread_priority priority) noexcept
{
    static constexpr int priority_of[] = {THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL,
                                          THREAD_PRIORITY_HIGHEST};
    SetThreadPriority(GetCurrentThread(), priority_of[static_cast<int>(priority)]);
}

void set_current_thread_timer_slack(std::chrono::nanoseconds /*slack*/) noexcept
{
    // Windows has no timer slack: a wait ends on the timer's own resolution.
}

unsigned processor_count() noexcept
{
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    unsigned count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask))
        count = static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process_mask)));
    // A process of several processor groups reports no mask: it may use every processor the system has.
    if (count == 0)
        count = static_cast<unsigned>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    return std::max(count, 1u);
}

} // namespace platform
