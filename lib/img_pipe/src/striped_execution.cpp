/*
 * Runs one image operation as horizontal stripes on a thread pool, or whole on the calling thread
 * when splitting does not pay. run_striped asks for a plan, queues the same task once per stripe
 * and waits on a latch. Each task claims an index from the shared stripe_job, builds the matching
 * dst and src stripes and counts down. The handle holds a counted reference to the pool and the
 * number of threads to plan for.
 */
#include "img_pipe/striped_execution.h"

#include "img_pipe/sync_primitives.h"
#include "img_pipe/work_pool.h"

#include <pixel_convert/stripe_flags.h>

#include <img/fourcc.h>
#include <img/pixel_format_info.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace img_pipe {

// Takes over a reference the caller already owns: nothing is added here, yet the destructor
// releases one.
work_pool_handle::work_pool_handle(parallel_vexil::worker_thread_pool* adopted_pool,
                                   int64_t default_thread_count) noexcept
    : pool{adopted_pool}, default_threads{default_thread_count}
{
}

work_pool_handle::work_pool_handle(const work_pool_handle& other) noexcept
    : pool{other.pool}, default_threads{other.default_threads}, active_threads{other.active_threads}
{
    if (pool != nullptr)
        pool->add_ref();
}

work_pool_handle& work_pool_handle::operator=(const work_pool_handle& other) noexcept
{
    // Adding before releasing keeps the count above zero when a handle is assigned to itself or to
    // another handle of the same pool.
    if (other.pool != nullptr)
        other.pool->add_ref();
    if (pool != nullptr)
        pool->release();
    pool = other.pool;
    default_threads = other.default_threads;
    active_threads = other.active_threads;
    return *this;
}

work_pool_handle::~work_pool_handle()
{
    if (pool != nullptr)
        pool->release();
}

void set_active_threads(work_pool_handle& handle, uint32_t requested) noexcept
{
    // A request of 0 means the handle's default.
    handle.active_threads = requested != 0 ? requested : handle.default_threads;
}

namespace parallel_vexil {
namespace {

constexpr uint64_t min_stripe_rows = 64;
using pixel_convert::rows_above_flag;
using pixel_convert::rows_below_flag;

bool has_quarter_chroma(uint32_t fourcc) noexcept
{
    return fourcc == img::make_fourcc("I420") || fourcc == img::make_fourcc("YV12") ||
           fourcc == img::make_fourcc("SGB6");
}

int64_t stripe_data_size(const img::pixel_format_info& info, uint32_t fourcc, int64_t width, int64_t height) noexcept
{
    // A full plane and two quarter planes: 640 x 480 gives 307200 + 2 * 76800 = 460800 bytes.
    if (has_quarter_chroma(fourcc))
        return width * height + 2 * (width * height / 4);
    const int64_t line = info.plane_count < 2
                             ? width * info.bits_per_pixel / 8
                             : width * info.planes[0].bits_per_pixel / info.planes[0].horizontal_divisor / 8;
    return line * info.plane_count * height;
}

// Shared by the stripes of one call; lives on the caller's stack until every stripe has counted down.
struct stripe_job
{
    std::vector<pool_task> tasks;
    // The tasks are identical; this counter alone decides which stripe a task gets, so the order
    // in which threads pick them up does not matter.
    std::atomic<int64_t> next_stripe{0};
    int64_t stripe_count = 0;
    countdown_latch remaining;
    // The operation and both images are borrowed from run_striped's caller and have to stay valid
    // until the wait is over.
    func_caller* fn = nullptr;
    const img::img_descriptor* dst = nullptr;
    const img::img_descriptor* src = nullptr;
    int64_t dst_rows = 0;
    int64_t src_rows = 0;

    explicit stripe_job(int64_t count) : stripe_count{count}, remaining{count} {}
};

void run_stripe_task(void* context) noexcept
{
    auto& job = *static_cast<stripe_job*>(context);
    const int64_t index = job.next_stripe.fetch_add(1);
    const bool is_last = index == job.stripe_count - 1;
    const auto i = static_cast<int32_t>(index);
    // A throwing operation still counts down, so the caller is never left waiting.
    try {
        job.fn->invoke(make_stripe_descriptor(*job.dst, i, static_cast<int32_t>(job.dst_rows), is_last),
                       make_stripe_descriptor(*job.src, i, static_cast<int32_t>(job.src_rows), is_last));
    } catch (...) {
    }
    // Nothing in this function may touch job after this line, because the job belongs to a caller
    // that is free to return after the last count.
    job.remaining.count_down();
}

} // namespace

// An empty plan means no split, as with one thread or fewer than 128 rows. For 1080 rows and 8
// threads, 135 rows each are rounded down to 132, and the last stripe takes the remaining 156.
stripe_plan split_rows_for_threads(uint64_t rows, uint64_t threads) noexcept
{
    if (threads <= 1 || rows < 2 * min_stripe_rows)
        return {};
    uint64_t count = threads;
    if (rows / threads < min_stripe_rows) {
        // Too many threads for the rows: 200 rows and 8 threads start at 200 / 64 + 1 = 4 stripes.
        // Those would have 48 rows after rounding, so the loop goes down to 3 stripes of 64, the
        // last one with 72.
        count = rows / min_stripe_rows + 1;
        if (count <= 1)
            return {};
    }
    while (true) {
        // Every border on a multiple of 4 rows, so row-pairing kernels see an even first row.
        const uint64_t per = (rows / count) & ~uint64_t{3};
        if (per >= min_stripe_rows)
            return {count, per};
        if (--count <= 1)
            return {};
    }
}

img::img_descriptor make_stripe_descriptor(const img::img_descriptor& image, int32_t index, int32_t rows_per_stripe,
                                           bool is_last) noexcept
{
    img::img_descriptor stripe;
    stripe.fourcc = image.fourcc;
    stripe.width = image.width;
    stripe.plane_count = image.plane_count;
    const int64_t first_row = int64_t{index} * rows_per_stripe;
    // A plan has at least two stripes, so the first is never also the last and has rows below it.
    // The flags tell a kernel on which sides it may read neighbouring rows.
    if (index == 0) {
        stripe.height = rows_per_stripe;
        stripe.flags = image.flags | rows_below_flag;
    } else if (is_last) {
        // The last stripe takes what rounding left over, so no row is dropped.
        stripe.height = static_cast<int32_t>(image.height - first_row);
        stripe.flags = image.flags | rows_above_flag;
    } else {
        stripe.height = rows_per_stripe;
        stripe.flags = image.flags | rows_above_flag | rows_below_flag;
    }
    const auto info = img::img_descriptor_for_fourcc(image.fourcc);
    const int planes = std::max(1, info.plane_count);
    for (int p = 0; p < planes && p < img::max_plane_count; ++p) {
        const auto& source = image.planes[p];
        const int64_t divisor = std::max(1, info.planes[p].vertical_divisor);
        stripe.planes[p].pitch = source.pitch;
        // Subsampled planes advance by fewer rows: a stripe starting at row 132 begins at row 66
        // of a plane with divisor 2. The signed pitch carries bottom-up images along.
        stripe.planes[p].data = source.data == nullptr ? nullptr : source.data + first_row / divisor * source.pitch;
    }
    stripe.data_size = static_cast<int32_t>(stripe_data_size(info, image.fourcc, stripe.width, stripe.height));
    return stripe;
}

stripe_plan plan_stripes(const work_pool_handle& handle, const img::img_descriptor& dst,
                         const img::img_descriptor& src) noexcept
{
    // Both images are cut at the same row numbers, which works only for equal heights.
    if (handle.pool == nullptr || dst.height != src.height)
        return {};
    // Negative values are raised to 0 before the cast, which would otherwise turn them into huge
    // unsigned counts.
    return split_rows_for_threads(static_cast<uint64_t>(std::max(0, src.height)),
                                  static_cast<uint64_t>(std::max<int64_t>(0, handle.active_threads)));
}

// When split, fn is invoked from several threads at once on different rows, so it must not keep
// unguarded state between calls.
void run_striped(const work_pool_handle& handle, func_caller& fn, const img::img_descriptor& dst,
                 const img::img_descriptor& src)
{
    const auto plan = plan_stripes(handle, dst, src);
    if (plan.rows_per_stripe == 0) {
        fn.invoke(dst, src);
        return;
    }
    stripe_job job{static_cast<int64_t>(plan.count)};
    job.tasks.assign(plan.count, pool_task{&job, &run_stripe_task});
    job.fn = &fn;
    job.dst = &dst;
    job.src = &src;
    job.dst_rows = job.src_rows = static_cast<int64_t>(plan.rows_per_stripe);
    // The handle's reference keeps the pool running, so a refusal cannot happen; were it to, waiting would hang.
    if (!handle.pool->enqueue_tasks(job.tasks.data(), job.tasks.size())) {
        fn.invoke(dst, src);
        return;
    }
    // job and the images it points to are in use by the tasks, so returning earlier would leave
    // them with dangling pointers.
    job.remaining.wait();
}

} // namespace parallel_vexil
} // namespace img_pipe
