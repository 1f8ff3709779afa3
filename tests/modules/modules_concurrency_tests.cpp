// Concurrent consumer threads on one interface and one device.
#include "ApiTest.h"

#include <future>
#include <thread>
#include <vector>

namespace ModulesTest {
namespace {

// Eight threads with 200 rounds each run a body 1600 times.
constexpr int thread_count = 8;
constexpr int rounds = 200;

// All threads call the same body object through a reference, which stays valid because they are
// joined before the function returns. Whatever the body captures is shared, so it must be atomic
// or left unmodified.
template <typename Body>
void run_threads(Body body)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t)
        threads.emplace_back([&body] {
            for (int round = 0; round < rounds; ++round)
                body();
        });
    for (std::thread& thread : threads)
        thread.join();
}

class ModulesConcurrency : public ApiTest {};

// The threads compete for one device. Losing the race is normal and ends the round; what must
// never happen is that two threads hold the device at once.
TEST_F(ModulesConcurrency, OpenAndCloseOfOneDeviceNeverOpensItTwice)
{
    const IF_HANDLE hIface = open_interface("if0");
    std::atomic<int> open{0};
    std::atomic<int> overlaps{0};
    run_threads([&] {
        DEV_HANDLE hDevice = nullptr;
        if (IFOpenDevice(hIface, "dev0", DEVICE_ACCESS_CONTROL, &hDevice) != GC_ERR_SUCCESS)
            return;
        // The counter covers the time between a successful open and the start of the close, so a
        // value above 1 means that two opens overlapped.
        if (++open > 1)
            ++overlaps;
        DS_HANDLE hStream = nullptr;
        // The result is ignored and the stream stays open on purpose of the check: DevClose has to
        // close it together with the device.
        DevOpenDataStream(hDevice, "dev0/stream0", &hStream);
        // Has to come before the close. Counting down afterwards would let another thread open the
        // freed device first and report an overlap that never happened.
        --open;
        EXPECT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    });
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(world().devices_alive, 0);
    // System and interface remain; a leaked device or stream handle would raise the count.
    EXPECT_EQ(HandleMapCount(), 2u);
}

TEST_F(ModulesConcurrency, RemotePortIsRegisteredOnceUnderConcurrentRequests)
{
    const DEV_HANDLE hDevice = open_device(open_interface("if0"), "dev0");
    PORT_HANDLE expected = nullptr;
    // The port is requested once before the threads start, which fixes the handle that all later
    // requests must return.
    ASSERT_EQ(DevGetPort(hDevice, &expected), GC_ERR_SUCCESS);
    run_threads([&] {
        PORT_HANDLE hPort = nullptr;
        EXPECT_EQ(DevGetPort(hDevice, &hPort), GC_ERR_SUCCESS);
        EXPECT_EQ(hPort, expected);
    });
    // The four handles are system, interface, device and remote port. A second registration of the
    // port would make it five.
    EXPECT_EQ(HandleMapCount(), 4u);
}

TEST_F(ModulesConcurrency, ListUpdatesBesideReaders)
{
    const IF_HANDLE hIface = open_interface("if0");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The writer ends after its 200 rounds or as soon as the readers are finished, whichever
        // comes first.
        for (int round = 0; round < rounds && !done; ++round) {
            EXPECT_EQ(IFUpdateDeviceList(hIface, nullptr, 0), GC_ERR_SUCCESS);
            EXPECT_EQ(TLUpdateInterfaceList(hTL, nullptr, 0), GC_ERR_SUCCESS);
        }
    });
    // The enumerated data stays the same, so every read has to succeed even while a list is being
    // replaced.
    run_threads([&] {
        uint32_t count = 0;
        EXPECT_EQ(IFGetNumDevices(hIface, &count), GC_ERR_SUCCESS);
        INFO_DATATYPE type = 0;
        size_t size = 0;
        EXPECT_EQ(IFGetDeviceInfo(hIface, "dev1", DEVICE_INFO_ID, &type, nullptr, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS);
    });
    done = true;
    writer.join();
}

// A call held inside a child while another thread closes the child's parent: the parent must live
// until the call is over (the address sanitizer sees the use after free otherwise).
struct HeldCall {
    const char* name;
    // A pointer to member lets the constant table name a hook without a world object; the test
    // applies it to the current world.
    std::function<void()> FixtureWorld::*hook;
    // Both handles are passed to every call, and each function uses just the one it needs.
    GC_ERROR (*call)(DEV_HANDLE hDevice, IF_HANDLE hIface);
    bool closes_system; // else the interface
};

GC_ERROR user_defined_name(DEV_HANDLE hDevice, IF_HANDLE)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char name[64] = {};
    size_t size = sizeof name;
    return DevGetInfo(hDevice, DEVICE_INFO_USER_DEFINED_NAME, &type, name, &size);
}

GC_ERROR update_device_list(DEV_HANDLE, IF_HANDLE hIface)
{
    return IFUpdateDeviceList(hIface, nullptr, 0);
}

// The cases cover a close by the direct parent, by the grandparent of a device, and by the parent
// of an interface.
constexpr HeldCall held_calls[] = {
    {"device call under IFClose", &FixtureWorld::device_call_hook, user_defined_name, false},
    {"device call under TLClose", &FixtureWorld::device_call_hook, user_defined_name, true},
    {"interface call under TLClose", &FixtureWorld::interface_call_hook, update_device_list, true},
};

TEST_F(ModulesConcurrency, ParentClosedDuringAChildCallLivesUntilTheCallEnds)
{
    for (const HeldCall& held : held_calls) {
        SCOPED_TRACE(held.name);
        // The previous case closed the system and cleared the handle, so each later case opens a
        // new one.
        if (hTL == nullptr) {
            ASSERT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
        }
        const IF_HANDLE hIface = open_interface("if0");
        const DEV_HANDLE hDevice = open_device(hIface, "dev0");
        // Two signals fix the order of events: "inside" tells that the call has reached the hook,
        // and "release" lets it go on. No sleeping is needed.
        std::promise<void> inside;
        std::promise<void> release;
        // std::function needs a copyable callable, and a plain future can't be copied, so the hook
        // holds a shared one.
        world().*held.hook = [&inside, released = release.get_future().share()] {
            inside.set_value();
            released.wait();
        };
        // The async policy is required. A deferred call would start only at call.get(), and the
        // wait on the next line would never end.
        std::future<GC_ERROR> call = std::async(std::launch::async, held.call, hDevice, hIface);
        inside.get_future().wait();
        // The close has to return while the call is still held. If it waited for the call, the
        // test would hang here, because release comes afterwards.
        EXPECT_EQ(held.closes_system ? TLClose(hTL) : IFClose(hIface), GC_ERR_SUCCESS);
        release.set_value();
        EXPECT_EQ(call.get(), GC_ERR_SUCCESS);
        // The hook refers to promises local to this round, and a second set_value would throw, so
        // it must be gone before the next calls.
        world().*held.hook = nullptr;
        EXPECT_EQ(world().devices_alive, 0);
        // Where the system was closed above, its handle is unknown now; otherwise this is the
        // close that removes the last handle.
        EXPECT_EQ(TLClose(hTL), held.closes_system ? GC_ERR_INVALID_HANDLE : GC_ERR_SUCCESS);
        hTL = nullptr;
        EXPECT_EQ(HandleMapCount(), 0u);
    }
}

} // namespace
} // namespace ModulesTest
