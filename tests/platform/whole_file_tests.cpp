#include <platform/whole_file.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WholeFile : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("qrv_whole_file_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Every name in the folder, hidden ones included.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string content(const std::string& name) const
    {
        std::ifstream file(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(WholeFile, ShowsUnderItsNameOnlyOnceCommittedAndReplacesTheOldFileWhole)
{
    std::ofstream(path("f.png")) << "old";
    std::error_code error;
    platform::whole_file file(path("f.png"), error);
    ASSERT_FALSE(error) << error.message();
    file.write("new ", error);
    file.write("bytes", error);
    ASSERT_FALSE(error);
    const std::string temporary = fs::path(file.temporary_path()).filename().string();
    EXPECT_EQ(temporary.rfind(".f.png.", 0), 0u) << temporary;
    EXPECT_EQ(content("f.png"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{temporary, "f.png"}));
    file.commit(error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(content("f.png"), "new bytes");
    EXPECT_EQ(names(), std::vector<std::string>{"f.png"});
    EXPECT_TRUE(file.temporary_path().empty());
}

TEST_F(WholeFile, GivenUpLeavesNothing)
{
    {
        std::error_code error;
        platform::whole_file file(path("f.png"), error);
        file.write("part of it", error);
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(WholeFile, TakesThePermissionsOfANewFile)
{
    const mode_t mask = ::umask(022);
    std::error_code error;
    platform::whole_file file(path("f.png"), error);
    file.commit(error);
    ::umask(mask);
    ASSERT_FALSE(error);
    EXPECT_EQ(fs::status(path("f.png")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Each case: what stands in the way, and whether it shows at the start or at the commit. Nothing is left.
TEST_F(WholeFile, AFailureLeavesNoFileBehind)
{
    fs::create_directory(folder_ / "taken.png");
    std::error_code error;
    platform::whole_file missing_folder(path("none/f.png"), error);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    platform::whole_file folder_in_the_way(path("taken.png"), error);
    ASSERT_FALSE(error);
    folder_in_the_way.write("bytes", error);
    folder_in_the_way.commit(error);
    EXPECT_EQ(error, std::errc::is_a_directory);
    EXPECT_EQ(names(), std::vector<std::string>{"taken.png"});
    EXPECT_TRUE(fs::is_empty(folder_ / "taken.png"));
}

} // namespace
