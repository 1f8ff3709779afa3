// The path of the loaded file that holds a given address.
#include <platform/module_path.h>
#include <platform/utf8_path.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Internal linkage puts its address in the test program itself, whichever libraries are loaded
// beside it.
void a_function_of_this_program() {}

TEST(ModulePath, OfAFunctionOfTheProgramIsTheProgramsFile)
{
    const std::string program = platform::executable_path();
    ASSERT_FALSE(program.empty());
    EXPECT_TRUE(platform::path_from_utf8(program).is_absolute()) << program;
    EXPECT_TRUE(std::filesystem::is_regular_file(platform::path_from_utf8(program))) << program;
    EXPECT_EQ(platform::module_path_of(reinterpret_cast<const void*>(&a_function_of_this_program)), program);
}

TEST(ModulePath, OfNoLoadedFileIsEmpty)
{
    // Address 16 lies in the lowest page, which a process normally leaves unmapped, so no file
    // holds it. It is only looked up, not read through here.
    static const char* const nowhere = reinterpret_cast<const char*>(16);
    EXPECT_EQ(platform::module_path_of(nowhere), "");
}

} // namespace
