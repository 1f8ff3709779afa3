/*
 * Checks how the producer's logger lays out its lines and when its getters hand one out. A getter
 * returns null when logging is not set up, the level is too low or the trace category is masked,
 * so a non-null pointer is itself the permission to write. Text is read back through the debug
 * output capture. Several tests rely on a fresh start, with no logger, level info and an empty
 * trace mask, so state from an earlier test must not carry over.
 */
#include "DebugOutput.h"
#include "StdRegex.h"
#include "gentl_producer/CallTrace.h"
#include "gentl_producer/Logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace GenTL::Producer {
namespace {

using testing::HasSubstr;
using Testing::MatchesStdRegex;

// Capturing the debugger's channel sees what a debugger sees.
std::string capture_failure_line()
{
    LoggerPtr logger = logger_for_level(spdlog::level::info);
    // An ASSERT macro returns without a value, so it cannot be used in a function that returns a
    // string.
    EXPECT_NE(logger, nullptr);
    GenTL::Testing::capture_debug_output();
    // The location is taken here, which is why the source column of the line names this file.
    trace_call_failed(*logger, "GenTL::TLOpen", Error(GC_ERR_INVALID_PARAMETER, "phTL == nullptr"),
                      std::source_location::current());
    return GenTL::Testing::captured_debug_output();
}

TEST(Logging, LinesCarryNameLevelAndRightAlignedSourceWithoutTimestamp)
{
    init_logging("VirtualCamera");
    const std::string line = capture_failure_line();
    EXPECT_THAT(line, MatchesStdRegex(R"(\[VirtualCamera\] \[info\] \[ *logging_tests\.cpp:[0-9]+ *\] )"
                                   R"(<< GenTL::TLOpen\( \.\.\. \) FAILED with error \(-1009: 'phTL == nullptr'\)\s*)"));
    // Source column: the short file name right-aligned in 24 characters, the line left-aligned in 4.
    const size_t open = line.find("] [", line.find("[info]")) + 3;
    // Appended, not added: GCC 12 warns falsely of a copy out of bounds in a + on a literal.
    std::string right_aligned(24 - std::strlen("logging_tests.cpp"), ' ');
    right_aligned.append("logging_tests.cpp");
    // The file name has 17 characters, so 7 blanks precede it in the 24-character column and the
    // colon follows at offset 24.
    EXPECT_EQ(line.substr(open, 24), right_aligned);
    EXPECT_EQ(line[open + 24], ':');
}

TEST(Logging, LinesWithoutSourceLocationShowNoEmptyColumn)
{
    init_logging("VirtualCamera");
    LoggerPtr logger = logger_for_level(spdlog::level::warn);
    ASSERT_NE(logger, nullptr);
    GenTL::Testing::capture_debug_output();
    // Called on the logger directly, so no source location is passed. The layout must then drop
    // the whole column, not print empty brackets.
    logger->warn("Number of announced buffers ({}) < {}", 2, 5);
    EXPECT_THAT(GenTL::Testing::captured_debug_output(),
                MatchesStdRegex(R"(\[VirtualCamera\] \[warning\] Number of announced buffers \(2\) < 5\s*)"));
}

TEST(Logging, SecondInitKeepsTheFirstLoggerAndItsName)
{
    init_logging("VirtualCamera");
    const LoggerPtr first = logger_for_level(spdlog::level::warn);
    init_logging("SomethingElse");
    const LoggerPtr second = logger_for_level(spdlog::level::warn);
    ASSERT_NE(second, nullptr);
    // The second call changes nothing: the same logger object comes back under its first name, so
    // pointers obtained earlier stay current.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->name(), "VirtualCamera");
    EXPECT_THAT(capture_failure_line(), testing::StartsWith("[VirtualCamera] ["));
}

TEST(Logging, NoLoggerBeforeInitialisation)
{
    // Critical is the highest level a message can have, so null here means there is no logger at
    // all, not that the level was filtered.
    EXPECT_EQ(logger_for_level(spdlog::level::critical), nullptr);
    EXPECT_EQ(api_trace_exit_logger(), nullptr);
}

TEST(Logging, GeneralLoggerFollowsItsLevel)
{
    init_logging("VirtualCamera");
    EXPECT_NE(logger_for_level(spdlog::level::info), nullptr);
    EXPECT_EQ(logger_for_level(spdlog::level::debug), nullptr);
    // Fetched at info while that still works. The level belongs to the shared logger, so raising
    // it changes what later calls return.
    logger_for_level(spdlog::level::info)->set_level(spdlog::level::warn);
    EXPECT_EQ(logger_for_level(spdlog::level::info), nullptr);
    EXPECT_NE(logger_for_level(spdlog::level::warn), nullptr);
}

TEST(Logging, TraceGatesAreClosedWhileTheMaskIsZero)
{
    init_logging("VirtualCamera");
    // With the level wide open, only the empty mask can be what keeps the gates below closed.
    logger_for_level(spdlog::level::info)->set_level(spdlog::level::trace);
    EXPECT_EQ(api_trace_entry_logger(), nullptr);
    EXPECT_EQ(api_trace_exit_logger(), nullptr);
    EXPECT_EQ(logger_for_category(trace_category_buffers, spdlog::level::critical), nullptr);
}

TEST(Logging, TraceGatesOpenPerCategoryAndLevel)
{
    init_logging("VirtualCamera");
    set_trace_mask(trace_category_api_calls);
    EXPECT_EQ(api_trace_entry_logger(), nullptr); // the logger starts at info
    // The two API gates need different levels: exit lines pass at info, entry lines only at trace.
    // With the category on and the logger at info, a consumer would see results without entries.
    EXPECT_NE(api_trace_exit_logger(), nullptr);
    EXPECT_EQ(logger_for_category(trace_category_buffers, spdlog::level::info), nullptr);
    logger_for_level(spdlog::level::info)->set_level(spdlog::level::trace);
    EXPECT_NE(api_trace_entry_logger(), nullptr);
}

TEST(Logging, TraceLinesHaveTheirLayout)
{
    init_logging("VirtualCamera");
    LoggerPtr logger = logger_for_level(spdlog::level::info);
    logger->set_level(spdlog::level::trace);
    GenTL::Testing::capture_debug_output();
    // No mask is set here: the gates sit in the getters, and the trace functions write to whatever
    // logger they are given.
    trace_call_begin(*logger, "GenTL::TLClose", "hTL = 0x10", std::source_location::current());
    trace_call_succeeded(*logger, "GenTL::TLClose", "", std::source_location::current());
    const std::string lines = GenTL::Testing::captured_debug_output();
    EXPECT_THAT(lines, HasSubstr("[trace] ["));
    EXPECT_THAT(lines, HasSubstr("] >> GenTL::TLClose( hTL = 0x10 );"));
    // An empty output list leaves the two blanks inside the parentheses.
    EXPECT_THAT(lines, HasSubstr("] << GenTL::TLClose(  ) SUCCEEDED"));
}

} // namespace
} // namespace GenTL::Producer
