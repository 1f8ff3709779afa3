#pragma once
// What a failed configuration load answers, beside what it logs.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

// A failed load's answer holds the reason its log line gives: whole, or, past the 255 characters GCGetLastError
// holds, its start and its end.
inline void expect_logged_reason(std::string_view answer, std::string_view message, const std::string& log)
{
    constexpr std::string_view logged = "Invalid data format (";
    const std::size_t start = log.rfind(logged);
    ASSERT_NE(start, std::string::npos) << log;
    const std::size_t end = log.rfind(")\n");
    ASSERT_GT(end, start) << log;
    const std::string reason = log.substr(start + logged.size(), end - start - logged.size());
    const std::string whole = std::string(answer) + " " + reason;
    if (whole.size() <= 255) {
        EXPECT_EQ(message, whole);
        return;
    }
    EXPECT_EQ(message.size(), 255u);
    EXPECT_EQ(message.substr(0, 100), std::string_view(whole).substr(0, 100));
    EXPECT_EQ(message.substr(message.size() - 100), std::string_view(whole).substr(whole.size() - 100));
}
