#pragma once
// The path of a scratch folder for the running test, in the temporary folder: "<prefix>_<test>_<process ID>", the
// test's name flat, so that removing the folder removes all of it (a parameterized test's name holds a '/').
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

namespace GenTL::Testing {

inline std::filesystem::path test_scratch_folder(std::string_view prefix)
{
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ranges::replace(name, '/', '_');
    return std::filesystem::temp_directory_path() /
           (std::string(prefix) + "_" + name + "_" + std::to_string(::getpid()));
}

} // namespace GenTL::Testing
