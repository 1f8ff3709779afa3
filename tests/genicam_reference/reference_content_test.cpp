// What the modules copy from the reference documents: each feature with its kind, categories, selectors,
// units and entry values, and the names the modules create themselves, which the documents must lack.
#include <genicam_gen/reference_document.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace genicam_gen {
namespace {

using enum reference_module;

// Parses a module's document on first use and keeps it in a static map for the rest of the
// process, so the tests share one parse per module. The returned reference stays valid while other
// modules are loaded, because a std::map does not move its elements on insertion. operator[]
// creates an empty pointer for a new module, and that null is what triggers the load.
const reference_document& document_of(reference_module module) {
    static std::map<reference_module, std::unique_ptr<reference_document>> loaded;
    auto& document = loaded[module];
    if (!document) document = load_reference_document(reference_xml_document(module));
    return *document;
}

// Reduces a typed lookup to yes or no. An element of the right kind and name that the reader
// refuses also counts as not defined, since the lookup then gives an empty optional.
template <reference_node_kind Kind>
bool defines(const reference_document& document, std::string_view name) {
    return find_reference_node<Kind>(document, name).has_value();
}

// Maps the kind as written in the tables to the matching instance of defines, because a template
// argument cannot be picked from text at run time. A kind used in defined_nodes needs an entry
// here: at() throws for an unknown key, which fails the test.
const std::map<std::string_view, bool (*)(const reference_document&, std::string_view)> lookup_by_kind{
    {"Boolean", &defines<Boolean>}, {"Category", &defines<Category>}, {"Command", &defines<Command>},
    {"Enumeration", &defines<Enumeration>}, {"Float", &defines<Float>}, {"Integer", &defines<Integer>},
    {"Port", &defines<Port>}, {"Register", &defines<Register>}, {"String", &defines<String>},
};

// One row holds the names of a single kind in a single module. The views point at string literals,
// so they outlive the tests.
struct defined_node {
    reference_module module;
    std::string_view kind;
    std::vector<std::string_view> names;
};

// The full inventory of named elements, apart from enumeration entries, in the five documents. It
// is checked in both directions: a name listed here but absent from its document fails the first
// test below, and an element added to a document without a row here fails the second. The same
// name may stand under several modules, as PayloadSize does for camera and data_stream, because
// each module has its own document.
const defined_node defined_nodes[] = {
    {camera, "Port", {"Device"}},
    {camera, "Command",
     {"AcquisitionStart", "AcquisitionStop", "TriggerSoftware", "DeviceReset", "UserSetLoad", "UserSetSave",
      "TestEventGenerate"}},
    {camera, "Enumeration",
     {"AcquisitionMode", "PixelFormat", "TriggerMode", "TriggerActivation", "TriggerSource",
      "DeviceLinkThroughputLimitMode", "ExposureAuto", "GainAuto", "ChunkSelector", "UserSetSelector",
      "UserSetDefault", "LineSelector", "LineMode", "LineSource", "LineFormat", "UserOutputSelector"}},
    {camera, "Integer",
     {"TLParamsLocked", "Width", "Height", "BinningHorizontal", "BinningVertical", "DecimationHorizontal",
      "DecimationVertical", "PayloadSize", "DeviceLinkThroughputLimit", "OffsetX", "OffsetY", "ChunkTimestamp",
      "ChunkFrameID", "EventTest", "EventTestTimestamp"}},
    {camera, "Float", {"AcquisitionFrameRate", "TriggerDelay", "ExposureTime", "Gain", "Gamma", "BlackLevel"}},
    {camera, "Boolean",
     {"ReverseX", "ReverseY", "ChunkModeActive", "ChunkEnable", "LineInverter", "LineStatus", "UserOutputValue"}},
    {camera, "String", {"DeviceUserID"}},
    {camera, "Register", {"ChunkImage"}},
    {camera, "Category",
     {"Root", "AcquisitionControl", "ImageFormatControl", "AnalogControl", "DigitalIOControl", "DeviceControl",
      "TransportLayerControl", "ChunkDataControl", "UserSetControl", "EventControl", "EventTestData",
      "TestControl"}},

    {system, "Port", {"TLPort"}},
    {system, "String",
     {"TLID", "TLVendorName", "TLModelName", "TLVersion", "TLFileName", "TLDisplayName", "TLPath", "InterfaceID",
      "InterfaceDisplayName"}},
    {system, "Enumeration", {"TLType"}},
    {system, "Integer",
     {"GenTLVersionMajor", "GenTLVersionMinor", "GenTLSFNCVersionMajor", "GenTLSFNCVersionMinor",
      "InterfaceSelector", "EventInterfaceListChanged", "GevInterfaceMACAddress", "GevInterfaceDefaultIPAddress",
      "GevInterfaceDefaultSubnetMask", "GevInterfaceDefaultGateway"}},
    {system, "Command", {"InterfaceUpdateList"}},
    {system, "Category", {"Root", "SystemInformation", "InterfaceEnumeration", "EventControl"}},

    {interface_module, "Port", {"InterfacePort"}},
    {interface_module, "String",
     {"InterfaceID", "InterfaceDisplayName", "DeviceID", "DeviceVendorName", "DeviceModelName",
      "DeviceSerialNumber", "DeviceUserID"}},
    {interface_module, "Enumeration", {"InterfaceType", "DeviceAccessStatus"}},
    {interface_module, "Integer",
     {"InterfaceTLVersionMajor", "InterfaceTLVersionMinor", "DeviceSelector", "DeviceTLVersionMajor",
      "DeviceTLVersionMinor", "EventDeviceListChanged", "GevInterfaceMACAddress", "GevInterfaceSubnetSelector",
      "GevInterfaceSubnetIPAddress", "GevInterfaceSubnetMask", "GevInterfaceGatewaySelector",
      "GevInterfaceGateway", "GevDeviceIPAddress", "GevDeviceSubnetMask", "GevDeviceGateway",
      "GevDeviceMACAddress"}},
    {interface_module, "Command", {"DeviceUpdateList"}},
    {interface_module, "Category", {"Root", "InterfaceInformation", "DeviceEnumeration", "EventControl"}},

    {device, "Port", {"DevicePort"}},
    {device, "String",
     {"DeviceID", "DeviceSerialNumber", "DeviceVendorName", "DeviceModelName", "DeviceVersion",
      "DeviceDisplayName", "DeviceFamilyName", "DeviceManufacturerInfo", "StreamID"}},
    {device, "Enumeration", {"DeviceType", "DeviceAccessStatus", "DeviceEndianessMechanism", "DeviceChunkDataFormat"}},
    {device, "Integer",
     {"DeviceTimestampFrequency", "StreamSelector", "GevDeviceMACAddress", "GevDeviceIPAddress",
      "GevDeviceSubnetMask", "GevDeviceGateway"}},
    {device, "Category", {"Root", "DeviceInformation", "StreamEnumeration", "GigEVision"}},

    {data_stream, "Port", {"StreamPort"}},
    {data_stream, "String", {"StreamID"}},
    {data_stream, "Enumeration", {"StreamType", "StreamBufferHandlingMode"}},
    {data_stream, "Integer",
     {"StreamAnnouncedBufferCount", "StreamAnnounceBufferMinimum", "StreamInputBufferCount",
      "StreamOutputBufferCount", "StreamStartedFrameCount", "PayloadSize", "StreamBufferAlignment",
      "StreamDeliveredFrameCount", "StreamLostFrameCount"}},
    {data_stream, "Boolean", {"StreamIsGrabbing"}},
    {data_stream, "Category", {"Root", "StreamInformation", "BufferHandlingControl"}},
};

// Looks up each name with the function for its kind, then climbs from category to parent category.
// For EventTest the climb goes through EventTestData and EventControl to Root, which takes three
// lookups. Ports are left out because they are not placed in a category, and Root because it is
// where the climb ends.
TEST(ReferenceContent, EveryDeclaredFeatureIsDefinedWithItsKindAndPlacedBelowRoot) {
    for (const auto& row : defined_nodes) {
        const auto& document = document_of(row.module);
        for (const auto name : row.names) {
            SCOPED_TRACE(std::string(row.kind) + " " + std::string(name));
            EXPECT_TRUE(lookup_by_kind.at(row.kind)(document, name));
            if (row.kind == "Port" || name == "Root") continue;
            // The chain of parent categories ends at Root.
            std::string_view current = name;
            // Bounds the climb to seven lookups, so categories that list each other end in a
            // failed comparison instead of an endless loop.
            int steps = 0;
            // A name that no category lists yields an empty view, which stops the loop and fails
            // the comparison below. The counter comes last in the condition, so it advances just
            // when another lookup follows.
            while (current != "Root" && !current.empty() && ++steps < 8) {
                current = find_reference_parent_category(document, current);
            }
            EXPECT_EQ(current, "Root");
        }
    }
}

// Every element of a document is one of the rows above, so nothing a module creates itself is defined.
TEST(ReferenceContent, DocumentsDefineNothingBeyondTheDeclaredFeatures) {
    for (const auto module : {camera, system, interface_module, device, data_stream}) {
        // Multisets keep duplicates: if a document defined Gain twice, actual would hold two of
        // them against one expected, which plain sets would hide.
        std::multiset<std::string> expected;
        for (const auto& row : defined_nodes) {
            // Rows of the same module add up, so its names may be spread over any number of rows
            // in any order.
            if (row.module == module) expected.insert(row.names.begin(), row.names.end());
        }
        std::multiset<std::string> actual;
        // The XPath query takes elements of whatever kind that carry a Name, at any depth.
        // Enumeration entries have names too but are not features, so they are filtered out;
        // entry_values covers them. Comparing local-name() keeps the filter independent of a
        // namespace prefix.
        for (const auto found : document_of(module).root.select_nodes("//*[@Name and local-name()!='EnumEntry']")) {
            actual.insert(found.node().attribute("Name").value());
        }
        EXPECT_EQ(actual, expected) << "module " << static_cast<int>(module);
    }
}

// Pairs a list of modules with a list of names, and each name must be absent from each of those
// modules' documents.
struct missing_name {
    std::vector<reference_module> modules;
    std::vector<std::string_view> names;
};

// The first row holds for all five documents. The later rows are limited to one module because a
// name may be legitimate elsewhere: DeviceVersion must be missing from interface_module, yet
// defined_nodes requires it in device.
const missing_name missing_names[] = {
    {{camera, system, interface_module, device, data_stream},
     {"ResultingFrameRate", "TriggerDebouncer", "ExposureAutoLowerLimit", "ExposureAutoUpperLimit",
      "ExposureAutoUpperLimitAuto", "ExposureAutoReference", "GainAutoLowerLimit", "GainAutoUpperLimit",
      "VignetteEnable", "VignetteParamAmount", "VignetteParamPower", "VignetteParamInnerOffset",
      "VignetteParamOuterOffset", "GeneratorSourcePath", "GeneratorSourceUpdateDimensions", "GenerateNewData",
      "GeneratorShowDeviceOverlay", "GeneratorTransformEnable", "StrobeEnable", "StrobePolarity",
      "StrobeOperation", "LineName", "LineStatusInvalidate", "GeneratorConfig", "Vignette", "DigitalIO",
      "TestCategory", "AsyncCommand", "IntegerPrimes", "FloatPrimes", "BoolA", "EnumAlphabet",
      "EventTestPort", "EventTestRegister", "EventTestTimestampRegister", "EventInterfaceListChangedPort",
      "EventInterfaceListChangedRegister", "EventDeviceListChangedPort", "EventDeviceListChangedRegister",
      "PortChunkImage", "PortChunkTimeStamp", "PortChunkFrameID", "ChunkImageSize", "ChunkTimestampRegister",
      "ChunkFrameIDRegister"}},
    {{interface_module},
     {"DeviceVersion", "DeviceInstanceRemove", "VirtualInterfaceConfig", "VirtualInterfaceNewDeviceName",
      "VirtualInterfaceNewDeviceSerial", "VirtualInterfaceNewDeviceAdd", "VirtualInterfaceRemoveAllDevices",
      "VirtualInterfaceConfigFilePath", "VirtualInterfaceLoadConfigFile", "VirtualInterfaceStoreConfigFile"}},
    {{data_stream}, {"StreamPacketLossFrameCount"}},
};

TEST(ReferenceContent, NamesTheModulesCreateThemselvesAreMissing) {
    for (const auto& row : missing_names) {
        for (const auto module : row.modules) {
            for (const auto name : row.names) {
                // Searches by name alone, so the name must be absent under whatever kind; a lookup
                // by kind would miss an element that has the same name but another type. The
                // search does not compare enumeration entries, so an entry of that name would not
                // count.
                EXPECT_FALSE(find_element_by_name(document_of(module).tree, name))
                    << name << " in module " << static_cast<int>(module);
            }
        }
    }
}

// Expected numeric values for some entries of one enumeration. The list need not be complete, as
// the test looks up just the entries named here.
struct entry_value {
    reference_module module;
    std::string_view enumeration;
    std::vector<std::pair<std::string_view, std::int64_t>> entries;
};

// Equal entry names do not imply equal values across enumerations. On is 1 in TriggerMode but 0 in
// DeviceLinkThroughputLimitMode, and Custom is 6 in TLType, where Mixed takes 5, but 5 in
// InterfaceType and DeviceType. Copying a row to a similar enumeration therefore needs each number
// checked.
const entry_value entry_values[] = {
    {camera, "AcquisitionMode", {{"Continuous", 2}}},
    {camera, "TriggerMode", {{"Off", 0}, {"On", 1}}},
    {camera, "TriggerActivation", {{"RisingEdge", 0}}},
    {camera, "TriggerSource", {{"Software", 0}}},
    {camera, "DeviceLinkThroughputLimitMode", {{"On", 0}, {"Off", 1}}},
    {camera, "ExposureAuto", {{"Off", 0}, {"Continuous", 2}}},
    {camera, "GainAuto", {{"Off", 0}, {"Continuous", 2}}},
    {camera, "ChunkSelector", {{"Timestamp", 14}, {"FrameID", 25}}},
    {camera, "UserSetSelector", {{"Default", 0}, {"UserSet0", 1}, {"UserSet1", 2}}},
    {camera, "UserSetDefault", {{"Default", 0}, {"UserSet0", 1}, {"UserSet1", 2}}},
    {camera, "LineSelector", {{"Line0", 0}, {"Line1", 1}}},
    {camera, "LineMode", {{"Input", 0}}},
    {camera, "LineSource", {{"Off", 0}}},
    {camera, "LineFormat", {{"NoConnect", 0}}},
    {camera, "UserOutputSelector", {{"UserOutput0", 0}}},
    {camera, "PixelFormat", {{"Mono8", 0x01080001}, {"Mono8s", 0x01080002}}},
    {system, "TLType",
     {{"GigEVision", 0}, {"CameraLink", 1}, {"CameraLinkHS", 2}, {"CoaXPress", 3}, {"USB3Vision", 4}, {"Mixed", 5},
      {"Custom", 6}}},
    {interface_module, "InterfaceType",
     {{"GigEVision", 0}, {"CameraLink", 1}, {"CameraLinkHS", 2}, {"CoaXPress", 3}, {"USB3Vision", 4}, {"Custom", 5}}},
    {interface_module, "DeviceAccessStatus",
     {{"Unknown", 0}, {"ReadWrite", 1}, {"ReadOnly", 2}, {"NoAccess", 3}, {"Busy", 4}, {"OpenReadWrite", 5},
      {"OpenReadOnly", 6}}},
    {device, "DeviceType",
     {{"GigEVision", 0}, {"CameraLink", 1}, {"CameraLinkHS", 2}, {"CoaXPress", 3}, {"USB3Vision", 4}, {"Custom", 5}}},
    {device, "DeviceAccessStatus",
     {{"Unknown", 0}, {"ReadWrite", 1}, {"ReadOnly", 2}, {"NoAccess", 3}, {"Busy", 4}, {"OpenReadWrite", 5},
      {"OpenReadOnly", 6}}},
    {device, "DeviceEndianessMechanism", {{"Standard", 1}}},
    {device, "DeviceChunkDataFormat", {{"GigEVision", 1}}},
    {data_stream, "StreamBufferHandlingMode", {{"OldestFirst", 0}}},
};

TEST(ReferenceContent, EnumerationEntriesCarryTheStandardValues) {
    for (const auto& row : entry_values) {
        const auto enumeration = find_reference_node<Enumeration>(document_of(row.module), row.enumeration);
        // An ASSERT leaves the whole test, so after a missing enumeration the remaining rows are
        // not checked in that run.
        ASSERT_TRUE(enumeration.has_value()) << row.enumeration;
        for (const auto& [name, value] : row.entries) {
            // Entries are matched by name and not by position, so their order in the document is
            // free and further entries do no harm.
            const auto entry = std::find_if(enumeration->entries.begin(), enumeration->entries.end(),
                                            [&](const EnumEntry& e) { return e.Name == name; });
            // Has to stop the test here, because the next line dereferences the iterator and the
            // end iterator refers to no entry.
            ASSERT_NE(entry, enumeration->entries.end()) << row.enumeration << "::" << name;
            EXPECT_EQ(entry->Value, value) << row.enumeration << "::" << name;
        }
    }
}

// Compares whole pSelected vectors, so the features have to match in number and in order. A
// feature added to one of these selectors, or moved within it, needs the same change here.
// DeviceSelector at the end is checked more loosely.
TEST(ReferenceContent, SelectorsListTheFeaturesTheySelect) {
    using names = std::vector<link_elem>;
    EXPECT_EQ(find_reference_node<Enumeration>(document_of(camera), "ChunkSelector")->pSelected,
              names{"ChunkEnable"});
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // the commas in the list would otherwise split it into further macro arguments.
    EXPECT_EQ(find_reference_node<Integer>(document_of(system), "InterfaceSelector")->pSelected,
              (names{"InterfaceID", "InterfaceDisplayName", "GevInterfaceMACAddress", "GevInterfaceDefaultIPAddress",
                     "GevInterfaceDefaultSubnetMask", "GevInterfaceDefaultGateway"}));
    EXPECT_EQ(find_reference_node<Integer>(document_of(interface_module), "GevInterfaceSubnetSelector")->pSelected,
              (names{"GevInterfaceSubnetIPAddress", "GevInterfaceSubnetMask"}));
    EXPECT_EQ(find_reference_node<Integer>(document_of(interface_module), "GevInterfaceGatewaySelector")->pSelected,
              names{"GevInterfaceGateway"});
    EXPECT_EQ(find_reference_node<Integer>(document_of(device), "StreamSelector")->pSelected, names{"StreamID"});

    const auto device_selector = find_reference_node<Integer>(document_of(interface_module), "DeviceSelector");
    // Asks for membership only, so the order of these features and any others the selector lists
    // are left open.
    for (const auto* selected : {"DeviceID", "DeviceVendorName", "DeviceModelName", "DeviceSerialNumber",
                                 "DeviceUserID", "DeviceAccessStatus", "DeviceTLVersionMajor", "DeviceTLVersionMinor"}) {
        EXPECT_NE(std::find(device_selector->pSelected.begin(), device_selector->pSelected.end(), selected),
                  device_selector->pSelected.end())
            << selected;
    }
}

// Pins single properties of features: command values, access modes, units and direct parent
// categories. Where the climb to Root accepts any route, the parent checks here fix the exact
// category.
TEST(ReferenceContent, FeatureDetailsTheModulesRelyOn) {
    const auto& cam = document_of(camera);
    for (const auto* name : {"AcquisitionStart", "AcquisitionStop", "TestEventGenerate", "DeviceReset"}) {
        const auto command = find_reference_node<Command>(cam, name);
        // is_value() is tested first, so value is compared just when the element holds a value of
        // its own. A command that obtains it in another way fails even if the result would be 0.
        EXPECT_TRUE(command->CommandValue.is_value() && command->CommandValue.value == 0) << name;
    }
    EXPECT_EQ(find_reference_node<Command>(cam, "DeviceReset")->ImposedAccessMode, access_mode::WO);
    EXPECT_EQ(find_reference_node<Integer>(cam, "Width")->ImposedAccessMode, access_mode::RW);
    EXPECT_EQ(find_reference_node<Integer>(cam, "Height")->ImposedAccessMode, access_mode::RW);
    EXPECT_EQ(find_reference_node<Boolean>(cam, "LineStatus")->ImposedAccessMode, access_mode::RO);
    EXPECT_EQ(find_reference_node<Integer>(cam, "EventTest")->ImposedAccessMode, access_mode::RO);
    EXPECT_EQ(find_reference_node<Integer>(cam, "EventTestTimestamp")->ImposedAccessMode, access_mode::RO);
    EXPECT_EQ(find_reference_node<Float>(cam, "ExposureTime")->Unit, "us");
    // Gain is expected to carry no unit, in contrast to ExposureTime above, which must give "us".
    EXPECT_EQ(find_reference_node<Float>(cam, "Gain")->Unit, "");
    EXPECT_EQ(find_reference_node<Integer>(cam, "DeviceLinkThroughputLimit")->Unit, "Bps");

    EXPECT_EQ(find_reference_parent_category(cam, "Width"), "ImageFormatControl");
    EXPECT_EQ(find_reference_parent_category(cam, "ImageFormatControl"), "Root");
    // Root has no parent, which shows as a view with a null data pointer. Checking for an empty
    // view would not be enough, since a parent category without a Name also gives an empty one.
    EXPECT_EQ(find_reference_parent_category(cam, "Root").data(), nullptr);
    // This and the next check fix two links of one chain: EventTest lies in EventTestData, which
    // lies in EventControl.
    EXPECT_EQ(find_reference_parent_category(cam, "EventTest"), "EventTestData");
    EXPECT_EQ(find_reference_parent_category(cam, "EventTestData"), "EventControl");
    EXPECT_EQ(find_reference_parent_category(cam, "TestEventGenerate"), "TestControl");
    EXPECT_EQ(find_reference_parent_category(document_of(interface_module), "DeviceSelector"), "DeviceEnumeration");
    EXPECT_EQ(find_reference_parent_category(document_of(data_stream), "StreamLostFrameCount"),
              "BufferHandlingControl");
}

}  // namespace
}  // namespace genicam_gen
