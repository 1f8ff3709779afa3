#pragma once
#include <cstddef>

namespace platform {

// Large scratch memory straight from the system, page aligned and zero filled; nullptr on failure.
void* allocate_pages(size_t size) noexcept;
void free_pages(void* pointer, size_t size) noexcept;
size_t page_size() noexcept;

} // namespace platform
