// A store over a configuration file that another Windows program holds open without letting it be deleted, as an
// editor or a viewer may: the store fails with -1010 and the reason, and the file stays whole.
#include "ConfigFileFolder.h"

#include <windows.h>

#include <string>

namespace VirtualCameraTest {
namespace {

TEST_F(ConfigFilePaths, AStoreOverAFileAnotherProgramHoldsOpenFailsAndLeavesItWhole)
{
    std::ofstream(platform::path_from_utf8(file("held.json")), std::ios::binary) << "{\"Devices\":[]}";
    const HANDLE held = CreateFileW(platform::path_from_utf8(file("held.json")).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const GenTL::IF_HANDLE hIface = open_interface(open_system(), "HCYVirt/Custom0");
    ASSERT_EQ(set_config_path(hIface, file("held.json")), GenTL::GC_ERR_SUCCESS);
    const GenTL::GC_ERROR stored = execute(hIface, "VirtualInterfaceStoreConfigFile_Register");
    const std::string reason = gentl.last_error().text;
    CloseHandle(held);
    EXPECT_EQ(stored, GenTL::GC_ERR_IO);
    EXPECT_NE(reason.find("another program"), std::string::npos) << reason;
    EXPECT_EQ(content("held.json"), "{\"Devices\":[]}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

} // namespace
} // namespace VirtualCameraTest
