/*
 * Reads the Root category of a test device and checks that its first two and last two entries
 * stand in the expected order.
 */
#include "TestDeviceFixture.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

using DigitalIOOnATestDevice = TestDevice;

TEST_F(DigitalIOOnATestDevice, DigitalIOStandsJustBeforeTheTestCategory)
{
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(features().document().c_str()));
    std::vector<std::string> root;
    for (const auto& link : xml.select_nodes("//Category[@Name='Root']/pFeature"))
        root.emplace_back(link.node().text().get());
    // Four entries keep the indices below valid and the two pairs apart.
    ASSERT_GE(root.size(), 4u);
    EXPECT_EQ(root[0], "Vignette");
    EXPECT_EQ(root[1], "GeneratorConfig");
    EXPECT_EQ(root[root.size() - 2], "DigitalIO");
    EXPECT_EQ(root.back(), "TestCategory");
}

} // namespace
