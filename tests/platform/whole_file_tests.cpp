#include "FileOwners.h"

#include <platform/temporary_file.h>
#include <platform/whole_file.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using step = platform::replace_failure::step;

// The user a test runs as when it needs one whom the permission bits stop, and a second user and its group.
constexpr uid_t other_user = 65534;
constexpr gid_t other_group = 65534;
constexpr uid_t service_user = 1;
constexpr gid_t service_group = 1;

bool is_root()
{
    return ::geteuid() == 0;
}

// What a child process saw: empty when all it checked held.
struct child_outcome {
    bool exited = false;
    int status = 0; // the exit status, or the signal that ended it
    std::string said;
};

// Runs `work` in a child process, as `user` and `group` with the `also` groups where given (this process being
// root), and gives what it says went wrong. The test process survives whatever ends the child (a signal such as
// SIGXFSZ).
child_outcome in_child(const std::function<std::string()>& work, std::optional<uid_t> user = std::nullopt,
                       std::optional<gid_t> group = std::nullopt, const std::vector<gid_t>& also = {})
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {false, 0, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string said;
        if (user && (::setgroups(also.size(), also.data()) != 0 || ::setresgid(*group, *group, *group) != 0 ||
                     ::setresuid(*user, *user, *user) != 0))
            said = "cannot become the user " + std::to_string(*user);
        else
            said = work();
        const ssize_t written = ::write(ends[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    child_outcome outcome;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        outcome.said.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return outcome;
}

void expect_clean_exit(const child_outcome& outcome)
{
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.status;
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.said, "");
}

// The whole replace, as a store does it.
std::optional<platform::replace_failure> replace(const std::string& path, std::string_view bytes)
{
    std::optional<platform::replace_failure> failure;
    platform::whole_file file(path, failure);
    if (!failure)
        failure = file.write(bytes);
    if (!failure)
        failure = file.commit();
    return failure;
}

std::string reason_of(const std::optional<platform::replace_failure>& failure)
{
    return failure ? failure->name + ": " + failure->error.message() : std::string{};
}

std::optional<std::string> attribute(const fs::path& path, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// An access ACL as the kernel keeps it in system.posix_acl_access: the owner, one named user and the group with
// their permissions, the mask, the others.
std::string access_acl(unsigned owner, uid_t user, unsigned named, unsigned group, unsigned mask, unsigned others)
{
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    constexpr std::uint32_t anyone = 0xFFFFFFFF;
    put(2, 4); // the format's version
    const std::uint32_t entries[][3] = {
        {0x01, owner, anyone}, {0x02, named, user}, {0x04, group, anyone}, {0x10, mask, anyone}, {0x20, others, anyone}};
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
    }
    return bytes;
}

class WholeFile : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("qrv_whole_file_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    // Every name in the folder, hidden ones included.
    std::vector<std::string> names(const fs::path& folder) const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<std::string> names() const { return names(folder_); }
    std::string content(const std::string& name) const
    {
        std::ifstream file(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    struct stat status(const std::string& name) const
    {
        struct stat found {};
        EXPECT_EQ(::stat(path(name).c_str(), &found), 0);
        return found;
    }
    // Whether this file system makes files without a name (O_TMPFILE), which leave nothing when their writer dies.
    bool makes_unnamed_files() const
    {
        const int fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    // The test folder belongs to the user whom the permission bits stop, who is this process's user when it is
    // not root.
    void give_folder_to_other_user() const
    {
        if (is_root()) {
            ASSERT_EQ(::chown(folder_.c_str(), other_user, other_group), 0);
        }
    }
    std::optional<uid_t> stopped_user() const { return is_root() ? std::optional(other_user) : std::nullopt; }
    std::optional<gid_t> stopped_group() const { return is_root() ? std::optional(other_group) : std::nullopt; }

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
    EXPECT_EQ(content("f.png"), "old");
    // A file system that makes no unnamed file shows the new one under a hidden name of its own.
    if (makes_unnamed_files()) {
        EXPECT_EQ(file.temporary_path(), "");
        EXPECT_EQ(names(), std::vector<std::string>{"f.png"});
    } else {
        const std::string temporary = fs::path(file.temporary_path()).filename().string();
        EXPECT_EQ(temporary.rfind(".f.png.", 0), 0u) << temporary;
        EXPECT_EQ(names(), (std::vector<std::string>{temporary, "f.png"}));
    }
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
    if (!file.temporary_path().empty()) {
        EXPECT_EQ(fs::path(file.temporary_path()).parent_path(), folder_ / "kept");
    }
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
    struct failure_case {
        std::string name;
        bool at_start;
        step failed;
        std::string failure_name;
        std::string reason;
    };
    const std::vector<failure_case> cases{
        {"none/f.png", true, step::create, path("none"), "No such file or directory"},
        {"none/", true, step::find_file, path("none/"), "the path names a folder, not a file"},
        {"taken.png", true, step::find_file, path("taken.png"), "the path names a folder, not a file"},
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
        EXPECT_FALSE(failure->file_was_there);
        EXPECT_TRUE(file.temporary_path().empty());
        EXPECT_EQ(names(), std::vector<std::string>{"taken.png"});
        EXPECT_TRUE(fs::is_empty(folder_ / "taken.png"));
    }
}

// A service's file that an administrator replaces: the service can still read and write it.
TEST_F(WholeFile, KeepsTheOwnerTheGroupTheAclAndTheExtendedAttributes)
{
    if (!is_root())
        GTEST_SKIP() << "only root may give a file to another user";
    std::ofstream(path("f.json")) << "old";
    ASSERT_EQ(::chown(path("f.json").c_str(), other_user, service_group), 0);
    ASSERT_EQ(::chmod(path("f.json").c_str(), 0640), 0);
    const std::string acl = access_acl(6, service_user, 6, 4, 6, 0);
    const std::string note = "kept beside the bytes";
    if (::setxattr(path("f.json").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(path("f.json").c_str(), "user.note", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no ACL or user attribute: " << std::strerror(errno);
    const struct stat before = status("f.json");

    ASSERT_FALSE(replace(path("f.json"), "new")) << "replaced";
    const struct stat after = status("f.json");
    EXPECT_EQ(after.st_uid, other_user);
    EXPECT_EQ(after.st_gid, service_group);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(attribute(path("f.json"), "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(path("f.json"), "user.note"), note);
    const std::string file = path("f.json");
    expect_clean_exit(in_child(
        [&]() -> std::string {
            const int fd = ::open(file.c_str(), O_RDWR);
            if (fd < 0)
                return std::string("the service cannot open its file: ") + std::strerror(errno);
            ::close(fd);
            return {};
        },
        service_user, service_group));
}

// A user who may write another user's file, in a folder both may write, replaces it and owns the new file; the
// new file keeps the group, which the user belongs to, and a setuid bit that would now be the user's own is
// dropped.
TEST_F(WholeFile, AUserWhoReplacesAnotherUsersFileOwnsTheNewOne)
{
    if (!is_root())
        GTEST_SKIP() << "only root may make a file of another user to replace";
    fs::permissions(folder_, fs::perms(0777));
    std::ofstream(path("f.json")) << "old";
    ASSERT_EQ(::chown(path("f.json").c_str(), service_user, service_group), 0);
    ASSERT_EQ(::chmod(path("f.json").c_str(), 06666), 0);
    const std::string file = path("f.json");
    const std::string before = file_cases::user_and_group(service_user, service_group);
    const std::string after = file_cases::user_and_group(other_user, service_group);
    expect_clean_exit(in_child(
        [&]() -> std::string {
            std::optional<platform::replace_failure> failure;
            platform::whole_file replaced(file, failure);
            if (!failure)
                failure = replaced.write("new");
            if (!failure)
                failure = replaced.commit();
            if (failure)
                return "not replaced: " + reason_of(failure);
            if (!replaced.owner_changed())
                return "no change of owner said";
            if (replaced.owner_changed()->before != before || replaced.owner_changed()->after != after)
                return "said " + replaced.owner_changed()->before + " -> " + replaced.owner_changed()->after;
            return {};
        },
        other_user, other_group, {service_group}));
    const struct stat now = status("f.json");
    EXPECT_EQ(now.st_uid, other_user);
    EXPECT_EQ(now.st_gid, service_group);
    EXPECT_EQ(now.st_mode & 07777, 02666u);
    EXPECT_EQ(content("f.json"), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"f.json"});
}

// The kernel clears the setuid and setgid bits of a file that a user without the right to keep them writes.
TEST_F(WholeFile, KeepsTheSetuidAndSetgidBitsOfItsOwnersFile)
{
    give_folder_to_other_user();
    const std::string file = path("f.sh");
    expect_clean_exit(in_child(
        [&]() -> std::string {
            std::ofstream(file) << "old";
            if (::chmod(file.c_str(), 06755) != 0)
                return std::string("chmod: ") + std::strerror(errno);
            if (const auto failure = replace(file, "new"))
                return "not replaced: " + reason_of(failure);
            return {};
        },
        stopped_user(), stopped_group()));
    EXPECT_EQ(status("f.sh").st_mode & 07777, 06755u);
    EXPECT_EQ(content("f.sh"), "new");
}

// A file the storing user may not write, or nobody may, stays as it was. Each case: the file's owner and
// permission bits, and whether the replace runs as the user whom the bits stop.
TEST_F(WholeFile, AReadOnlyFileIsNotReplaced)
{
    struct read_only_case {
        std::string name;
        std::optional<uid_t> owner;
        mode_t mode;
        bool as_stopped_user;
    };
    const std::vector<read_only_case> cases{
        {"nobody may write it", std::nullopt, 0444, false},
        {"another user's, which only that user may write", service_user, 0644, true},
    };
    fs::permissions(folder_, fs::perms(0777));
    for (const read_only_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner && !is_root())
            continue; // only root makes a file of another user
        fs::remove(path("f.json"));
        std::ofstream(path("f.json")) << "old";
        if (c.owner) {
            ASSERT_EQ(::chown(path("f.json").c_str(), *c.owner, service_group), 0);
        }
        ASSERT_EQ(::chmod(path("f.json").c_str(), c.mode), 0);
        const std::string file = path("f.json");
        expect_clean_exit(in_child(
            [&]() -> std::string {
                const std::optional<platform::replace_failure> failure = replace(file, "new");
                if (!failure)
                    return "replaced";
                if (failure->failed != step::read_only || failure->name != file || !failure->file_was_there)
                    return "failed otherwise: " + reason_of(failure);
                return {};
            },
            c.as_stopped_user ? stopped_user() : std::nullopt, c.as_stopped_user ? stopped_group() : std::nullopt));
        EXPECT_EQ(content("f.json"), "old");
        EXPECT_EQ(status("f.json").st_mode & 07777, c.mode);
        EXPECT_EQ(names(), std::vector<std::string>{"f.json"});
    }
}

// With SIGXFSZ at its default, as in any program, a write past the limit would end the process.
TEST_F(WholeFile, AWritePastTheFileSizeLimitFailsAndWritesNothing)
{
    std::ofstream(path("f.raw")) << "old";
    const std::string file = path("f.raw");
    constexpr rlim_t limit = 1 << 20;
    const child_outcome outcome = in_child([&]() -> std::string {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limited{};
        ::getrlimit(RLIMIT_FSIZE, &limited);
        limited.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
            return "no limit set";
        if (platform::file_size_limit() != limit)
            return "the limit read is not the one set";
        std::optional<platform::replace_failure> failure;
        platform::whole_file replaced(file, failure);
        if (!failure)
            failure = replaced.write(std::string(limit / 2, 'a'));
        if (failure)
            return "the first half failed: " + reason_of(failure);
        failure = replaced.write(std::string(limit / 2 + 1, 'b'));
        if (!failure || failure->failed != step::write || failure->error != std::errc::file_too_large)
            return "the write past the limit: " + (failure ? reason_of(failure) : std::string("succeeded"));
        return {};
    });
    expect_clean_exit(outcome);
    EXPECT_EQ(content("f.raw"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"f.raw"});
}

// Only the file's own name counts against the folder's limit: a path of 4,091 bytes, as any program makes it.
TEST_F(WholeFile, APathAsLongAsTheSystemTakesIsReplaced)
{
    constexpr std::size_t longest = 4091;
    const std::string name = "f.png";
    const fs::path folder = file_cases::folder_for_path_of(folder_, name, longest);
    const std::string file = (folder / name).string();
    ASSERT_EQ(file.size(), longest);
    fs::create_directories(folder);
    std::ofstream(file) << "old";
    ASSERT_FALSE(replace(file, "new")) << reason_of(replace(file, "new"));
    std::ifstream read(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), {}), "new");
    EXPECT_EQ(names(folder), std::vector<std::string>{name});
}

// What a process that was ended before its commit left under the names of its new files goes with the next
// replace of the file; what a live process writes, another file's and what is no regular file stays.
TEST_F(WholeFile, AReplaceRemovesWhatEndedProcessesLeftOfTheFile)
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string gone = std::to_string(ended);
    const std::string left = ".f.png." + gone + ".0.tmp";
    const std::vector<std::string> kept{".f.png.1.0.tmp", ".f.png." + std::to_string(::getpid()) + ".3.tmp",
                                        ".g.png." + gone + ".0.tmp", ".f.png." + gone + ".x.tmp",
                                        ".f.png." + gone + ".2.tmp"};
    std::ofstream(path("f.png")) << "old";
    for (const std::string& name : {left, kept[0], kept[1], kept[2], kept[3]})
        std::ofstream(path(name)) << "part";
    fs::create_directory(folder_ / kept[4]);
    ASSERT_FALSE(replace(path("f.png"), "new"));
    std::vector<std::string> expected = kept;
    expected.push_back("f.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

// A hidden name keeps at most 64 bytes of the file's name, and never the first bytes of a character alone.
TEST_F(WholeFile, ATemporaryNameCutsTheFilesNameBetweenCharacters)
{
    std::string umlauts;
    for (int i = 0; i < 40; ++i)
        umlauts += "\xc3\x9c";
    for (const std::string& prefix : {std::string(), std::string("a")}) {
        SCOPED_TRACE(prefix.empty() ? "cut after a whole character" : "cut inside a character");
        std::error_code error;
        const platform::temporary_file made(folder_, prefix + umlauts + ".json", error);
        ASSERT_FALSE(error) << error.message();
        const std::string name = fs::path(made.path()).filename().string();
        const std::string kept = prefix + umlauts.substr(0, prefix.empty() ? 64 : 62);
        EXPECT_EQ(name.rfind("." + kept + "." + std::to_string(::getpid()) + ".", 0), 0u) << name;
    }
}

// The folder is written, but not read: the file is replaced, and its folder cannot be flushed.
TEST_F(WholeFile, AFolderThatCannotBeReadIsReplacedInButNotFlushed)
{
    std::ofstream(path("f.json")) << "old";
    give_folder_to_other_user();
    if (is_root()) {
        ASSERT_EQ(::chown(path("f.json").c_str(), other_user, other_group), 0);
    }
    fs::permissions(folder_, fs::perms(0300));
    const std::string file = path("f.json");
    const std::string folder = folder_.string();
    expect_clean_exit(in_child(
        [&]() -> std::string {
            const std::optional<platform::replace_failure> failure = replace(file, "new");
            if (!failure)
                return "flushed";
            if (failure->failed != step::flush_folder || failure->name != folder ||
                failure->error != std::errc::permission_denied || !failure->file_was_there)
                return "failed otherwise: " + reason_of(failure);
            return {};
        },
        stopped_user(), stopped_group()));
    fs::permissions(folder_, fs::perms(0700));
    EXPECT_EQ(content("f.json"), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"f.json"});
}

} // namespace
