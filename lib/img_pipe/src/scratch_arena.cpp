/*
 * Serves temporary buffers from one block of pages by moving an offset forward. reserve() has to
 * come before take(); pieces are not returned singly but are all given up together.
 */
#include "img_pipe/scratch_arena.h"

#include <platform/page_memory.h>

namespace img_pipe {

void* virtual_alloc_allocator::try_allocate(size_t bytes) noexcept
{
    return platform::allocate_pages(bytes);
}

void* virtual_alloc_allocator::do_allocate(size_t bytes, size_t /*alignment*/)
{
    return try_allocate(bytes);
}

void virtual_alloc_allocator::do_deallocate(void* p, size_t bytes, size_t /*alignment*/)
{
    platform::free_pages(p, bytes);
}

bool virtual_alloc_allocator::do_is_equal(const std::pmr::memory_resource& other) const noexcept
{
    return this == &other;
}

virtual_alloc_allocator& get_virtual_alloc_allocator()
{
    static virtual_alloc_allocator instance;
    return instance;
}

bool scratch_arena::reserve(int64_t size) noexcept
{
    // Rewinding comes first, so even when the block is kept, earlier pieces will be handed out
    // again.
    used_ = 0;
    if (size == capacity_)
        return true;
    // The old block goes before the new one is requested, so a refused allocation leaves the arena
    // empty. Size 0 is a success without a block.
    free();
    if (size <= 0)
        return size == 0;
    auto* block = get_virtual_alloc_allocator().try_allocate(static_cast<size_t>(size));
    if (block == nullptr)
        return false;
    data_ = static_cast<uint8_t*>(block);
    capacity_ = size;
    return true;
}

scratch_arena::piece scratch_arena::take(int64_t bytes) noexcept
{
    if (bytes < 0 || data_ == nullptr)
        return {};
    const auto size = rounded(bytes);
    // Comparing with what is left, instead of adding to used_, keeps a huge request from
    // overflowing the sum.
    if (size > capacity_ - used_)
        return {};
    piece p{data_ + used_, size};
    used_ += size;
    return p;
}

uint8_t* scratch_arena::take_pointer(int64_t bytes) noexcept
{
    const auto p = take(bytes);
    return p.size != 0 ? p.pointer : nullptr;
}

void scratch_arena::free() noexcept
{
    if (data_ != nullptr)
        get_virtual_alloc_allocator().deallocate(data_, static_cast<size_t>(capacity_), granularity);
    data_ = nullptr;
    used_ = 0;
    capacity_ = 0;
}

} // namespace img_pipe
