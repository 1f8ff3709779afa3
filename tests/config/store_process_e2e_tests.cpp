// The store in a consumer process of its own (the store consumer): one that runs as another user, under a
// file-size limit with SIGXFSZ at its default, or is killed at a random moment. The test process survives
// whatever ends the consumer.
#include "FileOwners.h"
#include "StoreConsumerProcess.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using config_e2e::store_answer;
using config_e2e::store_consumer;
using nlohmann::json;

// The user whom the permission bits stop, as which a consumer runs when the tests run as root, and another user.
constexpr uid_t other_user = 65534;
constexpr gid_t other_group = 65534;
constexpr uid_t service_user = 1;
constexpr gid_t service_group = 1;

constexpr std::string_view store_failed = "Failed to store virtual interface config file. ";

bool is_root()
{
    return ::geteuid() == 0;
}

// A cross build starts the consumer under its emulator, with libraries from a sysroot that another user may not
// reach (one in root's home).
bool another_user_reaches_the_consumer()
{
    return std::size(store_consumer_command) == 1;
}
constexpr const char* no_other_user = "another user cannot reach the libraries this cross build's emulator loads";

class StoreInItsOwnProcess : public testing::Test {
protected:
    void SetUp() override
    {
        // Short, so that a message that names it fits GCGetLastError whole.
        dir = fs::temp_directory_path() / ("qrv_store_" + std::to_string(::getpid()));
        fs::create_directories(dir / "files");
        fs::create_directories(dir / "output");
        file = dir / "files" / "cameras.json";
    }
    void TearDown() override
    {
        fs::permissions(dir / "files", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    // The names in the folder of the stored file, hidden ones among them.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir / "files"))
            found.push_back(entry.path().filename().string());
        std::ranges::sort(found);
        return found;
    }
    // The consumer runs as the user whom the permission bits stop: this process's user unless it is root. The
    // folder of the file is then that user's.
    std::vector<std::string> as_stopped_user(std::vector<std::string> arguments) const
    {
        if (is_root()) {
            EXPECT_EQ(::chown((dir / "files").c_str(), other_user, other_group), 0);
            arguments.push_back("--user=" + std::to_string(other_user));
        }
        return arguments;
    }
    // One run of the consumer (devices, stores, options), to its end.
    std::vector<store_answer> run(const std::vector<std::string>& arguments, std::string& ended,
                                  std::string& logged) const
    {
        store_consumer consumer(dir / "output", file, arguments);
        ended = consumer.finish();
        logged = consumer.logged();
        return consumer.answers();
    }

    fs::path dir;
    fs::path file;
};

// Beside the old file and with none there: the store fails before it writes a byte, names the size and the limit,
// and the consumer carries on.
TEST_F(StoreInItsOwnProcess, AStorePastTheFileSizeLimitFailsBeforeItWritesAndTheConsumerLivesOn)
{
    constexpr std::size_t limit = 1 << 20;
    const std::string limited = "--file-size-limit=" + std::to_string(limit);
    for (const bool old_file : {true, false}) {
        SCOPED_TRACE(old_file ? "over a file" : "where no file is");
        fs::remove(file);
        std::string old;
        if (old_file) {
            std::ofstream(file) << R"({"Devices":[]})";
            old = read_file(file);
        }
        std::string ended;
        std::string logged;
        // 1,000 devices take some 1.2 MB.
        const std::vector<store_answer> answers = run({"1000", "2", limited}, ended, logged);
        EXPECT_EQ(ended, "exit 0");
        ASSERT_EQ(answers.size(), 2u) << logged;
        const std::regex said(std::string(store_failed) + "Cannot write '" + file.string() +
                              "': the file would be ([0-9]+) bytes, more than the " + std::to_string(limit) +
                              " that this process may write \\(its file-size limit\\); " +
                              (old_file ? "the file is as it was\\." : "no file was made\\."));
        std::smatch found;
        EXPECT_EQ(answers[0].code, -1010);
        ASSERT_TRUE(std::regex_match(answers[0].text, found, said)) << answers[0].text;
        EXPECT_GT(std::stoull(found[1]), limit);
        EXPECT_EQ(answers[1].text, answers[0].text);
        EXPECT_NE(logged.find("[VirtualCamera] [error] " + answers[0].text + "\n"), std::string::npos) << logged;
        EXPECT_EQ(names(), old_file ? std::vector<std::string>{"cameras.json"} : std::vector<std::string>{});
        if (old_file) {
            EXPECT_EQ(read_file(file), old);
        }
    }
}

// Each consumer stores until it is killed, every other one at a random moment, the rest while a store's new file
// is open. The file is always whole. Where the file system makes unnamed files, a kill while the new file is written
// leaves nothing, and the only file a kill can leave beside the stored one is a whole new one, named in the moment
// before its rename; elsewhere a kill may leave a part. The next store removes what the killed ones left. The loop
// runs at least 6 and at most 20 times, and starts no new round after 30 seconds.
TEST_F(StoreInItsOwnProcess, AStoreKilledAtAnyMomentLeavesNothingToCleanUp)
{
    constexpr int fewest_kills = 6;
    constexpr int most_kills = 20;
    constexpr auto longest = std::chrono::seconds(30);
    // Some 2.4 MB, long enough to write that a kill often comes while it is written.
    constexpr std::size_t devices = 2000;
    const int probe = ::open((dir / "files").c_str(), O_TMPFILE | O_WRONLY, 0600);
    const bool unnamed_files = probe >= 0;
    if (probe >= 0)
        ::close(probe);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 40'000);
    const auto end = std::chrono::steady_clock::now() + longest;
    int kills = 0;
    int kills_while_writing = 0;
    for (; kills < fewest_kills || (kills < most_kills && std::chrono::steady_clock::now() < end); ++kills) {
        SCOPED_TRACE("kill " + std::to_string(kills + 1));
        store_consumer consumer(dir / "output", file, {std::to_string(devices), "0"});
        ASSERT_TRUE(consumer.wait_for_an_answer(std::chrono::seconds(60))) << consumer.logged();
        // A busy machine may hide the moment: the kill then comes later, and what must hold holds all the same.
        if (kills % 2 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        else if (consumer.wait_until_writing(dir / "files", unnamed_files, std::chrono::seconds(2)))
            ++kills_while_writing;
        consumer.kill();
        EXPECT_EQ(consumer.finish(), "signal 9");
        for (const std::string& name : names()) {
            SCOPED_TRACE(name);
            const json stored = json::parse(read_file(dir / "files" / name), nullptr, false);
            if (name == "cameras.json" || unnamed_files) {
                ASSERT_FALSE(stored.is_discarded()) << "a cut file of " << fs::file_size(dir / "files" / name);
                EXPECT_EQ(stored["Devices"].size(), devices);
            }
        }
    }
    EXPECT_GT(kills_while_writing, 0) << "no store was seen writing its new file";
    std::string ended;
    std::string logged;
    const std::vector<store_answer> answers = run({"1", "1"}, ended, logged);
    EXPECT_EQ(ended, "exit 0");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].code, 0) << answers[0].text;
    EXPECT_EQ(names(), std::vector<std::string>{"cameras.json"});
}

// A user who may write another user's file in a folder both may write: the store replaces it, the file now
// belongs to the storing user, and the log says so.
TEST_F(StoreInItsOwnProcess, AStoreOverAnotherUsersFileMakesItTheStoringUsersAndSaysSo)
{
    if (!is_root())
        GTEST_SKIP() << "only root may make another user's file to store over";
    if (!another_user_reaches_the_consumer())
        GTEST_SKIP() << no_other_user;
    fs::permissions(dir / "files", fs::perms(0777));
    std::ofstream(file) << R"({"Devices":[]})";
    ASSERT_EQ(::chown(file.c_str(), service_user, service_group), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    std::string ended;
    std::string logged;
    const std::vector<store_answer> answers =
        run({"1", "1", "--user=" + std::to_string(other_user)}, ended, logged);
    EXPECT_EQ(ended, "exit 0");
    ASSERT_EQ(answers.size(), 1u) << logged;
    EXPECT_EQ(answers[0].code, 0) << answers[0].text;
    EXPECT_EQ(logged, "[VirtualCamera] [warning] '" + file.string() + "' now belongs to " +
                          file_cases::user_and_group(other_user, other_group) + ", who stored it, not to " +
                          file_cases::user_and_group(service_user, service_group) +
                          " as before: only a privileged process may keep another user's file as its owner\n");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, other_user);
    EXPECT_EQ(status.st_mode & 07777, 0666u);
    EXPECT_EQ(json::parse(read_file(file))["Devices"].size(), 1u);
}

// A folder its user may write but not read (mode 0300) cannot be flushed: the file is replaced all the same, and
// the store fails saying so.
TEST_F(StoreInItsOwnProcess, AFolderThatCannotBeFlushedFailsTheStoreThatReplacedTheFile)
{
    if (is_root() && !another_user_reaches_the_consumer())
        GTEST_SKIP() << no_other_user;
    std::ofstream(file) << R"({"Devices":[]})";
    const std::vector<std::string> arguments = as_stopped_user({"1", "1"});
    if (is_root()) {
        ASSERT_EQ(::chown(file.c_str(), other_user, other_group), 0);
    }
    fs::permissions(dir / "files", fs::perms(0300));
    std::string ended;
    std::string logged;
    const std::vector<store_answer> answers = run(arguments, ended, logged);
    fs::permissions(dir / "files", fs::perms(0700));
    EXPECT_EQ(ended, "exit 0");
    ASSERT_EQ(answers.size(), 1u) << logged;
    EXPECT_EQ(answers[0].code, -1010);
    EXPECT_EQ(answers[0].text, std::string(store_failed) + "'" + file.string() + "' was replaced, but its folder '" +
                                   (dir / "files").string() + "' cannot be flushed to disk: Permission denied.");
    EXPECT_EQ(json::parse(read_file(file))["Devices"].size(), 1u);
    EXPECT_EQ(names(), std::vector<std::string>{"cameras.json"});
}

} // namespace
