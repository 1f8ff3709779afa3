// Selector registers and list updates on one thread while the selected features read on others.
#include "ProducerChain.h"

#include <thread>
#include <vector>

namespace ModuleFeaturesTest {
namespace {

// Each test opens its module, then starts one thread that adds entries and updates the list, one
// that moves selectors and one that reads the selected features. They share a single port, and the
// locals they capture by reference stay alive until the joins at the end of the test. An index may
// be valid or not at the moment of a read, so feature reads go through a check that accepts both
// outcomes, while writes and commands have to succeed.
constexpr int rounds = 200;

class SelectorConcurrency : public ProducerChain {};

// Every read either succeeds or reports an index beyond the list; nothing else may come out.
void expect_read_or_beyond_the_list(const ReadResult& result)
{
    if (result.code != GC_ERR_SUCCESS) {
        EXPECT_EQ(result.code, GC_ERR_INVALID_INDEX);
    }
}

TEST_F(SelectorConcurrency, InterfaceFeaturesReadWhileTheListGrowsAndTheSelectorMoves)
{
    ASSERT_NO_FATAL_FAILURE(open_system());
    const ModulePort system = port(hTL);
    ASSERT_TRUE(system.loaded());
    // The register's name comes from the document, so the test follows whatever register the
    // selector feature points to.
    const std::string selector = system.register_of("InterfaceSelector");
    std::thread updater([&] {
        // 200 / 10 makes 20 updates, each after adding an interface under a new name, so the list
        // grows while the other threads run.
        for (int i = 0; i < rounds / 10; ++i) {
            gentl.DoAddInterface(("Added" + std::to_string(i)).c_str());
            EXPECT_EQ(system.execute("InterfaceUpdateList").code, GC_ERR_SUCCESS);
        }
    });
    std::thread selecting([&] {
        for (int i = 0; i < rounds; ++i)
            EXPECT_EQ(system.write_integer(selector, i % 7).code, GC_ERR_SUCCESS);
    });
    std::thread reader([&] {
        std::string text;
        int64_t max = 0;
        for (int i = 0; i < rounds; ++i) {
            expect_read_or_beyond_the_list(system.feature_text("InterfaceDisplayName", text));
            expect_read_or_beyond_the_list(system.feature_text("InterfaceID", text));
            // pMax names the node that limits the selector. Unlike the selected features it
            // depends on no index, so its read has to succeed at any moment.
            EXPECT_EQ(system.read_integer(system.node("InterfaceSelector").child_value("pMax"), max).code,
                      GC_ERR_SUCCESS);
        }
    });
    // Destroying a thread that was not joined ends the program, and the fixture must not close the
    // system while the threads still use it.
    updater.join();
    selecting.join();
    reader.join();
}

TEST_F(SelectorConcurrency, DeviceFeaturesReadWhileTheDeviceListChangesAndTheSelectorMoves)
{
    // The GEV type is needed because the selecting and reading threads use the gateway selector
    // and the GigE Vision address features.
    set_up_registry("GEV", 2);
    ASSERT_NO_FATAL_FAILURE(open_interface());
    const ModulePort iface = port(hIface);
    ASSERT_TRUE(iface.loaded());
    std::thread updater([&] {
        for (int i = 0; i < rounds / 10; ++i) {
            // Serials run from A0 to A19, so each pass adds a device that differs from the earlier
            // ones.
            const std::string serial = std::string("A").append(std::to_string(i));
            gentl.DoAddDevice("Added", serial.c_str(), "1.0", nullptr);
            EXPECT_EQ(iface.execute("DeviceUpdateList").code, GC_ERR_SUCCESS);
        }
    });
    std::thread selecting([&] {
        // The device index cycles through 0 to 4 and the gateway index through 0 to 2. Device
        // indices 2 to 4 lie beyond the two devices the registry starts with.
        for (int i = 0; i < rounds; ++i) {
            EXPECT_EQ(iface.write_integer("DeviceSelectorRegister", i % 5).code, GC_ERR_SUCCESS);
            EXPECT_EQ(iface.write_integer("GevInterfaceGatewaySelectorRegister", i % 3).code, GC_ERR_SUCCESS);
        }
    });
    std::thread reader([&] {
        std::string text;
        int64_t value = 0;
        for (int i = 0; i < rounds; ++i) {
            expect_read_or_beyond_the_list(iface.feature_text("DeviceID", text));
            expect_read_or_beyond_the_list(iface.feature_integer("GevDeviceIPAddress", value));
            expect_read_or_beyond_the_list(iface.feature_integer("GevInterfaceGateway", value));
        }
    });
    updater.join();
    selecting.join();
    reader.join();
}

} // namespace
} // namespace ModuleFeaturesTest
