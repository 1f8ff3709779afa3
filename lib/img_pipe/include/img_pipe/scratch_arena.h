#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>

namespace img_pipe {

// Whole pages from the system for scratch blocks; the alignment asked for is always met by page alignment.
struct virtual_alloc_allocator : std::pmr::memory_resource
{
    ~virtual_alloc_allocator() override = default;

    // Null when the system refuses; allocate() must not be used for that, since it promises never to return null.
    void* try_allocate(size_t bytes) noexcept;

protected:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;
};

virtual_alloc_allocator& get_virtual_alloc_allocator();

// Hands out 32-byte-aligned pieces of one block by bumping an offset; rewound after every transform call.
class scratch_arena {
public:
    static constexpr int64_t granularity = 32;

    struct piece
    {
        uint8_t* pointer = nullptr;
        int64_t size = 0;
    };

    scratch_arena() = default;
    scratch_arena(const scratch_arena&) = delete;
    scratch_arena& operator=(const scratch_arena&) = delete;
    ~scratch_arena() { free(); }

    // Makes the block exactly size bytes and rewinds; an equal size keeps the block and its contents.
    bool reserve(int64_t size) noexcept;
    // {null, 0} when the rounded request does not fit what is left.
    piece take(int64_t bytes) noexcept;
    // Null when the request did not fit or asked for nothing.
    uint8_t* take_pointer(int64_t bytes) noexcept;
    void reset() noexcept { used_ = 0; }
    void free() noexcept;

    int64_t used() const noexcept { return used_; }
    int64_t capacity() const noexcept { return capacity_; }
    const uint8_t* data() const noexcept { return data_; }

    // A size raised to the next multiple of the granularity, as every take counts it.
    static constexpr int64_t rounded(int64_t bytes) noexcept
    {
        return (bytes + granularity - 1) / granularity * granularity;
    }

private:
    int64_t used_ = 0;
    int64_t capacity_ = 0;
    uint8_t* data_ = nullptr;
};

} // namespace img_pipe
