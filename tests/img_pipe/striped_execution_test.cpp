/*
 * Checks how an image is cut into horizontal stripes, how the stripes run on a worker pool, and
 * that the striped result has the same bytes as a single-thread one. A plan gives the stripe count
 * and height, each stripe gets a descriptor pointing into the whole image, and run_striped calls
 * the function once per stripe, or once for the whole image when it does not split. Flag bits tell
 * a stripe whether rows exist beyond its borders, which the neighbourhood operations need. Pools
 * are reference counted, so the tests add a reference before a handle gives one back.
 */
#include "test_images.h"

#include <img_pipe/cpu_features.h>
#include <img_pipe/image_functions.h>
#include <img_pipe/striped_execution.h>
#include <img_pipe/transform_pipe.h>
#include <img_pipe/work_pool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace img_pipe;
using namespace img_pipe::parallel_vexil;

// The expected plans fit stripes of at least 64 rows, rounded down to a multiple of 4. 1080 rows
// on 8 threads give 135, so 132, and the last stripe takes the remaining 156. 200 rows hold three
// times 64, so a fourth thread stays unused: 200 / 3 is 66, so 64, with 72 for the last. 127 rows
// hold 64 only once and are not split.
TEST(StripedExecution, SplitRowsForThreads)
{
    struct row
    {
        uint64_t rows, threads;
        stripe_plan expected;
    };
    const row rows[] = {
        {1080, 8, {8, 132}}, {200, 4, {3, 64}}, {130, 4, {2, 64}}, {128, 2, {2, 64}}, {127, 8, {0, 0}},
        {100, 4, {0, 0}},    {1080, 1, {0, 0}}, {1080, 0, {0, 0}}, {4000, 3, {3, 1332}}, {192, 8, {3, 64}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(split_rows_for_threads(r.rows, r.threads), r.expected) << r.rows << " rows on " << r.threads;
        const auto plan = split_rows_for_threads(r.rows, r.threads);
        // A plan of zeros means that the image runs whole, so the stripe rules do not apply to it.
        if (plan.rows_per_stripe != 0) {
            EXPECT_LE(plan.count, r.threads);
            EXPECT_EQ(plan.rows_per_stripe % 4, 0u);
            // The last stripe takes the remainder on top of its share, so it is never shorter than
            // the others.
            EXPECT_GE(r.rows - (plan.count - 1) * plan.rows_per_stripe, plan.rows_per_stripe);
        }
    }
}

TEST(StripedExecution, StripesOfTwoHundredRows)
{
    owned_image image("BGR3", 10, 200);
    image.desc.flags = 8;
    struct stripe
    {
        int32_t height;
        uint32_t flags;
        int64_t first_row;
    };
    // Bit 2 says that rows follow below the stripe and bit 1 that rows precede it, so the first
    // stripe has 2, the middle one 3 and the last 1. The image's own flag 8 is carried along. The
    // last height is 200 - 128 = 72.
    const stripe expected[] = {{64, 8 | 2, 0}, {64, 8 | 3, 64}, {72, 8 | 1, 128}};
    for (int32_t i = 0; i < 3; ++i) {
        const auto s = make_stripe_descriptor(image.desc, i, 64, i == 2);
        EXPECT_EQ(s.fourcc, image.desc.fourcc);
        EXPECT_EQ(s.width, 10);
        EXPECT_EQ(s.height, expected[i].height) << i;
        EXPECT_EQ(s.flags, expected[i].flags) << i;
        EXPECT_EQ(s.planes[0].data, image.desc.planes[0].data + expected[i].first_row * 30) << i;
        EXPECT_EQ(s.planes[0].pitch, 30);
        EXPECT_EQ(s.planes[1].data, nullptr);
        EXPECT_EQ(s.data_size, 30 * expected[i].height) << i;
    }
}

// Stripe 1 starts at row 132 of plane 0 but at row 66 of the two half-height planes. An odd stripe
// height would put that start between two chroma rows; the plan's multiples of 4 rule it out. The
// size is 64 * 132 = 8448 plus twice 2112, so 12672.
TEST(StripedExecution, PlanarStripesAdvanceEachPlaneByItsDivisor)
{
    constexpr int32_t width = 64;
    owned_image image("I420", width, 1080);
    const auto s = make_stripe_descriptor(image.desc, 1, 132, false);
    EXPECT_EQ(s.height, 132);
    EXPECT_EQ(s.planes[0].data, image.desc.planes[0].data + 132 * image.desc.planes[0].pitch);
    EXPECT_EQ(s.planes[1].data, image.desc.planes[1].data + 66 * image.desc.planes[1].pitch);
    EXPECT_EQ(s.planes[2].data, image.desc.planes[2].data + 66 * image.desc.planes[2].pitch);
    EXPECT_EQ(s.data_size, width * 132 + 2 * (width * 132 / 4));
    EXPECT_EQ(s.plane_count, 3);
}

TEST(StripedExecution, SetActiveThreads)
{
    work_pool_handle handle{nullptr, 6};
    EXPECT_EQ(handle.active_threads, 1);
    set_active_threads(handle, 3);
    EXPECT_EQ(handle.active_threads, 3);
    // Zero asks for all the threads of the handle, here 6, while a new handle starts with one.
    set_active_threads(handle, 0);
    EXPECT_EQ(handle.active_threads, 6);
}

// A pool that counts references and runs nothing.
struct counting_pool final : worker_thread_pool
{
    // Starts at 1 for the test's own reference. Release only counts down and deletes nothing, so
    // the pool can live on the stack.
    int refs = 1;
    int enqueued = 0;
    void add_ref() noexcept override { ++refs; }
    void release() noexcept override { --refs; }
    // Reports success although no task runs, so this pool suits tests in which nothing may be
    // enqueued: a caller waiting for its stripes would get no signal from it.
    bool enqueue_tasks(const pool_task*, size_t count) override
    {
        enqueued += static_cast<int>(count);
        return true;
    }
};

TEST(StripedExecution, HandlesCountTheirReferences)
{
    counting_pool pool;
    {
        // A handle built from a pointer takes over a reference instead of adding one, so it is
        // added here first. The count then goes 2, 3 with the copy, 4 with the assignment, 3 once
        // that is overwritten, 2 after the inner block and 1 at the end.
        pool.add_ref();
        work_pool_handle first{&pool, 4};
        {
            const work_pool_handle copy = first;
            EXPECT_EQ(pool.refs, 3);
            work_pool_handle assigned;
            assigned = copy;
            EXPECT_EQ(pool.refs, 4);
            assigned = work_pool_handle{};
            EXPECT_EQ(pool.refs, 3);
        }
        EXPECT_EQ(pool.refs, 2);
    }
    EXPECT_EQ(pool.refs, 1);
    {
        // Unlike the handle, the state adds its own reference and drops it when destroyed.
        auto state = create_transform_state({2, &pool, false});
        EXPECT_EQ(pool.refs, 2);
    }
    EXPECT_EQ(pool.refs, 1);
}

// Records every (dst, src) pair it is called with.
struct recorder
{
    // Stripes may arrive from several workers at once, and the vector cannot grow under two of
    // them. The tests read it without the lock, after run_striped has returned.
    std::mutex mutex;
    std::vector<std::pair<img::img_descriptor, img::img_descriptor>> calls;
    void operator()(const img::img_descriptor& d, const img::img_descriptor& s)
    {
        std::lock_guard lock{mutex};
        calls.emplace_back(d, s);
    }
};

TEST(StripedExecution, RunsOnceWhenTheImagesDoNotSplit)
{
    counting_pool pool;
    work_pool_handle handle{&pool, 4};
    pool.add_ref();
    set_active_threads(handle, 4);
    struct pair
    {
        int32_t dst_height, src_height;
        bool with_pool;
    };
    // One reason for each row: 100 rows are too few for two stripes, heights of 400 and 300 cannot
    // be cut alike, and the last handle has no pool.
    const pair pairs[] = {{100, 100, true}, {400, 300, true}, {400, 400, false}};
    for (const auto& p : pairs) {
        owned_image dst("Y800", 16, p.dst_height);
        owned_image src("BGR3", 16, p.src_height);
        recorder calls;
        // Built on a reference, so that the calls are recorded in this object and not in a copy.
        func_instance<recorder&> fn{calls};
        const work_pool_handle none{nullptr, 4};
        run_striped(p.with_pool ? handle : none, fn, dst.desc, src.desc);
        ASSERT_EQ(calls.calls.size(), 1u);
        EXPECT_EQ(calls.calls[0].first.height, p.dst_height);
        EXPECT_EQ(calls.calls[0].second.height, p.src_height);
    }
    EXPECT_EQ(pool.enqueued, 0);
}

class StripedPool : public ::testing::Test {
protected:
    // One pool serves the whole suite, so the workers are not started anew for each test. The
    // reference from its creation is given back after the last test.
    static void SetUpTestSuite() { pool_ = create_work_pool({"striped", 8, 0, 0, false}); }
    static void TearDownTestSuite() { pool_->release(); }
    static vexils_work_pool* pool_;
};
vexils_work_pool* StripedPool::pool_ = nullptr;

TEST_F(StripedPool, EveryStripeRunsOnceOnTheWorkers)
{
    work_pool_handle handle{pool_, 8};
    // Pays for the reference that the handle drops at the end of the test; without it the shared
    // pool would lose the suite's own.
    pool_->add_ref();
    set_active_threads(handle, 3);
    owned_image dst("Y800", 16, 200);
    owned_image src("BGR3", 16, 200);
    recorder calls;
    func_instance<recorder&> fn{calls};
    run_striped(handle, fn, dst.desc, src.desc);
    ASSERT_EQ(calls.calls.size(), 3u);
    int32_t rows = 0;
    for (const auto& [d, s] : calls.calls) {
        rows += d.height;
        EXPECT_EQ(d.height, s.height);
        // The stripes may be recorded in any order, so each pair is checked by itself: both sides
        // must start at the same row, with 16 bytes to a row in dst and 16 * 3 = 48 in src.
        EXPECT_EQ((d.planes[0].data - dst.desc.planes[0].data) / 16, (s.planes[0].data - src.desc.planes[0].data) / 48);
    }
    EXPECT_EQ(rows, 200);
}

TEST_F(StripedPool, AThrowingStripeDoesNotLeaveTheCallerWaiting)
{
    work_pool_handle handle{pool_, 8};
    pool_->add_ref();
    set_active_threads(handle, 4);
    owned_image image("Y800", 16, 512);
    std::atomic<int> calls{0};
    auto throwing = [&](const img::img_descriptor& d, const img::img_descriptor&) {
        ++calls;
        // 512 rows on 4 threads make stripes of 128. With no flags on the image itself, 3 marks
        // the two in the middle, so two stripes throw while the first and last finish. All four
        // are still called, and run_striped returns without passing the exception on.
        if (d.flags == 3)
            throw std::runtime_error{"stripe failed"};
    };
    func_instance<decltype(throwing)> fn{throwing};
    run_striped(handle, fn, image.desc, image.desc);
    EXPECT_EQ(calls.load(), 4);
}

// A vertical three-row mean of plane 0 that reads across stripe borders where the flags say rows exist, mirrors
// at the image's edges, and copies the other planes: a neighbourhood operation on a planar format.
void vertical_mean(const img::img_descriptor& dst, const img::img_descriptor& src)
{
    const auto& in = src.planes[0];
    const auto& out = dst.planes[0];
    for (int32_t y = 0; y < src.height; ++y) {
        // Row 0 of a stripe reads the row before its own data pointer when bit 1 is set, since
        // that row belongs to the stripe above in the same image. Without the bit it is the
        // image's top edge, and row 1 stands in.
        const int32_t above = y > 0 || (src.flags & 1) != 0 ? -1 : 1;
        const int32_t below = y + 1 < src.height || (src.flags & 2) != 0 ? 1 : -1;
        const uint8_t* row = in.data + int64_t{y} * in.pitch;
        for (int32_t x = 0; x < src.width; ++x)
            out.data[int64_t{y} * out.pitch + x] =
                static_cast<uint8_t>((row[x + above * in.pitch] + row[x] + row[x + below * in.pitch]) / 3);
    }
    // These planes have half the width and height. Stripe heights that are multiples of 4 halve
    // evenly, so the copied parts join without a gap.
    for (int p = 1; p < 3; ++p)
        for (int32_t y = 0; y < src.height / 2; ++y)
            std::memcpy(dst.planes[p].data + int64_t{y} * dst.planes[p].pitch,
                        src.planes[p].data + int64_t{y} * src.planes[p].pitch, static_cast<size_t>(src.width / 2));
}

TEST_F(StripedPool, StripedPlanarResultsEqualTheWholeImage)
{
    owned_image src("I420", 96, 1080, 5);
    owned_image whole("I420", 96, 1080);
    vertical_mean(whole.desc, src.desc);
    // Two threads put a border at row 540, three at 360 and 720, and eight at multiples of 132. A
    // wrong border flag would mirror there instead of reading the neighbour, and the bytes would
    // differ from the whole image.
    for (uint32_t threads : {2u, 3u, 8u}) {
        work_pool_handle handle{pool_, 8};
        pool_->add_ref();
        set_active_threads(handle, threads);
        owned_image striped("I420", 96, 1080);
        func_instance<void (*)(const img::img_descriptor&, const img::img_descriptor&)> fn{&vertical_mean};
        run_striped(handle, fn, striped.desc, src.desc);
        EXPECT_EQ(striped.bytes, whole.bytes) << threads << " threads";
    }
}

// The conversions of the portable backend, whole and striped through the image functions.
TEST_F(StripedPool, StripedConversionsEqualSingleThreadConversions)
{
    const char* pairs[][2] = {{"Y800", "BGR3"}, {"Y16 ", "BGR3"}, {"BGR4", "BGR3"}, {"RGB6", "BGR4"},
                              {"BA81", "BGR3"}, {"RG12", "BGR3"}, {"BGAP", "BGR4"}, {"Y10p", "BGR3"},
                              {"YUY2", "BGR3"}, {"UYVY", "BGR4"}};
    auto single = create_transform_state({1, nullptr, false});
    // The state holds its own reference; this one belongs to the test and is released at its end.
    pool_->add_ref();
    auto pooled = create_transform_state({8, pool_, false});
    for (const auto& [dst_fourcc, src_fourcc] : pairs) {
        owned_image src(src_fourcc, 64, 1080, 11);
        owned_image whole(dst_fourcc, 64, 1080);
        apply_transform_options(*single, {0, 0});
        ASSERT_TRUE(functions::transform_image(*single, whole.desc, src.desc)) << dst_fourcc << " from " << src_fourcc;
        for (uint32_t threads : {2u, 3u, 8u}) {
            owned_image striped(dst_fourcc, 64, 1080);
            // One pooled state serves all the thread counts, as the options set how many of its 8
            // threads take part in the next call.
            apply_transform_options(*pooled, {0, threads});
            ASSERT_TRUE(functions::transform_image(*pooled, striped.desc, src.desc));
            EXPECT_EQ(striped.bytes, whole.bytes) << dst_fourcc << " from " << src_fourcc << ", " << threads;
        }
    }
    pool_->release();
}

// The neighbourhood kernels read rows across stripe borders: on either backend the edge and matrix demosaic
// and sharpness with denoise give striped results equal to the single-thread ones.
using image_call = void (*)(transform_state&, const img::img_descriptor&, const img::img_descriptor&);

void edge_demosaic_with_matrix(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src)
{
    transform_params p;
    p.empia_fix = true;
    p.use_color_matrix = true;
    // Indices 0, 4 and 8 are the diagonal of the 3 by 3 matrix. A row sums to 1.40625 - 2 *
    // 0.203125 = 1, so grey stays grey while the channels still mix.
    for (int i = 0; i < 9; ++i)
        p.color_matrix[i] = i % 4 == 0 ? 1.40625f : -0.203125f;
    functions::transform_by_edge_to_dst(state, dst, src, p);
}

void matrix_demosaic_with_colour(transform_state& state, const img::img_descriptor& dst,
                                 const img::img_descriptor& src)
{
    transform_params p;
    p.saturation = 1.4f;
    p.contrast = 0.3f;
    functions::transform_by_matrix_to_dst(state, dst, src, p);
}

void sharpen_and_denoise(transform_state& state, const img::img_descriptor& dst, const img::img_descriptor& src)
{
    functions::transform_sharpness_denoise(state, dst, src, 12, 6);
}

TEST_F(StripedPool, StripedNeighbourhoodKernelsEqualSingleThreadResults)
{
    const struct
    {
        const char* dst;
        const char* src;
        image_call call;
    } cases[] = {{"BGR3", "RGGB", edge_demosaic_with_matrix},    {"BGR4", "GBRG", edge_demosaic_with_matrix},
                 {"BGR3", "BA81", matrix_demosaic_with_colour},  {"I420", "GRBG", matrix_demosaic_with_colour},
                 {"YUGp", "RG16", matrix_demosaic_with_colour},  {"Y800", "Y800", sharpen_and_denoise},
                 {"YU8p", "YU8p", sharpen_and_denoise},          {"Y16 ", "Y16 ", sharpen_and_denoise}};
    pool_->add_ref();
    auto pooled = create_transform_state({8, pool_, false});
    auto single = create_transform_state({1, nullptr, false});
    for (const uint32_t features : {uint32_t{cpu_portable}, uint32_t{cpu_portable | cpu_armv8_neon_a64}}) {
        apply_transform_options(*single, {features, 0});
        for (const auto& c : cases) {
            owned_image src(c.src, 96, 1080, 13);
            owned_image whole(c.dst, 96, 1080);
            c.call(*single, whole.desc, src.desc);
            for (uint32_t threads : {2u, 3u, 8u}) {
                owned_image striped(c.dst, 96, 1080);
                // Both states get the same features within a pass, so the thread count is the only
                // setting that differs between the two results.
                apply_transform_options(*pooled, {features, threads});
                c.call(*pooled, striped.desc, src.desc);
                EXPECT_EQ(striped.bytes, whole.bytes)
                    << c.dst << " from " << c.src << ", features " << features << ", " << threads << " threads";
            }
        }
    }
    pool_->release();
}

// Four callers, each with its own state, send stripes to one pool of 8 workers. The 600 rows are
// cut into stripes of 300, 200, 148 and 72 rows for 2, 3, 4 and 8 threads, so stripes of different
// sizes mix in the pool.
TEST_F(StripedPool, StatesSharingThePoolConvertAtTheSameTime)
{
    owned_image src("BGR3", 64, 600, 9);
    owned_image whole("Y800", 64, 600);
    auto single = create_transform_state({1, nullptr, false});
    ASSERT_TRUE(transform_pipe(*single, whole.desc, src.desc, transform_options{}));
    std::vector<std::thread> callers;
    std::atomic<int> mismatches{0};
    for (uint32_t threads : {2u, 3u, 4u, 8u})
        callers.emplace_back([&, threads] {
            auto state = create_transform_state({threads, pool_, false});
            owned_image dst("Y800", 64, 600);
            for (int i = 0; i < 20; ++i) {
                // Cleared before each round, so that the right bytes of the round before cannot
                // hide a stripe that did not run.
                std::fill(dst.bytes.begin(), dst.bytes.end(), uint8_t{0});
                if (!transform_pipe(*state, dst.desc, src.desc, transform_options{}) || dst.bytes != whole.bytes)
                    ++mismatches;
            }
        });
    // The callers use src, whole and mismatches by reference, so they must end before the count is
    // read and those go out of scope.
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// 1080 rows are enough to split, so it is the single active thread that keeps the work on the
// caller.
TEST(StripedExecution, OneActiveThreadConvertsWithoutThePool)
{
    counting_pool pool;
    auto state = create_transform_state({1, &pool, false});
    owned_image src("BGR3", 64, 1080, 3);
    owned_image dst("Y800", 64, 1080);
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{0, 1}));
    EXPECT_EQ(pool.enqueued, 0);
}

} // namespace
