// Configuration files in folders of any name, through the shipped module: the variable a new system reads them
// from, and the interface's store and load, whose path register takes the UTF-8 a user writes.
#include "ConfigFileFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace VirtualCameraTest {
namespace {

using namespace GenTL;
namespace fs = std::filesystem;

TEST_F(ConfigFilePaths, TheVariableNamesAFileInAFolderOfAnyName)
{
    std::ofstream(platform::path_from_utf8(file("cams.json")), std::ios::binary)
        << R"({"Devices":[{"Device":{"Id":"from-file","ModelName":"Kamera \u00dc"}}]})";
    ASSERT_TRUE(platform::set_environment_variable(HCY_CONFIG_FILE_VARIABLE, file("cams.json")));
    const TL_HANDLE hTL = open_system();
    ASSERT_EQ(interfaces(hTL).size(), 1u);
    const std::vector<DeviceView> listed = devices(open_interface(hTL, "HCYVirt/Custom0"));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, "from-file");
    EXPECT_EQ(listed[0].model, "Kamera \xc3\x9c");
}

// A store makes the file the path names, and stores over it again; a load reads it back.
TEST_F(ConfigFilePaths, StoresAndLoadsGoToTheFolderThePathNames)
{
    const IF_HANDLE hIface = open_interface(open_system(), "HCYVirt/Custom0");
    ASSERT_EQ(set_config_path(hIface, file("stored.json")), GC_ERR_SUCCESS);
    for (int store = 0; store < 2; ++store) {
        ASSERT_EQ(execute(hIface, "VirtualInterfaceStoreConfigFile_Register"), GC_ERR_SUCCESS)
            << gentl.last_error().text;
        EXPECT_NE(content("stored.json").find("\"HCyVirtualDevice/0\""), std::string::npos) << content("stored.json");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    EXPECT_EQ(execute(hIface, "VirtualInterfaceLoadConfigFile_Register"), GC_ERR_SUCCESS) << gentl.last_error().text;
}

} // namespace
} // namespace VirtualCameraTest
