/*
 * Tests the image generator's settings and the user id of the remote device, mostly as text
 * registers with exact byte counts. The fixture gives each test a temporary folder as an image
 * source and removes it afterwards. write_text and read_bytes go straight to the port, so padding
 * and return codes stay visible, while features() shows the same values as GenApi delivers them.
 * The flag tests and the document test cover the defaults and the node layout.
 */
#include "RemoteDeviceFixture.h"

#include <pugixml.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace GenTL;
namespace fs = std::filesystem;

namespace {

constexpr size_t source_path_length = 4096;
constexpr size_t user_id_length = 16;

class GeneratorFeatures : public RemoteDevice {
protected:
    void SetUp() override
    {
        RemoteDevice::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("qrv_io_features_" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // The device goes first, so that it is done with the folder before the folder is deleted.
        // The error_code overload keeps a failed removal from throwing.
        RemoteDevice::TearDown();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Writes exactly the characters of the text, without a terminator, so the register has to cope
    // with a write shorter than itself.
    GC_ERROR write_text(std::string_view register_name, const std::string& text)
    {
        size_t size = text.size();
        return gentl.GCWritePort(port, address_of(register_name), text.data(), &size);
    }
    std::string read_bytes(std::string_view register_name, size_t count)
    {
        // Filled with a byte that is neither zero nor expected text, so a byte the port leaves
        // unwritten is not mistaken for zero padding.
        std::string bytes(count, '\x7f');
        size_t size = count;
        EXPECT_EQ(gentl.GCReadPort(port, address_of(register_name), bytes.data(), &size), GC_ERR_SUCCESS);
        // Every byte asked for is delivered: a consumer takes a short read for a failure.
        EXPECT_EQ(size, count);
        return bytes.substr(0, size);
    }
    std::string source_path()
    {
        const std::string bytes = read_bytes("GeneratorSourcePath_Register", source_path_length);
        // Cuts at the first zero. A register without one gives npos, and substr then returns all
        // of it.
        return bytes.substr(0, bytes.find('\0'));
    }

    fs::path folder_;
};

// A path such as /tmp/x/../x/. must read back as /tmp/x. The two refusals that follow differ in
// code: a path that does not exist is an invalid parameter, while an existing file that is no
// image gives no data. Neither may replace the stored path.
TEST_F(GeneratorFeatures, SourcePathReadsBackCanonicalAndKeepsItAfterARefusal)
{
    const std::string roundabout = (folder_ / ".." / folder_.filename() / ".").string();
    ASSERT_EQ(write_text("GeneratorSourcePath_Register", roundabout), GC_ERR_SUCCESS);
    EXPECT_EQ(source_path(), fs::canonical(folder_).string());

    const std::string missing = (folder_ / "missing.png").string();
    EXPECT_EQ(write_text("GeneratorSourcePath_Register", missing), GC_ERR_INVALID_PARAMETER);
    // Read right after the refused write, before source_path makes further port calls.
    EXPECT_EQ(gentl.last_error().text, "Path is not a file or directory '" + missing + "'.");
    EXPECT_EQ(source_path(), fs::canonical(folder_).string());

    const fs::path text_file = folder_ / "notes.txt";
    std::ofstream(text_file) << "not an image\n";
    EXPECT_EQ(write_text("GeneratorSourcePath_Register", text_file.string()), GC_ERR_NO_DATA);
    EXPECT_EQ(source_path(), fs::canonical(folder_).string());

    // Empty: the test pattern again, read as the whole register of zeros.
    ASSERT_EQ(write_text("GeneratorSourcePath_Register", std::string(1, '\0')), GC_ERR_SUCCESS);
    // The whole register is compared, so a leftover of the longer old path behind the first zero
    // would be found.
    EXPECT_EQ(read_bytes("GeneratorSourcePath_Register", source_path_length), std::string(source_path_length, '\0'));
}

// The folder holds no images, and the width must stay although GeneratorSourceUpdateDimensions
// starts as true.
TEST_F(GeneratorFeatures, SourcePathThroughGenApiLeavesTheSizeAlone)
{
    auto& camera = features();
    const auto width = camera.get_integer("Width");
    ASSERT_EQ(camera.set("GeneratorSourcePath", folder_.string()), std::nullopt);
    EXPECT_EQ(camera.get("GeneratorSourcePath"), fs::canonical(folder_).string());
    EXPECT_EQ(camera.get_integer("Width"), width);
}

struct flag_case {
    const char* feature;
    bool initial;
};

class GeneratorFlags : public GeneratorFeatures, public testing::WithParamInterface<flag_case> {};

// Checks the start value, then writes its opposite, so the write is a real change whichever way
// the flag starts.
TEST_P(GeneratorFlags, StartAsTheDeviceRecordAndTakeWrites)
{
    const auto& c = GetParam();
    auto& camera = features();
    EXPECT_EQ(camera.get(c.feature), c.initial ? "true" : "false");
    ASSERT_EQ(camera.set(c.feature, c.initial ? "false" : "true"), std::nullopt);
    EXPECT_EQ(camera.get(c.feature), c.initial ? "false" : "true");
}

INSTANTIATE_TEST_SUITE_P(Generator, GeneratorFlags,
                         testing::Values(flag_case{"GeneratorSourceUpdateDimensions", true},
                                         flag_case{"GenerateNewData", true},
                                         flag_case{"GeneratorShowDeviceOverlay", false},
                                         flag_case{"GeneratorTransformEnable", true}),
                         [](const auto& info) { return std::string(info.param.feature); });

TEST_F(GeneratorFeatures, DocumentListsTheGeneratorConfigFirstAfterVignette)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    const auto node = [&](const std::string& name) { return xml.select_node(("//*[@Name='" + name + "']").c_str()).node(); };
    std::vector<std::string> listed;
    for (const pugi::xml_node feature : node("GeneratorConfig").children("pFeature"))
        listed.emplace_back(feature.text().get());
    EXPECT_EQ(listed, (std::vector<std::string>{"GeneratorSourcePath", "GeneratorSourceUpdateDimensions", "GenerateNewData",
                                                "GeneratorShowDeviceOverlay", "GeneratorTransformEnable"}));
    const auto root = node("Root").children("pFeature");
    auto first = root.begin();
    ASSERT_NE(first, root.end());
    EXPECT_STREQ(first->text().get(), "Vignette");
    // Advances and checks in one step, so the dereference below is never made at the end of the
    // list.
    ASSERT_NE(++first, root.end());
    EXPECT_STREQ(first->text().get(), "GeneratorConfig");

    EXPECT_STREQ(node("GeneratorSourcePath").child_value("pIsLocked"), "TLParamsLocked");
    EXPECT_STREQ(node("GeneratorSourcePath").child_value("Visibility"), "Beginner");
    EXPECT_STREQ(node("GeneratorTransformEnable").child_value("Visibility"), "Guru");
    EXPECT_STREQ(node("GeneratorTransformEnable").child_value("DisplayName"), "Generator Transform Enable");
    EXPECT_STREQ(node("GeneratorTransformEnable").child_value("pIsLocked"), "TLParamsLocked");
    EXPECT_STREQ(node("GenerateNewData").child_value("DisplayName"), "Generate New Data");
    EXPECT_STREQ(node("GenerateNewData").child_value("pValue"), "GenerateNewDataRegister");
    // An invalidator makes GenApi drop its cached value when the named node changes. Without it a
    // client could keep showing the old format after a new source path.
    for (const char* format : {"Width", "Height", "PixelFormat"}) {
        bool invalidated = false;
        for (const pugi::xml_node link : node(format).children("pInvalidator"))
            invalidated |= std::string(link.text().get()) == "GeneratorSourcePath";
        // A node may have several invalidators; one naming the source path is enough.
        EXPECT_TRUE(invalidated) << format;
    }
}

TEST_F(GeneratorFeatures, DeviceUserIdKeepsSixteenCharactersWithoutTerminator)
{
    // The name has 14 characters, so two zeros fill the 16 bytes. The explicit length is needed
    // because a plain C string would end at the first zero.
    EXPECT_EQ(read_bytes("DeviceUserIDRegister", user_id_length), std::string("Virtual Camera\0\0", 16));
    const std::string sixteen = "0123456789ABCDEF";
    ASSERT_EQ(write_text("DeviceUserIDRegister", sixteen), GC_ERR_SUCCESS);
    EXPECT_EQ(read_bytes("DeviceUserIDRegister", user_id_length), sixteen);
    ASSERT_EQ(write_text("DeviceUserIDRegister", "ab"), GC_ERR_SUCCESS);
    // The shorter name must clear the other 14 bytes, or the tail of the sixteen-character name
    // would remain.
    EXPECT_EQ(read_bytes("DeviceUserIDRegister", user_id_length), std::string("ab") + std::string(14, '\0'));
    // A zero byte ends the name.
    ASSERT_EQ(write_text("DeviceUserIDRegister", std::string("cd\0ef", 5)), GC_ERR_SUCCESS);
    EXPECT_EQ(features().get("DeviceUserID"), "cd");
}

} // namespace
