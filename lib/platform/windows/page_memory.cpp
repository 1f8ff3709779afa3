/*
 * Takes zeroed, writable pages straight from the system and gives them back.
 */
#include <platform/page_memory.h>

#include <windows.h>

namespace platform {

void* allocate_pages(size_t size) noexcept
{
    if (size == 0)
        return nullptr;
    return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void free_pages(void* pointer, size_t /*size*/) noexcept
{
    // MEM_RELEASE requires a size of 0 and the address VirtualAlloc returned; the whole
    // reservation goes at once.
    if (pointer != nullptr)
        VirtualFree(pointer, 0, MEM_RELEASE);
}

size_t page_size() noexcept
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

} // namespace platform
