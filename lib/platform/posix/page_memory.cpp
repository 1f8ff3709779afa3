/*
 * Maps private, zero-filled pages straight from the kernel; the caller must remember the size,
 * since unmapping needs it again.
 */
#include <platform/page_memory.h>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

void* allocate_pages(size_t size) noexcept
{
    if (size == 0)
        return nullptr;
    void* pointer = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return pointer == MAP_FAILED ? nullptr : pointer;
}

void free_pages(void* pointer, size_t size) noexcept
{
    if (pointer != nullptr)
        munmap(pointer, size);
}

size_t page_size() noexcept
{
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace platform
