#pragma once

#include "failing_hook.h"

#include <cerrno>
#include <cstddef>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

// Included by one source of a test executable: the executable's own mmap takes the C library's place, so that a
// test can refuse the pages of the scratch arena, as an address-space limit would, and count the requests.
namespace failing_page_maps {
inline failing_hook hook;

// Refuses every mapping while it lives.
using failing_scope = failing_scope_of<hook>;
} // namespace failing_page_maps

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    if (failing_page_maps::hook.refuses()) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return reinterpret_cast<void*>(syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}
