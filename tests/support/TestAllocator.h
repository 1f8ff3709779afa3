#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// Every allocation of an executable that links qrv_test_allocator passes through its operator new, so a test can
// count the allocations of a stretch of code, make the first large one fail, or have blocks of one size handed
// out filled with a byte of its choice, as reused memory would be.
namespace test_allocator {
inline std::atomic<std::size_t> allocations{0};
inline std::atomic<std::size_t> fail_from_size{0}; // 0: never fail
inline std::atomic<std::size_t> filled_size{0};    // 0: none filled
inline std::atomic<uint8_t> fill_byte{0};
inline std::atomic<void*> last_filled{nullptr};    // the last block handed out filled
} // namespace test_allocator
