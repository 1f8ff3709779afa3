// What the platform layer does with Windows' own calls: files replaced whole beside other programs, text and paths
// in UTF-8 at the producer and UTF-16 at the system, the debugger's channel and the processors a process may use.
#include "DebugOutput.h"

#include <platform/debug_output.h>
#include <platform/environment.h>
#include <platform/regular_file.h>
#include <platform/thread.h>
#include <platform/utf8_path.h>
#include <platform/whole_file.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, so a test can claim exactly which files lie in it. The helpers
// split the work: path() is what goes into the platform layer, while content() and names() look at
// the result through the standard library, so a mistake in the layer's own reading cannot hide one
// in its writing.
class WindowsFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // A folder whose name is not in any ANSI code page: only UTF-16 calls reach it.
        folder_ = fs::temp_directory_path() / (L"qrv Kamera Überblick \u0436 " + std::to_wstring(std::random_device{}()));
        fs::create_directories(folder_);
    }
    // Runs after failed tests too, so it has to cope with whatever attributes they left behind.
    void TearDown() override
    {
        // A read-only file can refuse to be deleted, and remove_all throws on failure, so
        // attributes are reset first. The loop does not descend; it suffices while tests put files
        // directly in the folder.
        for (const auto& entry : fs::directory_iterator(folder_))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(folder_);
    }

    // The layer takes narrow UTF-8 strings, so the wide path is converted here and not by the ANSI
    // code page.
    std::string path(const char* name) const { return platform::utf8_of(folder_ / name); }
    std::string content(const char* name) const
    {
        // Binary mode keeps line ends as they are on disk. A missing file reads as an empty
        // string, so tests compare with non-empty text.
        std::ifstream file(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    // Lists everything in the folder, so a forgotten temporary file shows up. The iteration order
    // is unspecified, so comparing with a literal list works only while one name is expected.
    std::vector<std::wstring> names() const
    {
        std::vector<std::wstring> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            found.push_back(entry.path().filename().native());
        return found;
    }

    fs::path folder_;
};

TEST_F(WindowsFiles, AFileInAFolderOfAnyNameIsWrittenAndReadInUtf8)
{
    EXPECT_EQ(platform::replace_regular_file(path("cams.json"), "{}").failure, std::nullopt);
    std::error_code error;
    EXPECT_EQ(platform::read_regular_file(path("cams.json"), error), "{}");
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(names(), std::vector<std::wstring>{L"cams.json"});
}

TEST_F(WindowsFiles, AnExistingFileIsReplacedWholeTwiceAndNothingIsLeftBeside)
{
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the replace begins.
    std::ofstream(folder_ / "cams.json", std::ios::binary) << "old";
    // The first round replaces a file made by the standard library, the second one made by the
    // layer itself.
    for (const char* text : {"first", "second"}) {
        EXPECT_EQ(platform::replace_regular_file(path("cams.json"), text).failure, std::nullopt);
        EXPECT_EQ(content("cams.json"), text);
        EXPECT_EQ(names(), std::vector<std::wstring>{L"cams.json"});
    }
}

// The old file keeps what Windows keeps beside its bytes: a hidden file stays hidden.
TEST_F(WindowsFiles, AReplacedFileKeepsItsAttributes)
{
    std::ofstream(folder_ / "cams.json", std::ios::binary) << "old";
    ASSERT_TRUE(SetFileAttributesW((folder_ / "cams.json").c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(platform::replace_regular_file(path("cams.json"), "new").failure, std::nullopt);
    EXPECT_EQ(content("cams.json"), "new");
    // GetFileAttributesW answers a missing file with all bits set, which would pass this mask; the
    // content check before it shows that the file is there.
    EXPECT_NE(GetFileAttributesW((folder_ / "cams.json").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// Another program holds the file open without letting it be deleted: the replace fails with the system's reason,
// the file stays whole and nothing is left beside it.
TEST_F(WindowsFiles, AFileHeldOpenWithoutDeleteSharingIsLeftWholeWithTheReason)
{
    std::ofstream(folder_ / "cams.json", std::ios::binary) << "old";
    // FILE_SHARE_READ alone lets others open the file for reading but not for writing, deleting or
    // renaming.
    const HANDLE held = CreateFileW((folder_ / "cams.json").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::optional<platform::replace_failure> failure = platform::replace_regular_file(path("cams.json"), "new").failure;
    // Closed before any assertion: a failing ASSERT leaves the test at once, and a handle still
    // open would keep TearDown from deleting the file.
    CloseHandle(held);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->failed, platform::replace_failure::step::rename);
    EXPECT_EQ(failure->error.message(), "another program holds the file open and does not let it be replaced");
    EXPECT_EQ(content("cams.json"), "old");
    EXPECT_EQ(names(), std::vector<std::wstring>{L"cams.json"});
}

// A file the user made read-only is not replaced.
TEST_F(WindowsFiles, AReadOnlyFileIsLeftAsItWas)
{
    std::ofstream(folder_ / "cams.json", std::ios::binary) << "old";
    ASSERT_TRUE(SetFileAttributesW((folder_ / "cams.json").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::optional<platform::replace_failure> failure = platform::replace_regular_file(path("cams.json"), "new").failure;
    ASSERT_TRUE(failure);
    // The step tells this case from a file held open, which fails at rename.
    EXPECT_EQ(failure->failed, platform::replace_failure::step::read_only);
    EXPECT_EQ(failure->error.message(), "the file is read-only");
    EXPECT_EQ(content("cams.json"), "old");
    EXPECT_EQ(names(), std::vector<std::wstring>{L"cams.json"});
}

TEST_F(WindowsFiles, ADeviceIsNoRegularFile)
{
    // The second name shows that a device name still counts as one with an extension and inside an
    // ordinary folder.
    for (const std::string& name : {std::string("NUL"), path("con.txt")}) {
        std::error_code error;
        EXPECT_EQ(platform::read_regular_file(name, error), "") << name;
        EXPECT_EQ(error.message(), "not a regular file") << name;
        const auto failure = platform::replace_regular_file(name, "x").failure;
        ASSERT_TRUE(failure) << name;
        EXPECT_EQ(failure->failed, platform::replace_failure::step::find_file) << name;
    }
}

TEST_F(WindowsFiles, AFolderIsNamedAsOne)
{
    // Replacing names the folder as the reason, while reading gives the same general message as
    // for a device.
    const auto failure = platform::replace_regular_file(platform::utf8_of(folder_), "x").failure;
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->failed, platform::replace_failure::step::find_file);
    EXPECT_EQ(failure->error.message(), "the path names a folder, not a file");
    std::error_code error;
    EXPECT_EQ(platform::read_regular_file(platform::utf8_of(folder_), error), "");
    EXPECT_EQ(error.message(), "not a regular file");
}

TEST(WindowsEnvironment, AValueIsReadAsTheUtf8OfWhatWasSet)
{
    ASSERT_TRUE(SetEnvironmentVariableW(L"QRV_PLATFORM_TEST", L"C:\\Kamera \u00dcberblick\\cams.json"));
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
    // and e of "berblick" would be read as part of \x9c. The bytes C3 9C are the UTF-8 form of
    // U+00DC set above.
    EXPECT_EQ(platform::environment_variable("QRV_PLATFORM_TEST"), "C:\\Kamera \xc3\x9c" "berblick\\cams.json");
    // Setting nullopt removes the variable, and reading it then gives nullopt, which differs from
    // an empty value.
    ASSERT_TRUE(platform::set_environment_variable("QRV_PLATFORM_TEST", std::nullopt));
    EXPECT_EQ(platform::environment_variable("QRV_PLATFORM_TEST"), std::nullopt);
}

TEST(WindowsDebugOutput, ALineReachesTheDebuggersChannelWhole)
{
    // Capture has to start before the write, or the line would not be recorded.
    GenTL::Testing::capture_debug_output();
    platform::write_debug_output("[VirtualCamera] [warning] one line\n");
    EXPECT_EQ(GenTL::Testing::captured_debug_output(), "[VirtualCamera] [warning] one line\n");
}

TEST(WindowsThreads, TheProcessorCountIsWhatTheProcessMayUse)
{
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask));
    // Keeps the lowest set bit of the mask, so exactly one allowed processor remains. With a mask
    // of 1100, the complement plus one ends in 0100, and the AND gives 0100.
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process_mask & (~process_mask + 1)));
    EXPECT_EQ(platform::processor_count(), 1u);
    // The mask holds for the whole process, so it is put back for later tests. The count above is
    // checked with EXPECT, not ASSERT, so that this line runs even when the count is wrong.
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process_mask));
}

} // namespace
