/*
 * Builds small scope trees with enter and leave calls, then checks the collected report and the
 * profiler's own counters. A report holds one list per root, with a parent's record before those
 * of its children. The fixture owns the profiler and puts it on the thread; the trees built by
 * hand pass it explicitly, while the pipeline test relies on the thread's one. Scopes are closed
 * innermost first, so that current goes back to the parent before a sibling opens.
 */
#include "test_images.h"

#include <img_pipe/image_functions.h>
#include <img_pipe/profile_scope.h>
#include <img_pipe/transform_pipe.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace img_pipe;

// Installs a fresh profiler on the calling thread for the test's lifetime.
class ScopeProfiler : public ::testing::Test {
protected:
    void SetUp() override
    {
        profiler_ = create_scope_profiler();
        ASSERT_NE(profiler_, nullptr);
        previous_ = set_thread_profiler(profiler_);
    }
    void TearDown() override
    {
        // The thread gets its earlier profiler back first, so it does not keep a pointer to the
        // one destroyed next.
        set_thread_profiler(previous_);
        destroy_scope_profiler(profiler_);
    }

    // Gives null when the scope is not recorded. Callers pass temporaries, so later reports depend
    // on the node keeping its own characters.
    profiler_node* enter(const std::string& name) { return enter_profile_scope(*profiler_, name.data(), name.size()); }

    scope_profiler* profiler_ = nullptr;
    scope_profiler* previous_ = nullptr;
};

// A name is looked up among the children of the open scope, so the second B raises a count to 2
// instead of adding a third node.
TEST_F(ScopeProfiler, ReenteringAScopeCountsTheSameNode)
{
    auto* a = enter("A");
    leave_profile_scope(enter("B"));
    leave_profile_scope(enter("B"));
    leave_profile_scope(a);
    const auto report = collect_profile_report(profiler_);
    ASSERT_EQ(report.size(), 1u);
    ASSERT_EQ(report[0].size(), 2u);
    EXPECT_EQ(report[0][0].name, "A");
    EXPECT_EQ(report[0][0].count, 1);
    EXPECT_EQ(report[0][0].depth, 0);
    EXPECT_EQ(report[0][1].name, "B");
    EXPECT_EQ(report[0][1].count, 2);
    EXPECT_EQ(report[0][1].depth, 1);
    EXPECT_EQ(profiler_->node_count, 2);
    EXPECT_EQ(profiler_->current, nullptr);
}

// The lookup does not go beyond the open scope: the root B and the B under A stay separate, which
// makes three nodes with A.
TEST_F(ScopeProfiler, OneNameAtTwoPlacesGivesTwoNodes)
{
    leave_profile_scope(enter("B"));
    auto* a = enter("A");
    leave_profile_scope(enter("B"));
    leave_profile_scope(a);
    const auto report = collect_profile_report(profiler_);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0][0].name, "B");
    EXPECT_EQ(report[1][1].name, "B");
    EXPECT_EQ(report[1][1].depth, 1);
    EXPECT_EQ(profiler_->node_count, 3);
}

// Self time is worked out from the totals when the report is collected: 100 less 30 and 50 leaves
// 20 for the root, and a leaf keeps its whole total.
TEST_F(ScopeProfiler, SelfTimeIsTotalLessTheChildren)
{
    auto* root = enter("root");
    auto* first = enter("first");
    leave_profile_scope(first);
    auto* second = enter("second");
    leave_profile_scope(second);
    leave_profile_scope(root);
    // Fixed times instead of a clock.
    root->total_us = 100;
    first->total_us = 30;
    second->total_us = 50;
    const auto report = collect_profile_report(profiler_);
    ASSERT_EQ(report.size(), 1u);
    ASSERT_EQ(report[0].size(), 3u);
    EXPECT_EQ(report[0][0].total_us, 100);
    EXPECT_EQ(report[0][0].self_us, 20);
    EXPECT_EQ(report[0][1].self_us, 30);
    EXPECT_EQ(report[0][2].self_us, 50);
}

// The node keeps 127 of the 200 characters. The second enter brings all 200 again, which differ
// from the stored 127, so a second root appears with a count of 1.
TEST_F(ScopeProfiler, LongNamesAreCutAndNeverMatchAgain)
{
    const std::string name(200, 'n');
    leave_profile_scope(enter(name));
    leave_profile_scope(enter(name));
    const auto report = collect_profile_report(profiler_);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0][0].name, std::string(127, 'n'));
    EXPECT_EQ(report[1][0].count, 1);
}

TEST_F(ScopeProfiler, AThirtyThirdChildIsNotRecorded)
{
    auto* parent = enter("parent");
    for (int i = 0; i < 32; ++i)
        leave_profile_scope(enter("child " + std::to_string(i)));
    // A refusal leaves parent as the open scope, so there is nothing to close for it and later
    // scopes still land under parent.
    EXPECT_EQ(enter("child 32"), nullptr);
    EXPECT_EQ(profiler_->current, parent);
    // A known child still matches.
    auto* known = enter("child 7");
    ASSERT_NE(known, nullptr);
    leave_profile_scope(known);
    leave_profile_scope(parent);
    EXPECT_EQ(collect_profile_report(profiler_)[0].size(), 33u);
}

TEST_F(ScopeProfiler, AThirtyThirdRootIsNotRecorded)
{
    for (int i = 0; i < 32; ++i)
        leave_profile_scope(enter("root " + std::to_string(i)));
    EXPECT_EQ(enter("root 32"), nullptr);
    EXPECT_EQ(collect_profile_report(profiler_).size(), 32u);
}

TEST_F(ScopeProfiler, ANodeBeyondTheLastIsNotRecorded)
{
    // Four levels of 32 distinct children fill the 128 nodes.
    std::vector<profiler_node*> open;
    for (int level = 0; level < 4; ++level) {
        // 31 leaves and the level node make 32 children. The leaf names repeat on the next level
        // but under another parent, so they are new nodes, and 4 times 32 gives 128.
        for (int i = 0; i < 31; ++i)
            leave_profile_scope(enter("leaf " + std::to_string(i)));
        open.push_back(enter("level " + std::to_string(level)));
        ASSERT_NE(open.back(), nullptr);
    }
    EXPECT_EQ(profiler_->node_count, 128);
    // The innermost level has no children yet, so it is the total of 128 nodes that refuses this
    // one.
    EXPECT_EQ(enter("one too many"), nullptr);
    EXPECT_EQ(profiler_->node_count, 128);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        leave_profile_scope(*it);
    EXPECT_EQ(profiler_->current, nullptr);
}

TEST_F(ScopeProfiler, ResetClearsTheTree)
{
    leave_profile_scope(enter("A"));
    reset_scope_profiler(profiler_);
    reset_scope_profiler(nullptr);
    EXPECT_EQ(profiler_->node_count, 0);
    EXPECT_TRUE(collect_profile_report(profiler_).empty());
    EXPECT_TRUE(collect_profile_report(nullptr).empty());
}

TEST_F(ScopeProfiler, ThePipelineOpensItsScopes)
{
    auto state = create_transform_state({1, nullptr, false});
    owned_image src("BGR3", 8, 4);
    owned_image dst("Y800", 8, 4);
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
    ASSERT_TRUE(transform_pipe(*state, dst.desc, src.desc, transform_options{}));
    const auto report = collect_profile_report(profiler_);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0][0].name, "img_pipe::transform_pipe");
    EXPECT_EQ(report[0][0].count, 2);
    bool traced = false;
    for (const auto& record : report[0])
        traced |= record.name.rfind("transform_image ", 0) == 0 && record.name.find(" -> ") != std::string::npos;
    EXPECT_TRUE(traced);
    EXPECT_EQ(profiler_->current, nullptr);
}

// Runs without the fixture, so it also relies on the tests before it having taken their profilers
// off the thread.
TEST(ScopeProfilerOff, NothingIsInstalledByDefault)
{
    EXPECT_FALSE(is_profiling_active());
    EXPECT_EQ(get_thread_profiler(), nullptr);
    // Scopes are no-ops without a profiler.
    profile_scope scope{"unrecorded"};
    EXPECT_FALSE(is_profiling_active());
}

} // namespace
