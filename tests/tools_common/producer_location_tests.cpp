#include "ProducerLocation.h"

#include <platform/environment.h>
#include <platform/utf8_path.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A 32-bit consumer finds producers through GENICAM_GENTL32_PATH, a 64-bit one through GENICAM_GENTL64_PATH.
TEST(ProducerPathVariable, IsTheOneOfThePointerSize)
{
    EXPECT_STREQ(qrv_tools::producer_path_variable_for(4), "GENICAM_GENTL32_PATH");
    EXPECT_STREQ(qrv_tools::producer_path_variable_for(8), "GENICAM_GENTL64_PATH");
}

// The variable of the tools' pointer size lists a folder with a producer; the other one names another producer,
// which a tool that read it would find instead, or find when its own is unset.
class ProducerOnPath : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("qrv_producer_location_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        for (const char* name : {"own/b.cti", "own/a.cti", "own/c.so", "other/a.cti"}) {
            fs::create_directories((folder_ / name).parent_path());
            std::ofstream(folder_ / name) << "not loaded";
        }
        platform::set_environment_variable(own, platform::utf8_of(folder_ / "none") + platform::path_list_separator +
                                                    platform::utf8_of(folder_ / "own"));
        platform::set_environment_variable(other, platform::utf8_of(folder_ / "other"));
    }
    void TearDown() override
    {
        platform::set_environment_variable(own, std::nullopt);
        platform::set_environment_variable(other, std::nullopt);
        fs::remove_all(folder_);
    }

    const char* own = qrv_tools::producer_path_variable;
    const char* other = qrv_tools::producer_path_variable_for(sizeof(void*) == 4 ? 8 : 4);
    fs::path folder_;
};

TEST_F(ProducerOnPath, ComesFromTheVariableOfTheToolsPointerSizeAlone)
{
    EXPECT_STREQ(own, sizeof(void*) == 4 ? "GENICAM_GENTL32_PATH" : "GENICAM_GENTL64_PATH");
    EXPECT_EQ(qrv_tools::find_producer_on_path(), platform::utf8_of(folder_ / "own" / "a.cti"));
    platform::set_environment_variable(own, std::nullopt);
    EXPECT_EQ(qrv_tools::find_producer_on_path(), std::nullopt);
}

TEST(NoProducerFound, NamesTheVariableRead)
{
    const std::string said = qrv_tools::no_producer_found();
    EXPECT_EQ(said.rfind(std::string("no producer given, and none found through ") +
                             qrv_tools::producer_path_variable + " nor in ",
                         0),
              0u)
        << said;
}

} // namespace
