// The ToolTips and Descriptions of every document the loaded producer serves name only features that the
// document declares: every module's port, for each transport type an interface can have and in test mode.
#include "DocumentTexts.h"
#include "ProducerChain.h"

namespace ModuleFeaturesTest {
namespace {

struct TextsCase {
    const char* name;
    const char* document;
    std::vector<std::string> undeclared;
};

class NamesInTexts : public testing::TestWithParam<TextsCase> {};

std::string document_with(const std::string& nodes)
{
    return "<RegisterDescription xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">" + nodes +
           "</RegisterDescription>";
}

TEST_P(NamesInTexts, AreTheOnesTheDocumentLacks)
{
    std::vector<std::string> found;
    for (const UndeclaredName& name : undeclared_names_in_texts(document_with(GetParam().document)))
        found.push_back(name.node + " " + name.element + " " + name.name);
    EXPECT_EQ(found, GetParam().undeclared);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NamesInTexts,
    testing::Values(
        TextsCase{"QuotedUnknown",
                  "<String Name=\"ConfigFilePath\"><Description>Loaded by 'ConfigFile'.</Description></String>"
                  "<Command Name=\"LoadConfigFile\"/>",
                  {"ConfigFilePath Description ConfigFile"}},
        TextsCase{"QuotedDeclared",
                  "<String Name=\"ConfigFilePath\"><ToolTip>Loaded by \"LoadConfigFile\", see 'ConfigFilePath'."
                  "</ToolTip></String><Command Name=\"LoadConfigFile\"/>",
                  {}},
        TextsCase{"FeatureWordUnknown",
                  "<String Name=\"NewDeviceName\"><Description>Used by the NewDeviceAdd command.</Description>"
                  "</String><IntReg Name=\"NewDeviceAdd_Register\"/>",
                  {"NewDeviceName Description NewDeviceAdd"}},
        TextsCase{"DeclaredNameInOtherCase",
                  "<Float Name=\"FrameRate\"><Description>Bounded by Exposuretime.</Description></Float>"
                  "<Float Name=\"ExposureTime\"/>",
                  {"FrameRate Description Exposuretime"}},
        TextsCase{"EntriesAndPlainWords",
                  "<Enumeration Name=\"Mode\"><ToolTip>Only 'Continuous' exists, as a GenApi shows on a GigE Vision "
                  "camera's Mode.</ToolTip><EnumEntry Name=\"Continuous\"/></Enumeration>",
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Registry {
    const char* name;
    const char* tl_type; // of the one interface; null keeps the default registry
    bool test_mode;
};

class EveryServedDocument : public ProducerChain, public testing::WithParamInterface<Registry> {};

TEST_P(EveryServedDocument, NamesOnlyFeaturesItDeclares)
{
    const Registry& registry = GetParam();
    if (registry.test_mode)
        gentl.DoResetForTests();
    else if (registry.tl_type != nullptr)
        set_up_registry(registry.tl_type, 1);
    ASSERT_NO_FATAL_FAILURE(open_stream());
    PORT_HANDLE hRemote = nullptr;
    ASSERT_EQ(gentl.DevGetPort(hDevice, &hRemote), GC_ERR_SUCCESS);
    const std::pair<const char*, PORT_HANDLE> modules[] = {{"system", hTL},
                                                           {"interface", hIface},
                                                           {"device", hDevice},
                                                           {"data stream", hStream},
                                                           {"remote device", hRemote}};
    for (const auto& [module, hPort] : modules) {
        const ModulePort served = port(hPort);
        ASSERT_TRUE(served.loaded()) << module;
        for (const UndeclaredName& name : undeclared_names_in_texts(served.text()))
            ADD_FAILURE() << "the " << module << "'s " << name.node << " names '" << name.name << "' in its "
                          << name.element << ", which its document does not declare";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registries, EveryServedDocument,
    testing::Values(Registry{"Default", nullptr, false}, Registry{"TestMode", nullptr, true},
                    Registry{"Unknown", "Unknown", false}, Registry{"Mixed", "Mixed", false},
                    Registry{"Custom", "Custom", false}, Registry{"GEV", "GEV", false}, Registry{"CL", "CL", false},
                    Registry{"IIDC", "IIDC", false}, Registry{"UVC", "UVC", false}, Registry{"CXP", "CXP", false},
                    Registry{"CLHS", "CLHS", false}, Registry{"U3V", "U3V", false},
                    Registry{"Ethernet", "Ethernet", false}, Registry{"PCI", "PCI", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ModuleFeaturesTest
