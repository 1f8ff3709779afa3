#pragma once

#include "img_pipe/striped_execution.h"

#include <img/img_descriptor.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace img_pipe::parallel_vexil {

// Memory for every stripe of one call, taken in one request before any stripe runs: a refusal fails the call before
// a row is written, where stripes taking their own would each write theirs or not. Each stripe takes the next piece,
// whichever worker runs it. A pair run whole gets none: its kernel takes its own memory before it writes.
template <typename T>
class stripe_memory {
public:
    stripe_memory(const work_pool_handle& handle, const img::img_descriptor& dst, const img::img_descriptor& src,
                  int64_t per_stripe) noexcept
        : stripes_{plan_stripes(handle, dst, src).count}, per_stripe_{static_cast<size_t>(per_stripe)}
    {
        if (stripes_ > 1)
            block_.reset(new (std::nothrow) T[stripes_ * per_stripe_]());
    }
    stripe_memory(const stripe_memory&) = delete;
    stripe_memory& operator=(const stripe_memory&) = delete;

    bool refused() const noexcept { return stripes_ > 1 && !block_; }

    // The next stripe's piece, zeroed; null for a pair run whole.
    T* next() noexcept
    {
        const uint64_t index = taken_.fetch_add(1);
        return block_ && index < stripes_ ? block_.get() + index * per_stripe_ : nullptr;
    }

private:
    uint64_t stripes_;
    size_t per_stripe_;
    std::unique_ptr<T[]> block_;
    std::atomic<uint64_t> taken_{0};
};

} // namespace img_pipe::parallel_vexil
