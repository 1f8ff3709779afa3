/*
 * Exercises the exported port functions in-process against a fixture module, from argument checks
 * through URL queries to single and stacked register access. The fixture's build counter shows
 * which calls leave the document unbuilt, and its other fields show whether writes got through.
 * The same document is then read back as a consumer would and checked against schema and Aravis.
 * The GenApiCheck tests turn to those checking helpers themselves, feeding them input that must be
 * refused or reported.
 */
#include "PortDocumentCheck.h"
#include <gentl_consumer/aravis_port_device.h>
#include "PortTestSupport.h"

#include <array>
#include <variant>

namespace GenTL::Testing {
namespace {

constexpr uint64_t xml_address = 0xF0000000;

// The address of a plain int stands in for a handle and the library is never initialised here.
// Null pointers still give GC_ERR_INVALID_PARAMETER, and only calls with complete pointers get as
// far as GC_ERR_NOT_INITIALIZED.
TEST(PortExportsBeforeInit, PointerChecksComeBeforeTheInitialisationCheck)
{
    int any = 0;
    EXPECT_EQ(GCGetNumPortURLs(&any, nullptr), GC_ERR_INVALID_PARAMETER);
    size_t size = 4;
    EXPECT_EQ(GCReadPort(&any, 0, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GCWritePort(&any, 0, &any, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GCReadPortStacked(&any, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    uint32_t count = 0;
    EXPECT_EQ(GCGetNumPortURLs(&any, &count), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(GCReadPort(&any, 0, &any, &size), GC_ERR_NOT_INITIALIZED);
}

TEST_F(PortExportTest, ArgumentAndHandleFailuresNameTheirCause)
{
    struct Case {
        const char* label;
        std::function<GC_ERROR()> call;
        GC_ERROR code;
        const char* message;
    };
    uint32_t count = 0;
    size_t size = 4;
    uint32_t value = 0;
    int not_a_port = 0;
    // Each row pins the code and the exact message. Where several arguments are bad, the row also
    // fixes the order of checks: with both read pointers null the message names piSize, so the
    // size is tested before the buffer.
    const std::vector<Case> cases = {
        {"null count", [&] { return GCGetNumPortURLs(hPort, nullptr); }, GC_ERR_INVALID_PARAMETER, "piNumURLs == nullptr"},
        {"read both null", [&] { return GCReadPort(hPort, 0, nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER, "piSize == nullptr"},
        {"read null buffer", [&] { return GCReadPort(hPort, 0, nullptr, &size); }, GC_ERR_INVALID_PARAMETER, "pBuffer == nullptr"},
        {"write null size", [&] { return GCWritePort(hPort, 0, &value, nullptr); }, GC_ERR_INVALID_PARAMETER, "piSize == nullptr"},
        {"stacked null count", [&] { return GCWritePortStacked(hPort, nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER, "piNumEntries == nullptr"},
        {"null handle", [&] { return GCGetNumPortURLs(nullptr, &count); }, GC_ERR_INVALID_HANDLE, "hPort == nullptr"},
        {"unknown handle", [&] { return GCReadPort(&not_a_port, 0, &value, &size); }, GC_ERR_INVALID_HANDLE, "Unknown hPort"},
        {"unknown handle info", [&] { return GCGetPortURL(&not_a_port, nullptr, &size); }, GC_ERR_INVALID_HANDLE, "Unknown hPort"},
        {"null piType", [&] { return GCGetPortInfo(hPort, PORT_INFO_ID, nullptr, nullptr, &size); }, GC_ERR_INVALID_PARAMETER, "piType == nullptr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.call(), c.code);
        // Read straight after the call under test, because a further failing call could replace
        // the stored error.
        EXPECT_EQ(last_error_text(), c.message);
    }
    EXPECT_EQ(module->builds, 0) << "no failed call builds the document";
}

TEST_F(PortExportTest, PortInfoAnswersWithoutBuilding)
{
    using Answer = std::variant<std::string, bool>;
    // A string literal selects the std::string alternative, since the variant's converting
    // constructor accepts bool only from an actual bool. The alternative held then decides below
    // which data type and size to expect.
    const std::vector<std::pair<PORT_INFO_CMD, Answer>> cases = {
        {PORT_INFO_ID, "FixturePortId"},   {PORT_INFO_VENDOR, "Fixture Vendor"}, {PORT_INFO_MODEL, "Fixture Model"},
        {PORT_INFO_TLTYPE, "Custom"},      {PORT_INFO_MODULE, "TLSystem"},      {PORT_INFO_LITTLE_ENDIAN, true},
        {PORT_INFO_BIG_ENDIAN, false},     {PORT_INFO_ACCESS_READ, true},       {PORT_INFO_ACCESS_WRITE, true},
        {PORT_INFO_ACCESS_NA, false},      {PORT_INFO_ACCESS_NI, false},        {PORT_INFO_VERSION, "1.2.3"},
        {PORT_INFO_PORTNAME, "TLPort"},
    };
    for (const auto& [command, expected] : cases) {
        SCOPED_TRACE(command);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        std::array<char, 64> buffer{};
        // The size goes in as the buffer's capacity and comes back as the bytes used, so it is set
        // afresh for every command.
        size_t size = buffer.size();
        ASSERT_EQ(GCGetPortInfo(hPort, command, &type, buffer.data(), &size), GC_ERR_SUCCESS);
        if (const auto* text = std::get_if<std::string>(&expected)) {
            EXPECT_EQ(type, INFO_DATATYPE_STRING);
            EXPECT_EQ(std::string(buffer.data()), *text);
            // Strings are counted with their terminator: "TLPort" has 6 characters and reports 7.
            EXPECT_EQ(size, text->size() + 1);
        } else {
            EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
            EXPECT_EQ(buffer[0], std::get<bool>(expected) ? 1 : 0);
            EXPECT_EQ(size, 1u);
        }
    }
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    EXPECT_EQ(GCGetPortInfo(hPort, PORT_INFO_CUSTOM_ID, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(module->builds, 0);
}

TEST(ModuleTypeNames, EveryKindAndTheFallback)
{
    using Producer::ModuleType;
    // Values 0 to 5 are the named kinds. 6 and 255 lie past them and must fall back to "TLSystem".
    const std::vector<std::pair<int, std::string_view>> cases = {
        {0, "TLSystem"}, {1, "TLInterface"}, {2, "TLDevice"}, {3, "TLDataStream"},
        {4, "TLBuffer"}, {5, "Device"},      {6, "TLSystem"}, {255, "TLSystem"},
    };
    for (const auto& [value, name] : cases)
        EXPECT_EQ(Producer::module_type_name(static_cast<ModuleType>(value)), name) << value;
}

TEST_F(PortExportTest, OneLocalUrlWhoseListTextEndsInThreeNuls)
{
    uint32_t count = 0;
    ASSERT_EQ(GCGetNumPortURLs(hPort, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 1u);

    const std::string first = url();
    size_t size = 0;
    // A null buffer turns the call into a size query.
    ASSERT_EQ(GCGetPortURL(hPort, nullptr, &size), GC_ERR_SUCCESS);
    // The URL brings its own NUL and two more close the list, which makes 3 for a single entry.
    // With two entries the same rule gives 4.
    EXPECT_EQ(size, first.size() + 3);
    // Filled with 'x' so that the NULs compared below must have been written by the call.
    std::string exact(size, 'x');
    ASSERT_EQ(GCGetPortURL(hPort, exact.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(exact, first + std::string(3, '\0'));
    // One byte too few must be refused, and the needed size is written back so that the caller can
    // allocate and try again.
    size_t short_size = size - 1;
    EXPECT_EQ(GCGetPortURL(hPort, exact.data(), &short_size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(short_size, size);
    // Asking again gives identical text, and the build count of 1 shows that all the queries above
    // shared one document.
    EXPECT_EQ(url(), first);
    EXPECT_EQ(module->builds, 1);
}

TEST_F(PortExportTest, UrlInfoAnswersTheLocalEntry)
{
    struct Case {
        URL_INFO_CMD command;
        GC_ERROR code;
        int32_t value;
    };
    // The schema version 1.1 and file version 1.0.0 are answered as numbers. The remaining
    // commands in the table are expected to be refused as not implemented.
    const std::vector<Case> cases = {
        {URL_INFO_SCHEMA_VER_MAJOR, GC_ERR_SUCCESS, 1}, {URL_INFO_SCHEMA_VER_MINOR, GC_ERR_SUCCESS, 1},
        {URL_INFO_FILE_VER_MAJOR, GC_ERR_SUCCESS, 1},   {URL_INFO_FILE_VER_MINOR, GC_ERR_SUCCESS, 0},
        {URL_INFO_FILE_VER_SUBMINOR, GC_ERR_SUCCESS, 0}, {URL_INFO_FILE_SHA1_HASH, GC_ERR_NOT_IMPLEMENTED, 0},
        {URL_INFO_FILE_REGISTER_ADDRESS, GC_ERR_NOT_IMPLEMENTED, 0}, {URL_INFO_FILE_SIZE, GC_ERR_NOT_IMPLEMENTED, 0},
        {URL_INFO_SCHEME, GC_ERR_NOT_IMPLEMENTED, 0},   {URL_INFO_FILENAME, GC_ERR_NOT_IMPLEMENTED, 0},
        {URL_INFO_CUSTOM_ID, GC_ERR_NOT_IMPLEMENTED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // Starts at -1, a value no row expects, so an answer that was never written cannot pass as
        // a version of 0 or 1.
        int32_t value = -1;
        size_t size = sizeof value;
        ASSERT_EQ(GCGetPortURLInfo(hPort, 0, c.command, &type, &value, &size), c.code);
        if (c.code == GC_ERR_SUCCESS) {
            EXPECT_EQ(type, INFO_DATATYPE_INT32);
            EXPECT_EQ(value, c.value);
        }
    }
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::array<char, 256> text{};
    size_t size = text.size();
    ASSERT_EQ(GCGetPortURLInfo(hPort, 0, URL_INFO_URL, &type, text.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(text.data()), url());
    // The list has one entry, so index 1 is the first one out of range.
    EXPECT_EQ(GCGetPortURLInfo(hPort, 1, URL_INFO_URL, &type, text.data(), &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(last_error_text(), "Invalid index");
}

TEST_F(PortExportTest, DocumentAtTheUrlAddressMatchesTheUrlAndPassesSchemaAndAravis)
{
    // The checker takes the port functions as pointers, which lets the same check run on these
    // linked exports and on those of a loaded producer.
    const PortDocumentReport report =
        check_port_document({&GCGetNumPortURLs, &GCGetPortURL, &GCReadPort, &GCWritePort}, hPort);
    for (const std::string& failure : report.failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(report.parsed.port_name, "TLPort");
    EXPECT_EQ(report.parsed.address, xml_address);
    // The length stated in the URL must equal the bytes of the document, with no padding or
    // terminator counted in.
    EXPECT_EQ(report.parsed.length, report.document.size());
    EXPECT_EQ(report.document.find('\0'), std::string::npos);
    // TLVendorName, GenTLVersionMajor/Minor, TLType, FixtureFlag/Gain/Address/Mac/Mode/Counter and
    // the readable registers behind them.
    EXPECT_GE(report.features_read, 10);
    RecordProperty("features_read", report.features_read);

    // Asks for one byte more than the document holds. The read must still succeed and deliver a
    // NUL there, and the 'x' fill would show if that byte were left untouched.
    std::string tail(report.document.size() + 1, 'x');
    size_t size = tail.size();
    ASSERT_EQ(GCReadPort(hPort, xml_address, tail.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(tail.back(), '\0');
}

TEST(GenApiCheck, RejectsWhatAConsumerCouldNotLoad)
{
    EXPECT_FALSE(validate_against_schema("<RegisterDescription/>").empty());
    // The URL without its SchemaVersion part is refused, which shows as an empty port name. The
    // next URL differs only by having that part.
    EXPECT_TRUE(Consumer::parse_local_url("local:TLPort_1A.xml;F0000000;10").port_name.empty());
    const Consumer::LocalUrl parsed = Consumer::parse_local_url("local:TLPort_1A.xml;F0000000;10?SchemaVersion=1.1.0");
    EXPECT_EQ(parsed.port_name, "TLPort");
    // The numbers in the URL are hexadecimal: the 1A after the underscore becomes the hash 0x1A,
    // and the length "10" means 16 bytes.
    EXPECT_EQ(std::tuple(parsed.hash, parsed.address, parsed.length), std::tuple(0x1Au, 0xF0000000u, 0x10u));
    EXPECT_EQ(fnv1a_64_of(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a_64_of("a"), 0xaf63dc4c8601ec8cULL);
}

TEST(GenApiCheck, AravisReportsAFeatureWhoseRegisterCannotBeRead)
{
    // Broken has no value of its own and takes it from BrokenRegister through pValue, so one
    // failing register read spoils both nodes.
    const std::string document = R"(<?xml version="1.0"?>
<RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None" SchemaMajorVersion="1"
    SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
    ProductGuid="C8DD6F1C-A5F0-420C-A3FC-E95F877B734E" VersionGuid="E8B31BCB-7E97-42C8-90A6-40746A49B549"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Integer Name="Broken"><pValue>BrokenRegister</pValue></Integer>
  <IntReg Name="BrokenRegister"><Address>0x10</Address><Length>4</Length><AccessMode>RO</AccessMode>
    <pPort>P</pPort><Endianess>LittleEndian</Endianess></IntReg>
  <Port Name="P"/>
</RegisterDescription>)";
    // Captures nothing, so it converts to a plain function pointer. It refuses every read with
    // GC_ERR_IO without touching its arguments.
    const PGCReadPort failing_read = [](PORT_HANDLE, uint64_t, void*, size_t*) GC_CALLTYPE -> GC_ERROR {
        return GC_ERR_IO;
    };
    const QrvPortAccess access{failing_read, &GCWritePort, nullptr};
    QrvFeatureReadReport report{};
    ASSERT_EQ(qrv_read_all_features(&access, document.data(), document.size(), nullptr, 0, &report), 0);
    EXPECT_EQ(report.features_read, 0);
    // Two failures come from one bad register: the register node and the Integer that points to
    // it.
    EXPECT_EQ(report.features_failed, 2);
    EXPECT_NE(std::string(report.failures).find("Broken"), std::string::npos);
    // Releases what the first run put into the report before the second run fills the same struct.
    qrv_free_report(&report);

    // With both names on the skip list neither node is read, so the two failures turn into two
    // skips.
    const char* const skip[] = {"Broken", "BrokenRegister"};
    ASSERT_EQ(qrv_read_all_features(&access, document.data(), document.size(), skip, 2, &report), 0);
    EXPECT_EQ(report.features_failed, 0);
    EXPECT_EQ(report.features_skipped, 2);
    qrv_free_report(&report);
}

TEST(GenApiCheck, EventPortsFeedTheirRegistersAndFeatures)
{
    const std::string document = R"(<?xml version="1.0"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Port Name="TLPort"/>
  <Port Name="EventPort"><EventID>4001</EventID></Port>
  <IntReg Name="EventRegister"><pPort>EventPort</pPort></IntReg>
  <Integer Name="EventValue"><pValue>EventRegister</pValue></Integer>
  <IntReg Name="PlainRegister"><pPort>TLPort</pPort></IntReg>
  <Integer Name="Plain"><pValue>PlainRegister</pValue></Integer>
</RegisterDescription>)";
    // The chain starts at the port that carries an EventID, goes to the register naming it in
    // pPort, and on to the feature naming that register in pValue. The parallel chain behind
    // TLPort has no EventID and stays out.
    EXPECT_EQ(Consumer::event_fed_nodes(document), (std::vector<std::string>{"EventPort", "EventRegister", "EventValue"}));
}

TEST_F(PortExportTest, SingleAccessesReachTheRegisterMap)
{
    // Asking for the URL has the document built before the scan starts.
    url();
    const uint64_t counter_address = FixturePortModule::start_address + 0; // first register declared
    (void)counter_address;
    uint32_t value = 0;
    size_t size = sizeof value;
    // FixtureCounterRegister is the last register: find it through a read of every candidate.
    const uint32_t written = 99;
    bool found = false;
    // Steps through 0x200 bytes in 4-byte strides, 128 candidate addresses, and recognises the
    // register by its value matching the module's counter.
    for (uint64_t address = FixturePortModule::start_address; address < FixturePortModule::start_address + 0x200;
         address += 4) {
        // Reset on every pass because the call may change the size, even when it fails.
        size = sizeof value;
        if (GCReadPort(hPort, address, &value, &size) == GC_ERR_SUCCESS && value == module->counter) {
            size = sizeof written;
            ASSERT_EQ(GCWritePort(hPort, address, &written, &size), GC_ERR_SUCCESS);
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    // The written 99 must appear in the module's own field, which shows the write reached the
    // module and did not stop at the port.
    EXPECT_EQ(module->counter, written);
    size = sizeof value;
    // Address 0x1 belongs neither to the register range nor to the document.
    EXPECT_EQ(GCReadPort(hPort, 0x1, &value, &size), GC_ERR_INVALID_ADDRESS);
}

TEST_F(PortExportTest, StackedReadStopsAtTheFirstBadAddressAndCountsTheGoodOnes)
{
    std::array<char, 4> first{}, second{}, third{};
    // The bad entry sits between two good ones, so the test can tell stopping at a failure from
    // skipping over it.
    std::array<PORT_REGISTER_STACK_ENTRY, 3> entries = {{
        {xml_address, first.data(), first.size()},
        {0x1, second.data(), second.size()},
        {xml_address, third.data(), third.size()},
    }};
    size_t count = entries.size();
    EXPECT_EQ(GCReadPortStacked(hPort, entries.data(), &count), GC_ERR_INVALID_ADDRESS);
    // The count goes in as the number of entries and comes out as the number completed before the
    // failure.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(std::string(first.data(), first.size()), "<?xm");
    // Still all zero: the third entry has a valid address but was never reached.
    EXPECT_EQ(third, (std::array<char, 4>{}));
}

TEST_F(PortExportTest, ZeroStackedEntriesSucceedWithoutBuilding)
{
    size_t count = 0;
    // With a count of 0 a null entry array is accepted, as there is nothing to look at.
    EXPECT_EQ(GCReadPortStacked(hPort, nullptr, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(GCWritePortStacked(hPort, nullptr, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(module->builds, 0);
}

TEST_F(PortExportTest, StackedWriteRunsEveryEntry)
{
    url();
    uint8_t one = 1;
    // The command register of InterfaceUpdateList is write-only: find it by a refused read.
    std::vector<uint64_t> write_only;
    for (uint64_t address = FixturePortModule::start_address; address < FixturePortModule::start_address + 0x200;
         address += 4) {
        uint8_t byte = 0;
        size_t size = 1;
        // Access denied marks an address that exists but cannot be read, as opposed to one that is
        // not mapped at all.
        if (GCReadPort(hPort, address, &byte, &size) == GC_ERR_ACCESS_DENIED)
            write_only.push_back(address);
    }
    ASSERT_FALSE(write_only.empty());
    // Both entries write 1 to the same command register. Each write must run the command, so the
    // module counts 2 updates and equal entries are not merged.
    std::array<PORT_REGISTER_STACK_ENTRY, 2> entries = {{{write_only[0], &one, 1}, {write_only[0], &one, 1}}};
    size_t count = entries.size();
    ASSERT_EQ(GCWritePortStacked(hPort, entries.data(), &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(module->updates, 2);
}

TEST_F(PortExportTest, AHandleThatNamesNoPortIsUnknown)
{
    // A valid handle target that is no port. Its handle is really in the map, so the refusal must
    // come from what it refers to, yet the caller sees the same error as for an unknown handle.
    struct NotAPort final : Producer::IHandleTarget {};
    auto other = std::make_shared<NotAPort>();
    void* handle = Producer::get_handle_map()->add("Event", std::static_pointer_cast<Producer::IHandleTarget>(other),
                                                   Producer::handle_kind_event);
    uint32_t count = 0;
    EXPECT_EQ(GCGetNumPortURLs(handle, &count), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(last_error_text(), "Unknown hPort");
    // The fixture's teardown removes only its own hPort, so this handle has to be taken out here.
    Producer::get_handle_map()->remove(handle);
}

} // namespace
} // namespace GenTL::Testing
