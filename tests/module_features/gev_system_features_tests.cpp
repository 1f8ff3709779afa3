// A transport layer of type GigE Vision: its system document adds the interfaces' GigE Vision
// values to the selected-interface features. Through the C API over a fixture system.
#include "LinkedPortApi.h"

#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/Logging.h"
#include "gentl_producer/SystemImpl.h"

#include <gtest/gtest.h>

namespace ModuleFeaturesTest {
namespace {

using namespace GenTL::Producer;

const TransportLayerInfo& gev_tl_info()
{
    static const TransportLayerInfo info{"GevFixture", "FixtureVendor", "FixtureModel", "1.0", "GEV", "GEV fixture"};
    return info;
}

InterfaceInfo gev_interface(const std::string& id, uint64_t mac, uint32_t ip)
{
    InterfaceInfo info{id, id + " display", "GEV", {}};
    info.gev.mac_address = mac;
    info.gev.default_ip_address = ip;
    info.gev.default_subnet_mask = 0xFFFFFF00;
    info.gev.default_gateway = (ip & 0xFFFFFF00) | 1;
    return info;
}

class GevSystem final : public SystemImpl {
public:
    GevSystem() : SystemImpl(gev_tl_info()) {}

protected:
    Expected<std::vector<InterfaceInfo>> enumerate_interfaces(uint64_t) override
    {
        return std::vector<InterfaceInfo>{gev_interface("gev0", 0x0030531A0001, 0xC0A80105),
                                          gev_interface("gev1", 0x0030531A0002, 0x0A000005)};
    }
    Expected<std::shared_ptr<IInterface>> create_interface(const InterfaceInfo&) override
    {
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }
};

class GevSystemFactory final : public ISystemFactory {
public:
    const TransportLayerInfo& transport_layer_info() override { return gev_tl_info(); }
    Expected<std::shared_ptr<ISystem>> create_system() override
    {
        return std::shared_ptr<ISystem>(std::make_shared<GevSystem>());
    }
    void reserved_hook() override {}
};

class GevSystemFeatures : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        ASSERT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
    }
    void TearDown() override { GCCloseLib(); }

    TL_HANDLE hTL = nullptr;
};

TEST_F(GevSystemFeatures, TheSelectedInterfaceShowsItsGigEVisionValues)
{
    const ModulePort system(linked_port_api(), hTL);
    ASSERT_TRUE(system.loaded());
    EXPECT_STREQ(system.node("TLType").child("EnumEntry").attribute("Name").value(), "GigEVision");
    EXPECT_EQ(system.node("TLType").child("Value").text().as_llong(), 0);
    for (const std::string& failure : document_failures(linked_port_api(), hTL))
        ADD_FAILURE() << failure;

    ASSERT_EQ(system.write_integer("InterfaceSelectorRegister", 1).code, GC_ERR_SUCCESS);
    struct FeatureCase {
        const char* feature;
        int64_t value;
    };
    for (const FeatureCase c : {FeatureCase{"GevInterfaceMACAddress", 0x0030531A0002},
                                FeatureCase{"GevInterfaceDefaultIPAddress", 0x0A000005},
                                FeatureCase{"GevInterfaceDefaultSubnetMask", 0xFFFFFF00},
                                FeatureCase{"GevInterfaceDefaultGateway", 0x0A000001}}) {
        int64_t value = 0;
        EXPECT_EQ(system.feature_integer(c.feature, value).code, GC_ERR_SUCCESS) << c.feature;
        EXPECT_EQ(value, c.value) << c.feature;
    }

    ASSERT_EQ(system.write_integer("InterfaceSelectorRegister", 2).code, GC_ERR_SUCCESS);
    int64_t value = 0;
    const ReadResult beyond = system.feature_integer("GevInterfaceMACAddress", value);
    EXPECT_EQ(beyond.code, GC_ERR_INVALID_INDEX);
    EXPECT_EQ(beyond.message, "Unexpected interface selector");
}

} // namespace
} // namespace ModuleFeaturesTest

std::unique_ptr<GenTL::Producer::ISystemFactory> GenTL::Producer::create_system_factory()
{
    init_logging("VirtualCamera");
    return std::make_unique<ModuleFeaturesTest::GevSystemFactory>();
}
