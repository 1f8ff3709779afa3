// Every node of every module's node map, walked as a browser on a strict, caching GenApi walks it: every Register's
// length and every readable feature's value, before and after writes, selector moves and a user-set load. What the
// caching node map reads after the changes must be what a fresh one reads.
#include <gentl_consumer/GenApiDevice.h>
#include "ProducerChain.h"

namespace ModuleFeaturesTest {
namespace {

using GenTL::Consumer::GenApiDevice;
using GenTL::Consumer::NodeMapWalk;

enum class Module { system, interface_module, device, remote_device, data_stream };

struct WalkCase {
    const char* name;
    Module module;
};

constexpr WalkCase modules[] = {{"System", Module::system},
                                {"Interface", Module::interface_module},
                                {"Device", Module::device},
                                {"RemoteDevice", Module::remote_device},
                                {"DataStream", Module::data_stream}};

// The registry the device comes from: the default one, the test device's, or one interface of a transport type
// holding devices without serial number or version.
struct RegistryCase {
    const char* name;
    const char* tl_type; // null: the default registry, or the test one when `test_device`
    bool test_device = false;
};

constexpr RegistryCase registries[] = {
    {"Ordinary", nullptr},  {"TestDevice", nullptr, true}, {"GigEVision", "GEV"}, {"USB3Vision", "U3V"},
    {"Custom", "Custom"},   {"CameraLink", "CL"},          {"CameraLinkHS", "CLHS"}, {"CoaXPress", "CXP"},
    {"IIDC", "IIDC"},       {"UVC", "UVC"},                {"Ethernet", "Ethernet"}, {"PCI", "PCI"},
    {"Mixed", "Mixed"},
};

class EveryNodeMap : public ProducerChain, public testing::WithParamInterface<std::tuple<RegistryCase, WalkCase>> {
protected:
    void SetUp() override
    {
        const RegistryCase& registry = std::get<0>(GetParam());
        if (registry.test_device) {
            gentl.DoResetForTests();
        } else if (registry.tl_type != nullptr) {
            gentl.DoResetEnumeration(registry.tl_type);
            gentl.DoAddDevices(2, nullptr);
        }
    }

    PORT_HANDLE open_module(Module module)
    {
        switch (module) {
        case Module::system: open_system(); return hTL;
        case Module::interface_module: open_interface(); return hIface;
        case Module::device: open_device(); return hDevice;
        case Module::remote_device: {
            open_device();
            PORT_HANDLE hRemote = nullptr;
            EXPECT_EQ(gentl.DevGetPort(hDevice, &hRemote), GC_ERR_SUCCESS);
            return hRemote;
        }
        case Module::data_stream: open_stream(); return hStream;
        }
        return nullptr;
    }

    std::unique_ptr<GenApiDevice> node_map(PORT_HANDLE hPort)
    {
        std::string error;
        auto device = GenApiDevice::open(producer_port_api(gentl).functions, hPort, error);
        EXPECT_NE(device, nullptr) << error;
        return device;
    }
};

// The test device's features that deny reads on purpose, so that consumers can try their error paths.
bool denied_on_purpose(const std::string& failure)
{
    return failure.find("failed: -1005") != std::string::npos &&
           (failure.find("ReadAccessDenied") != std::string::npos || failure.find("AllAccessDenied") != std::string::npos ||
            failure.find("ReadCanFail") != std::string::npos);
}

void expect_clean(const NodeMapWalk& walk, const char* when, bool test_device = false)
{
    for (const std::string& failure : walk.failures) {
        if (!(test_device && denied_on_purpose(failure)))
            ADD_FAILURE() << when << ": " << failure;
    }
    EXPECT_GT(walk.features_read, 0) << when;
    EXPECT_GT(walk.registers_measured, 0) << when;
}

// The writes that change other features: the image format, which PayloadSize follows, and a user-set load, which
// brings back a saved Width.
void change_the_image_format(GenApiDevice& camera)
{
    ASSERT_EQ(camera.set("Width", "640"), std::nullopt);
    ASSERT_EQ(camera.set("PixelFormat", "Mono8"), std::nullopt);
    EXPECT_EQ(camera.get_integer("Width"), 640);
    EXPECT_EQ(camera.get_integer("PayloadSize"), 640 * camera.get_integer("Height").value_or(0));
    ASSERT_EQ(camera.set("UserSetSelector", "UserSet0"), std::nullopt);
    ASSERT_EQ(camera.execute("UserSetSave"), std::nullopt);
    ASSERT_EQ(camera.set("Width", "800"), std::nullopt);
    EXPECT_EQ(camera.get_integer("PayloadSize"), 800 * camera.get_integer("Height").value_or(0));
    ASSERT_EQ(camera.execute("UserSetLoad"), std::nullopt);
    EXPECT_EQ(camera.get_integer("Width"), 640);
    EXPECT_EQ(camera.get_integer("PayloadSize"), 640 * camera.get_integer("Height").value_or(0));
}

TEST_P(EveryNodeMap, ReadsEveryNodeAndNeverServesAStaleValue)
{
    const bool test_device = std::get<0>(GetParam()).test_device;
    const Module module = std::get<1>(GetParam()).module;
    PORT_HANDLE hPort = open_module(module);
    ASSERT_NE(hPort, nullptr);
    auto cached = node_map(hPort);
    ASSERT_NE(cached, nullptr);
    expect_clean(cached->walk(), "first walk", test_device);

    if (module == Module::remote_device) {
        ASSERT_NO_FATAL_FAILURE(change_the_image_format(*cached));
    }
    if (auto failures = cached->move_selectors()) {
        ADD_FAILURE() << *failures;
    }
    const NodeMapWalk after = cached->walk();
    expect_clean(after, "walk after the changes", test_device);

    // Two fresh node maps tell the truth, and which values change by themselves between two reads.
    auto fresh = node_map(hPort);
    auto other = node_map(hPort);
    ASSERT_TRUE(fresh && other);
    const NodeMapWalk truth = fresh->walk();
    const NodeMapWalk again = other->walk();
    for (const auto& [name, value] : truth.values) {
        if (const auto repeat = again.values.find(name); repeat == again.values.end() || repeat->second != value)
            continue;
        const auto seen = after.values.find(name);
        if (seen == after.values.end()) {
            ADD_FAILURE() << name << " was not read through the caching node map";
        } else {
            EXPECT_EQ(seen->second, value) << name << " is stale in the caching node map";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, EveryNodeMap, testing::Combine(testing::ValuesIn(registries), testing::ValuesIn(modules)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A chunk-mode camera outside a chunk buffer: the chunk nodes are available, their values come only with a buffer,
// and every length still reads.
TEST_F(ProducerChain, ChunkNodesLetABrowserPassOutsideAChunkBuffer)
{
    open_device();
    PORT_HANDLE hRemote = nullptr;
    ASSERT_EQ(gentl.DevGetPort(hDevice, &hRemote), GC_ERR_SUCCESS);
    std::string error;
    auto camera = GenApiDevice::open(producer_port_api(gentl).functions, hRemote, error);
    ASSERT_NE(camera, nullptr) << error;
    ASSERT_EQ(camera->set("Width", "640"), std::nullopt);
    ASSERT_EQ(camera->set("PixelFormat", "Mono8"), std::nullopt);
    const int64_t image_size = 640 * camera->get_integer("Height").value_or(0);
    for (const char* mode : {"false", "true"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(camera->set("ChunkModeActive", mode), std::nullopt);
        expect_clean(camera->walk(), "walk");
        EXPECT_EQ(camera->get_integer("ChunkImageSize"), image_size);
    }
}

} // namespace
} // namespace ModuleFeaturesTest
