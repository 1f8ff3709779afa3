/*
 * Checks the XML feature description that the device serves, without acquiring a frame. The
 * fixture opens the device, parses the document into a pugixml tree and offers lookups by node
 * name; the tests use them to pin down the order, ranges, locks and node types of the sensor
 * features. Numbers are compared as text, so a change in how they are printed fails a test too.
 */
#include "RemoteDeviceFixture.h"

#include <gmock/gmock.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

class SensorDocument : public RemoteDevice {
protected:
    void SetUp() override
    {
        RemoteDevice::SetUp();
        // A fatal assertion in the base leaves just the base's function, so its failure has to be
        // asked for here before the document is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(xml.load_string(features().document().c_str()));
    }

    // Searches the direct children of the root element. An unknown name gives a null node, which
    // pugixml reads as having no children and empty text, so a missing feature shows up as a
    // failed comparison and not as a crash.
    pugi::xml_node node(const char* name)
    {
        return xml.document_element().find_child_by_attribute("Name", name);
    }
    std::vector<std::string> children(const char* name, const char* element)
    {
        std::vector<std::string> texts;
        for (auto child : node(name).children(element))
            texts.emplace_back(child.text().get());
        return texts;
    }
    std::string text(const char* name, const char* element) { return node(name).child(element).text().get(); }
    // The position of a node in the document.
    int order_of(const char* name)
    {
        int index = 0;
        for (auto child : xml.document_element().children()) {
            if (std::string(child.attribute("Name").value()) == name)
                return index;
            ++index;
        }
        // A missing name gives -1, which lies below every real position.
        return -1;
    }

    pugi::xml_document xml;
};

TEST_F(SensorDocument, VignetteLeadsRootWithItsFeaturesOuterBeforeInner)
{
    const auto root = children("Root", "pFeature");
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.front(), "Vignette");
    EXPECT_THAT(children("Vignette", "pFeature"),
                ElementsAre("VignetteEnable", "VignetteParamAmount", "VignetteParamPower", "VignetteParamOuterOffset",
                            "VignetteParamInnerOffset"));
    EXPECT_EQ(text("Vignette", "DisplayName"), "Vignette");
    EXPECT_EQ(text("VignetteParamInnerOffset", "DisplayName"), "Vignette Param Inner Offset");
    // This is 0.1 printed with 17 significant digits, enough to restore the same double; 1.95
    // comes out short under the same rule.
    EXPECT_EQ(text("VignetteParamPower", "Min"), "0.10000000000000001");
    EXPECT_EQ(text("VignetteParamPower", "Max"), "1.95");
    // Built from their parameters, the vignette features follow their registers.
    EXPECT_GT(order_of("VignetteParamAmount"), order_of("VignetteParamAmount_Register"));
}

TEST_F(SensorDocument, ExposureAndItsAutomaticLimitsShareTheRange)
{
    for (const char* name : {"ExposureTime", "ExposureAutoLowerLimit", "ExposureAutoUpperLimit"}) {
        EXPECT_EQ(text(name, "Min"), "1") << name;
        EXPECT_EQ(text(name, "Max"), "4000000") << name;
        // Without an increment the exposure may take any value inside its range.
        EXPECT_TRUE(node(name).child("Inc").empty()) << name;
        EXPECT_EQ(text(name, "Representation"), "Logarithmic") << name;
    }
    // A non-zero value of the named node locks the feature, so the number of the automatic mode
    // serves as the lock itself: off is 0 and frees it.
    EXPECT_EQ(text("ExposureTime", "pIsLocked"), "ExposureAuto");
    EXPECT_EQ(text("ExposureAutoUpperLimit", "pIsLocked"), "ExposureAutoUpperLimitAuto");
    // The device moves this limit itself when the frame rate is written, so a cached value has to
    // be dropped at that moment.
    EXPECT_THAT(children("ExposureAutoUpperLimit", "pInvalidator"), ElementsAre("AcquisitionFrameRate"));
    EXPECT_THAT(children("ExposureAuto", "EnumEntry"), testing::SizeIs(2));
    EXPECT_THAT(children("GainAuto", "EnumEntry"), testing::SizeIs(2));
    EXPECT_EQ(text("Gain", "pIsLocked"), "GainAuto");
    EXPECT_EQ(text("GainAutoUpperLimit", "Max"), "48");
    // A superset match lets the category gain other features without breaking this test.
    EXPECT_THAT(children("AcquisitionControl", "pFeature"),
                testing::IsSupersetOf({"ExposureAutoReference", "ExposureAutoLowerLimit", "ExposureAutoUpperLimit",
                                       "ExposureAutoUpperLimitAuto"}));
    EXPECT_THAT(children("AnalogControl", "pFeature"),
                testing::IsSupersetOf({"GainAutoLowerLimit", "GainAutoUpperLimit"}));
}

TEST_F(SensorDocument, BlackLevelIsAFloatOverAFourByteIntegerRegister)
{
    EXPECT_STREQ(node("BlackLevel").name(), "Float");
    EXPECT_STREQ(node("BlackLevel_Register").name(), "IntReg");
    EXPECT_EQ(text("BlackLevel_Register", "Length"), "4");
    // Negative black levels such as -20 need the sign; read as unsigned they would turn into huge
    // positive numbers.
    EXPECT_EQ(text("BlackLevel_Register", "Sign"), "Signed");
}

} // namespace
