#pragma once
// Text matchers over std::regex (ECMAScript): GoogleTest's own regular expressions are POSIX's on Linux but a
// simple subset on Windows, without brackets.
#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace GenTL::Testing {

// The whole text matches.
MATCHER_P(MatchesStdRegex, pattern, std::string("matches ") + pattern)
{
    return std::regex_match(std::string(arg), std::regex(pattern));
}

// Some part of the text matches; ^ and $ also match at its line breaks.
MATCHER_P(ContainsStdRegex, pattern, std::string("contains ") + pattern)
{
    return std::regex_search(std::string(arg), std::regex(pattern, std::regex::ECMAScript | std::regex::multiline));
}

} // namespace GenTL::Testing
