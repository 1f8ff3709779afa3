// A transport layer of type GigE Vision: its system document adds the interfaces' GigE Vision
// values to the selected-interface features. Through the C API over a fixture system.
#include "LinkedPortApi.h"

#include "gentl_producer/GenTL_Core.h"

#include <gtest/gtest.h>

namespace ModuleFeaturesTest {
namespace {

using namespace GenTL;

// Opens the library and a transport layer for each test, then checks the system's document and
// reads interface features through its port. The selector register is written before the features
// that depend on it. TearDown also runs when an assertion in SetUp fails, and closes the library
// then too.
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

    // The register accepts an index without an interface. The range error comes from the feature
    // read that uses the index, so the write is expected to succeed.
    ASSERT_EQ(system.write_integer("InterfaceSelectorRegister", 2).code, GC_ERR_SUCCESS);
    int64_t value = 0;
    const ReadResult beyond = system.feature_integer("GevInterfaceMACAddress", value);
    EXPECT_EQ(beyond.code, GC_ERR_INVALID_INDEX);
    EXPECT_EQ(beyond.message, "Unexpected interface selector");
}

} // namespace
} // namespace ModuleFeaturesTest
