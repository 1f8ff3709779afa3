#pragma once

#include <img/img_descriptor.h>

#include <cstdint>

namespace img_pipe {

namespace parallel_vexil {
struct worker_thread_pool;
}

// The pool a state may split its conversions over, with one reference held, and the thread counts in force.
struct work_pool_handle
{
    parallel_vexil::worker_thread_pool* pool = nullptr; // null: every kernel runs on the calling thread
    int64_t default_threads = 1;
    int64_t active_threads = 1;

    work_pool_handle() = default;
    // Takes over one reference the caller already holds on pool (may be null).
    work_pool_handle(parallel_vexil::worker_thread_pool* adopted_pool, int64_t default_thread_count) noexcept;
    work_pool_handle(const work_pool_handle& other) noexcept;
    work_pool_handle& operator=(const work_pool_handle& other) noexcept;
    ~work_pool_handle();
};

// The thread count of one call: requested, or the default when 0.
void set_active_threads(work_pool_handle& handle, uint32_t requested) noexcept;

namespace parallel_vexil {

// Runs an operation on one (destination, source) pair of stripes.
struct func_caller
{
    virtual void invoke(const img::img_descriptor& dst, const img::img_descriptor& src) = 0;

protected:
    ~func_caller() = default;
};

template <typename F>
struct func_instance final : func_caller
{
    F fn;
    explicit func_instance(F f) : fn{static_cast<F&&>(f)} {}
    void invoke(const img::img_descriptor& dst, const img::img_descriptor& src) override { fn(dst, src); }
};

// Rows of every stripe but the last; rows_per_stripe 0 means no split.
struct stripe_plan
{
    uint64_t count = 0;
    uint64_t rows_per_stripe = 0;

    friend bool operator==(const stripe_plan&, const stripe_plan&) = default;
};

stripe_plan split_rows_for_threads(uint64_t rows, uint64_t threads) noexcept;

// Stripe `index` of an image cut into stripes of rows_per_stripe rows; flag bits 0 and 1 say that rows of the whole
// image lie above and below it.
img::img_descriptor make_stripe_descriptor(const img::img_descriptor& image, int32_t index, int32_t rows_per_stripe,
                                           bool is_last) noexcept;

// The stripes run_striped cuts the pair into: rows_per_stripe 0 when it runs the pair whole (no pool, one active
// thread, images of different heights or too few rows).
stripe_plan plan_stripes(const work_pool_handle& handle, const img::img_descriptor& dst,
                         const img::img_descriptor& src) noexcept;

// Runs fn over the whole pair, in stripes on the handle's pool when it has one and the images split; returns when
// every row is done.
void run_striped(const work_pool_handle& handle, func_caller& fn, const img::img_descriptor& dst,
                 const img::img_descriptor& src);

} // namespace parallel_vexil
} // namespace img_pipe
