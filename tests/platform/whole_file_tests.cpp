#include <platform/whole_file.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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
    std::optional<platform::replace_failure> failure;
    platform::whole_file file(path("f.png"), failure);
    ASSERT_FALSE(failure) << failure->error.message();
    ASSERT_FALSE(file.write("new "));
    ASSERT_FALSE(file.write("bytes"));
    const std::string temporary = fs::path(file.temporary_path()).filename().string();
    EXPECT_EQ(temporary.rfind(".f.png.", 0), 0u) << temporary;
    EXPECT_EQ(content("f.png"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{temporary, "f.png"}));
    failure = file.commit();
    ASSERT_FALSE(failure) << failure->error.message();
    EXPECT_EQ(content("f.png"), "new bytes");
    EXPECT_EQ(names(), std::vector<std::string>{"f.png"});
    EXPECT_TRUE(file.temporary_path().empty());
}

TEST_F(WholeFile, GivenUpLeavesNothing)
{
    {
        std::optional<platform::replace_failure> failure;
        platform::whole_file file(path("f.png"), failure);
        ASSERT_FALSE(failure);
        ASSERT_FALSE(file.write("part of it"));
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(WholeFile, TakesThePermissionsOfANewFile)
{
    const mode_t mask = ::umask(022);
    std::optional<platform::replace_failure> failure;
    platform::whole_file file(path("f.png"), failure);
    if (!failure)
        failure = file.commit();
    ::umask(mask);
    ASSERT_FALSE(failure);
    EXPECT_EQ(fs::status(path("f.png")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// A file written in pieces through a link: the file the link points to is replaced and keeps its permission bits.
TEST_F(WholeFile, ReplacesTheFileALinkPointsToAndKeepsItsPermissionBits)
{
    fs::create_directory(folder_ / "kept");
    std::ofstream(path("kept/f.png")) << "old";
    fs::permissions(path("kept/f.png"), fs::perms(0604));
    fs::create_symlink("kept/f.png", path("f.png"));
    std::optional<platform::replace_failure> failure;
    platform::whole_file file(path("f.png"), failure);
    ASSERT_FALSE(failure);
    EXPECT_EQ(fs::path(file.temporary_path()).parent_path(), folder_ / "kept");
    ASSERT_FALSE(file.write("new "));
    ASSERT_FALSE(file.write("bytes"));
    ASSERT_FALSE(file.commit());
    EXPECT_EQ(fs::read_symlink(path("f.png")), "kept/f.png");
    EXPECT_EQ(content("kept/f.png"), "new bytes");
    EXPECT_EQ(fs::status(path("kept/f.png")).permissions(), fs::perms(0604));
    EXPECT_EQ(names(), (std::vector<std::string>{"f.png", "kept"}));
}

// Each case: what stands in the way, whether it is there at the start or comes before the commit, and the step
// and the name that the failure gives. Nothing is left.
TEST_F(WholeFile, AFailureLeavesNoFileBehind)
{
    using step = platform::replace_failure::step;
    struct failure_case {
        std::string name;
        bool at_start;
        step failed;
        std::string failure_name;
        std::string reason;
    };
    const std::vector<failure_case> cases{
        {"none/f.png", true, step::create, path("none"), "No such file or directory"},
        {"taken.png", true, step::find_file, path("taken.png"), "not a regular file"},
        {"taken.png", false, step::rename, path("taken.png"), "Is a directory"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name + (c.at_start ? ", at the start" : ", before the commit"));
        fs::remove_all(folder_ / "taken.png");
        if (c.at_start)
            fs::create_directory(folder_ / "taken.png");
        std::optional<platform::replace_failure> failure;
        platform::whole_file file(path(c.name), failure);
        if (!failure) {
            ASSERT_FALSE(file.write("bytes"));
            fs::create_directory(folder_ / "taken.png");
            failure = file.commit();
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->failed, c.failed);
        EXPECT_EQ(failure->name, c.failure_name);
        EXPECT_EQ(failure->error.message(), c.reason);
        EXPECT_TRUE(file.temporary_path().empty());
        EXPECT_EQ(names(), std::vector<std::string>{"taken.png"});
        EXPECT_TRUE(fs::is_empty(folder_ / "taken.png"));
    }
}

} // namespace
