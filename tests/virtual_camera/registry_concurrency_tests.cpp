// Registry exports on eight threads while two others open and close systems, through the
// shipped module; meant for the address and thread sanitizer builds.
#include "VirtualProducer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace VirtualCameraTest {
namespace {

using namespace GenTL;

constexpr int export_threads = 8;
constexpr int system_threads = 2;
constexpr int export_rounds = 1000;
constexpr int system_rounds = 200;

// One round of registry changes; the thread index picks the mix.
void change_registry(ProducerModule& gentl, int thread, int round)
{
    switch ((thread + round) % 6) {
    case 0:
        gentl.DoAddDevice("M", nullptr, "1.0", nullptr);
        break;
    case 1:
        gentl.DoAddDevices(2, nullptr);
        break;
    case 2:
        gentl.DoAddInterface("I");
        break;
    case 3:
        gentl.DoResetEnumeration(round % 2 ? "GEV" : "Custom");
        break;
    case 4:
        gentl.DoAddDevices(0, "X");
        break;
    default:
        if (round % 50 == 0)
            gentl.DoResetForTests();
        else
            gentl.DoAddDevice(nullptr, nullptr, nullptr, nullptr);
        break;
    }
}

// Opens a system, lists and opens what it offers, with events registered, and closes it.
void use_one_system(VirtualProducer& producer)
{
    ProducerModule& gentl = producer.gentl;
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    EVENT_HANDLE hSystemEvent = nullptr;
    gentl.GCRegisterEvent(hTL, EVENT_MODULE, &hSystemEvent);
    gentl.TLUpdateInterfaceList(hTL, nullptr, 0);
    uint32_t count = 0;
    gentl.TLGetNumInterfaces(hTL, &count);
    for (uint32_t i = 0; i < count && i < 2; ++i) {
        const std::string id = text_answer([&](INFO_DATATYPE*, void* buffer, size_t* size) {
            return gentl.TLGetInterfaceID(hTL, i, static_cast<char*>(buffer), size);
        });
        IF_HANDLE hIface = nullptr;
        if (gentl.TLOpenInterface(hTL, id.c_str(), &hIface) != GC_ERR_SUCCESS)
            continue; // the registry dropped it meanwhile
        EVENT_HANDLE hEvent = nullptr;
        gentl.GCRegisterEvent(hIface, EVENT_MODULE, &hEvent);
        gentl.IFUpdateDeviceList(hIface, nullptr, 0);
        producer.drain_event_ids(hEvent);
        gentl.IFClose(hIface);
    }
    if (hSystemEvent != nullptr)
        producer.drain_event_ids(hSystemEvent);
    EXPECT_EQ(gentl.TLClose(hTL), GC_ERR_SUCCESS);
}

TEST(RegistryConcurrency, ExportsRaceOpeningAndClosingSystems)
{
    VirtualProducer producer;
    ProducerModule& gentl = producer.gentl;
    ASSERT_EQ(gentl.GCInitLibShared(), GC_ERR_SUCCESS);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < export_threads; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < export_rounds; ++round)
                    change_registry(gentl, t, round);
            });
        for (int t = 0; t < system_threads; ++t)
            threads.emplace_back([&] {
                for (int round = 0; round < system_rounds; ++round)
                    use_one_system(producer);
            });
    }

    // Quiet again: a reset and one device give exactly one interface with one device.
    gentl.DoResetEnumeration("Custom");
    gentl.DoAddDevices(1, "Last");
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    const std::vector<InterfaceView> interfaces = producer.interfaces(hTL);
    ASSERT_EQ(interfaces.size(), 1u);
    const std::vector<DeviceView> devices = producer.devices(producer.open_interface(hTL, interfaces[0].id));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].model, "Last");
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

// A system opened while a change is on its way to the open systems already has it from the
// registry: it must not get it a second time.
TEST(RegistryConcurrency, ASystemOpenedDuringAChangeSeesItOnce)
{
    constexpr int added = 300;
    VirtualProducer producer;
    ProducerModule& gentl = producer.gentl;
    ASSERT_EQ(gentl.GCInitLibShared(), GC_ERR_SUCCESS);
    gentl.DoResetEnumeration("Custom");
    gentl.DoAddDevices(1, "First");
    std::vector<TL_HANDLE> systems;
    {
        std::atomic<bool> adding{true};
        std::jthread adder([&] {
            for (int i = 1; i < added; ++i)
                gentl.DoAddDevices(1, "More");
            adding = false;
        });
        while (adding && systems.size() < 100) {
            TL_HANDLE hTL = nullptr;
            ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
            systems.push_back(hTL);
        }
    }
    for (TL_HANDLE hTL : systems) {
        const std::vector<InterfaceView> interfaces = producer.interfaces(hTL);
        ASSERT_EQ(interfaces.size(), 1u);
        ASSERT_EQ(producer.devices(producer.open_interface(hTL, interfaces[0].id)).size(), size_t{added});
    }
    EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace VirtualCameraTest
