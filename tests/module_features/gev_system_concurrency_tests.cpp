// The system's selector and interface features read while another thread replaces the interface
// list and a third moves the selector. Through the C API over a fixture system.
#include "GevFixtureSystem.h"
#include "LinkedPortApi.h"

#include "gentl_producer/GenTL_Core.h"

#include <gtest/gtest.h>

#include <thread>

namespace ModuleFeaturesTest {
namespace {

using namespace GenTL;

// Runs three threads against one system port: one executes the list update, one cycles the
// selector register and one reads the features of the selected interface. Nothing orders their
// steps, so a feature read may succeed or report an invalid index, whichever interleaving occurs.
// Commands, selector writes and the maximum register have to succeed on every pass.
constexpr int rounds = 300;

TEST(GevSystemConcurrency, InterfaceFeaturesReadWhileTheListIsReplacedAndTheSelectorMoves)
{
    alternate_interface_list = true;
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
    const ModulePort system(linked_port_api(), hTL);
    ASSERT_TRUE(system.loaded());

    std::thread updater([&] {
        for (int i = 0; i < rounds; ++i)
            EXPECT_EQ(system.execute("InterfaceUpdateList").code, GC_ERR_SUCCESS);
    });
    std::thread selecting([&] {
        // Writes 0, 1, 2 and 3 in turn. With a maximum of 1 or 2, index 3 is beyond either list
        // and index 2 only beyond the shorter one.
        for (int i = 0; i < rounds; ++i)
            EXPECT_EQ(system.write_integer("InterfaceSelectorRegister", i % 4).code, GC_ERR_SUCCESS);
    });
    std::thread reader([&] {
        std::string text;
        int64_t value = 0;
        for (int i = 0; i < rounds; ++i) {
            for (const ReadResult& result : {system.feature_text("InterfaceDisplayName", text),
                                             system.feature_text("InterfaceID", text),
                                             system.feature_integer("GevInterfaceMACAddress", value)}) {
                if (result.code != GC_ERR_SUCCESS) {
                    EXPECT_EQ(result.code, GC_ERR_INVALID_INDEX);
                }
            }
            EXPECT_EQ(system.read_integer("InterfaceSelectorMaxRegister", value).code, GC_ERR_SUCCESS);
            EXPECT_TRUE(value == 1 || value == 2) << value;
        }
    });
    // The threads use the port, so they have to end before the library closes.
    updater.join();
    selecting.join();
    reader.join();
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace ModuleFeaturesTest
