// The ToolTips and Descriptions of every document the loaded producer serves name only features that the
// document declares, and every feature a category lists shows words, a ToolTip and a Description: every module's
// port, for each transport type an interface can have and in test mode.
#include "DocumentTexts.h"
#include "ProducerChain.h"

namespace ModuleFeaturesTest {
namespace {

// `document` holds only the nodes, without the root element. Each expected line has the form "node
// element name", as the test joins it.
struct TextsCase {
    const char* name;
    const char* document;
    std::vector<std::string> undeclared;
};

class NamesInTexts : public testing::TestWithParam<TextsCase> {};

std::string document_with(const std::string& nodes)
{
    // The cases stay short by leaving out the root, but a well-formed document needs exactly one,
    // so it is put round their nodes here.
    return "<RegisterDescription xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">" + nodes +
           "</RegisterDescription>";
}

TEST_P(NamesInTexts, AreTheOnesTheDocumentLacks)
{
    // UndeclaredName has no comparison, so each one is joined into a line: {"FrameRate",
    // "Description", "Exposuretime"} becomes "FrameRate Description Exposuretime". Lines also
    // print readably when the test fails. The order of the names counts.
    std::vector<std::string> found;
    for (const UndeclaredName& name : undeclared_names_in_texts(document_with(GetParam().document)))
        found.push_back(name.node + " " + name.element + " " + name.name);
    EXPECT_EQ(found, GetParam().undeclared);
}

// A name must match as a whole: ConfigFile is reported although ConfigFilePath and LoadConfigFile
// both contain it, and NewDeviceAdd although NewDeviceAdd_Register exists. Exposuretime is
// reported because it differs from a declared name only in case. The last case guards against
// false alarms: Continuous is declared by an enumeration entry, and GenApi and GigE are ordinary
// words despite their capitals. The case's name becomes part of the test's name, so it must be
// unique and without spaces.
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

// `nodes` is a std::string because most cases build it with listed(), whose result is a temporary;
// a plain pointer into it would dangle by the time the test runs.
struct ShownCase {
    const char* name;
    std::string nodes;
    std::vector<std::string> faults;
};

class ShownTexts : public testing::TestWithParam<ShownCase> {};

// The whole list is compared, so an additional fault or another order fails a case just as a
// missing fault does.
TEST_P(ShownTexts, AreTheFaultsAGuiWouldShow)
{
    EXPECT_EQ(shown_text_faults(document_with(GetParam().nodes)), GetParam().faults);
}

// A listed feature with all a GUI shows, in a category that shows it.
std::string listed(const std::string& node)
{
    // Root lists only ExposureTime, so the node passed in must have that name to be examined,
    // whatever its kind. That is why several cases give the name to an enumeration.
    return "<Category Name=\"Root\"><pFeature>ExposureTime</pFeature></Category>" + node;
}

// An empty ToolTip counts as missing, and an unlisted feature needs no texts. In display names
// "Offset X" and CoaXPress pass, while "Gig E Vision" and Line_0 do not. The two Selects cases
// differ only in the AccessMode of the register behind pValue: RO makes the text a fault, RW does
// not. Where two entries share a ToolTip, the fault falls on the later one, so Mono12Packed is
// reported and Mono12p is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTexts,
    testing::Values(
        ShownCase{"Complete",
                  listed("<Float Name=\"ExposureTime\"><ToolTip>Exposure.</ToolTip><Description>How long.</Description>"
                         "<DisplayName>Exposure Time</DisplayName></Float>"),
                  {}},
        ShownCase{"NoToolTipNoDescription",
                  listed("<Float Name=\"ExposureTime\"><ToolTip></ToolTip><DisplayName>Exposure Time</DisplayName>"
                         "</Float>"),
                  {"ExposureTime has no ToolTip", "ExposureTime has no Description"}},
        ShownCase{"UnlistedNeedsNothing", "<Float Name=\"ExposureTime\"/>", {}},
        ShownCase{"IdentifierForLackOfADisplayName",
                  listed("<Float Name=\"ExposureTime\"><ToolTip>Exposure.</ToolTip><Description>How long."
                         "</Description></Float>"),
                  {"ExposureTime shows the identifier 'ExposureTime' as its display name"}},
        ShownCase{"IdentifierWithAnAcronym",
                  "<Category Name=\"Root\"><pFeature>DigitalIO</pFeature></Category><Category Name=\"DigitalIO\">"
                  "<ToolTip>Lines.</ToolTip><Description>The lines.</Description></Category>",
                  {"DigitalIO shows the identifier 'DigitalIO' as its display name"}},
        ShownCase{"SplitAcronymAndAxis",
                  listed("<Enumeration Name=\"ExposureTime\"><ToolTip>Type.</ToolTip><Description>The type."
                         "</Description><DisplayName>Offset X</DisplayName><EnumEntry Name=\"GigEVision\">"
                         "<DisplayName>Gig E Vision</DisplayName></EnumEntry><EnumEntry Name=\"Line_0\"/>"
                         "<EnumEntry Name=\"CoaXPress\"/>"
                         "</Enumeration>"),
                  {"ExposureTime's entry GigEVision shows 'Gig E Vision' as its display name, an acronym split at "
                   "its capitals",
                   "ExposureTime's entry Line_0 shows the identifier 'Line_0' as its display name"}},
        ShownCase{"SelectsInAReadOnlyEnumeration",
                  listed("<Enumeration Name=\"ExposureTime\"><ToolTip>Type.</ToolTip><Description>The type."
                         "</Description><DisplayName>Type</DisplayName><EnumEntry Name=\"Mono\"><ToolTip>Selects "
                         "Mono.</ToolTip></EnumEntry><pValue>TypeReg</pValue></Enumeration>"
                         "<IntReg Name=\"TypeReg\"><AccessMode>RO</AccessMode></IntReg>"),
                  {"ExposureTime's entry Mono reads 'Selects Mono.', though the enumeration is read-only: nothing "
                   "selects it"}},
        ShownCase{"EntriesThatTellNothingApart",
                  listed("<Enumeration Name=\"ExposureTime\"><ToolTip>Format.</ToolTip><Description>The format."
                         "</Description><DisplayName>Format</DisplayName>"
                         "<EnumEntry Name=\"Mono12p\"><ToolTip>Mono 12-bit packed</ToolTip><DisplayName>Mono 12p"
                         "</DisplayName></EnumEntry><EnumEntry Name=\"Mono12Packed\"><ToolTip>Mono 12-bit packed"
                         "</ToolTip><DisplayName>Mono 12 Packed</DisplayName></EnumEntry><EnumEntry "
                         "Name=\"Polarized8\"><Description>Polarized8</Description></EnumEntry>"
                         "</Enumeration>"),
                  {"ExposureTime's entry Mono12Packed's ToolTip is that of Mono12p: 'Mono 12-bit packed'",
                   "ExposureTime's entry Polarized8's Description only repeats its name"}},
        ShownCase{"SelectsInAWritableEnumeration",
                  listed("<Enumeration Name=\"ExposureTime\"><ToolTip>Type.</ToolTip><Description>The type."
                         "</Description><DisplayName>Type</DisplayName><EnumEntry Name=\"Mono\"><ToolTip>Selects "
                         "Mono.</ToolTip></EnumEntry><pValue>TypeReg</pValue></Enumeration>"
                         "<IntReg Name=\"TypeReg\"><AccessMode>RW</AccessMode></IntReg>"),
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One set-up of the producer, used as the test parameter. test_mode takes precedence: when it is
// set, tl_type is not looked at.
struct Registry {
    const char* name;
    const char* tl_type; // of the one interface; null keeps the default registry
    bool test_mode;
};

// The text is a copy, because the ModulePort it comes from lives for only one turn of the loop in
// read_documents.
struct ServedDocument {
    const char* module;
    std::string text;
};

// ProducerChain is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class EveryServedDocument : public ProducerChain, public testing::WithParamInterface<Registry> {
protected:
    // Every module's document of the registry, the chain opened down to the stream.
    void read_documents(std::vector<ServedDocument>& documents)
    {
        const Registry& registry = GetParam();
        // The registry is chosen before open_stream, which initialises the library and opens the
        // chain. With neither branch taken, the producer keeps its default registry. One device is
        // enough, since the chain opens the one at index 0.
        if (registry.test_mode)
            gentl.DoResetForTests();
        else if (registry.tl_type != nullptr)
            set_up_registry(registry.tl_type, 1);
        ASSERT_NO_FATAL_FAILURE(open_stream());
        PORT_HANDLE hRemote = nullptr;
        // The device has two ports: hDevice itself serves the document of the producer's device
        // module, while this handle serves that of the remote device.
        ASSERT_EQ(gentl.DevGetPort(hDevice, &hRemote), GC_ERR_SUCCESS);
        // Built only after the chain is open, because the pairs copy the handles, which are null
        // before that.
        const std::pair<const char*, PORT_HANDLE> modules[] = {{"system", hTL},
                                                               {"interface", hIface},
                                                               {"device", hDevice},
                                                               {"data stream", hStream},
                                                               {"remote device", hRemote}};
        for (const auto& [module, hPort] : modules) {
            const ModulePort served = port(hPort);
            // An unloaded port has no usable text to examine, and finding no faults in it would
            // look like success. The module's name tells which of the five failed.
            ASSERT_TRUE(served.loaded()) << module;
            documents.push_back({module, served.text()});
        }
    }
};

TEST_P(EveryServedDocument, NamesOnlyFeaturesItDeclares)
{
    // Filled through a reference, because the ASSERT macros inside read_documents require a
    // function that returns void.
    std::vector<ServedDocument> documents;
    ASSERT_NO_FATAL_FAILURE(read_documents(documents));
    // Reported one by one without stopping, so a single run lists the undeclared names of all the
    // modules.
    for (const auto& [module, text] : documents)
        for (const UndeclaredName& name : undeclared_names_in_texts(text))
            ADD_FAILURE() << "the " << module << "'s " << name.node << " names '" << name.name << "' in its "
                          << name.element << ", which its document does not declare";
}

// The documents a user's GUI shows: every registry but test mode, whose test features exercise a consumer.
class EveryUserDocument : public EveryServedDocument {};

// The fixture adds nothing to its base, but a suite is instantiated by its fixture's name, so a
// class of its own lets this test run over other registries. The base's test is not repeated for
// it.
TEST_P(EveryUserDocument, ShowsEveryListedFeatureInWordsWithItsTexts)
{
    std::vector<ServedDocument> documents;
    ASSERT_NO_FATAL_FAILURE(read_documents(documents));
    for (const auto& [module, text] : documents)
        for (const std::string& fault : shown_text_faults(text))
            ADD_FAILURE() << "the " << module << "'s " << fault;
}

// The default registry and one interface of each kind.
const Registry user_registries[] = {
    {"Default", nullptr, false}, {"Unknown", "Unknown", false}, {"Mixed", "Mixed", false},
    {"Custom", "Custom", false}, {"GEV", "GEV", false},         {"CL", "CL", false},
    {"IIDC", "IIDC", false},     {"UVC", "UVC", false},         {"CXP", "CXP", false},
    {"CLHS", "CLHS", false},     {"U3V", "U3V", false},         {"Ethernet", "Ethernet", false},
    {"PCI", "PCI", false}};

// Those and test mode.
std::vector<Registry> every_registry()
{
    // Test mode has no transport type of its own, so tl_type is null. The rest is copied from
    // user_registries, so a registry added there reaches both suites.
    std::vector<Registry> registries{{"TestMode", nullptr, true}};
    registries.insert(registries.end(), std::begin(user_registries), std::end(user_registries));
    return registries;
}

// Runs over 14 registries, the 13 of user_registries and test mode. The registry's name ends the
// test's name, so two registries must not share one, and it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Registries, EveryServedDocument, testing::ValuesIn(every_registry()),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the array directly and so leaves out TestMode, whose features are not held to the display
// rules.
INSTANTIATE_TEST_SUITE_P(Registries, EveryUserDocument, testing::ValuesIn(user_registries),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ModuleFeaturesTest
