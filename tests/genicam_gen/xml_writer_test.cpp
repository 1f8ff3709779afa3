/*
 * Checks the XML text that the writer makes, from whole documents down to single elements. The
 * full node list is compared byte for byte with a golden file and, where xmllint is installed,
 * validated against the schema. Small builder functions each set up one record with the field of
 * interest, and element_text prints it for the table of cases. The last tests cover rewriting an
 * element in place and number formats under another process locale.
 */
#include <genicam_gen/xml_writer.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "all_node_kinds.h"

namespace {

using namespace genicam_gen;

// The build defines the macro as a string literal with the directory of the golden document and
// the schema.
const std::filesystem::path data_dir = GENAPI_TEST_DATA_DIR;

std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that
    // cannot be opened reads as empty text, which then fails the comparison.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The element that the writer makes of one record, printed as the document would print it.
template <node_kind Kind>
std::string element_text(const Kind& record) {
    // The document owns the element, so it has to live until the element has been printed.
    pugi::xml_document document;
    const auto element = append_node_element(document, record);
    std::ostringstream text;
    element.print(text, "\t", pugi::format_indent);
    return text.str();
}

TEST(XmlWriter, AllNodeKindsMatchTheGoldenDocument) {
    const auto text = to_xml_string(*genicam_gen_test::make_all_node_kinds_list(), genicam_gen_test::make_test_header());
    EXPECT_EQ(text, read_file(data_dir / "all_node_kinds.xml"));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n", 0), 0u) << "no byte-order mark, bare declaration first";
}

TEST(XmlWriter, AllNodeKindsValidateAgainstTheGenApiSchema) {
    if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("genicam_gen_schema_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto document = dir / "all_node_kinds.xml";
    // The stream is a temporary that is flushed and closed at the end of this statement, so
    // xmllint finds the complete file.
    std::ofstream(document, std::ios::binary)
        << to_xml_string(*genicam_gen_test::make_all_node_kinds_list(), genicam_gen_test::make_test_header());

    // The quotes keep paths with spaces in one piece, and both output streams go to the log so
    // that its text can be shown on failure.
    const auto command = "xmllint --noout --schema '" + (data_dir / "GenApiSchema_Version_1_1.xsd").string() + "' '" +
                         document.string() + "' > '" + (dir / "xmllint.log").string() + "' 2>&1";
    const auto status = std::system(command.c_str());
    const auto log = read_file(dir / "xmllint.log");
    // The log is read before this, and the status is checked after it, so the directory is removed
    // even when validation fails.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 0) << log;
}

TEST(XmlWriter, HeaderOmitsAnEmptyToolTipAndMakesNamesValid) {
    auto header = genicam_gen_test::make_test_header();
    header.ToolTip.clear();
    // The number 9 is cast in as a value without a text; the attribute is then still written, but
    // empty.
    header.StandardNameSpace = static_cast<standard_name_space>(9);
    const auto text = to_xml_string(*make_node_list(), header);
    // The three attributes are searched for as one unbroken run, so a ToolTip attribute written
    // between them would make the search fail.
    EXPECT_NE(text.find("<RegisterDescription ModelName=\"z3D_cam\" VendorName=\"Virtual_Vendor\" StandardNameSpace=\"\" "
                        "SchemaMajorVersion=\"1\""),
              std::string::npos)
        << text;
}

// `expected` is the whole element, or, when it begins with a tab, one run of its child lines.
struct element_case {
    // The title serves twice: in failure messages and, with other characters replaced, in the name
    // of the test.
    const char* title;
    std::string text;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// element_case.
void PrintTo(const element_case& c, std::ostream* out) {
    *out << c.title;
}

IntReg reg_with_address(std::int64_t address) {
    IntReg reg("R");
    reg.Address.push_back(address);
    return reg;
}

// Leaves Address empty on purpose: with an index present, the writer does not add the 0x0 address
// that a bare register gets. The index offset and the length are links, to reach their linked
// forms.
IntReg reg_with_index() {
    IntReg reg("R");
    reg.pIndex.push_back({.index = "I", .Offset = std::nullopt, .pOffset = "O"});
    reg.Length.set_link("L");
    return reg;
}

// Without msb the single position is written as Bit; with it, the pair is written as LSB and MSB.
MaskedIntReg masked(std::uint64_t lsb, std::optional<std::uint64_t> msb) {
    MaskedIntReg reg("M");
    reg.Address.push_back(0);
    reg.LSB = lsb;
    reg.MSB = msb;
    return reg;
}

// The copies before and after share one element name, so only their place around pValue tells them
// apart in the output.
Integer integer_with_copies() {
    Integer integer("I", value_or_link<std::int64_t>::of_link("V"));
    integer.pValueCopyBefore = {"A"};
    integer.pValueCopyAfter = {"B"};
    integer.ValidValueSet = {1, 2, 16};
    return integer;
}

Float float_with(double value) {
    return Float("F", value);
}

// A constant is written with six decimals, so 0.1 gives 0.100000, while the Value of a Float gives
// 0.10000000000000001.
Converter converter_with_constant(double value) {
    Converter converter("C");
    converter.Constant = {{"K", value}};
    return converter;
}

Enumeration enumeration_with_entry() {
    Enumeration enumeration("E");
    // The empty display name must produce no element, while the value 0 must still be written.
    add_enum_entry(enumeration, "Zero", "", 0).NumericValue = 2.5;
    return enumeration;
}

// A literal id is written as bare hexadecimal digits, so 255 becomes FF without the 0x that
// addresses carry. A link changes the element name to pChunkID.
Port port_with(value_or_link<std::uint64_t> chunk_id) {
    Port port("P");
    port.ChunkID = std::move(chunk_id);
    return port;
}

// The value is set but empty, which must give an empty Value element and not leave it out.
String string_with_empty_value() {
    return String("S", "");
}

class WrittenElement : public ::testing::TestWithParam<element_case> {};

TEST_P(WrittenElement, IsPrintedAsExpected) {
    const auto& [title, text, expected] = GetParam();
    if (expected.starts_with('\t')) {
        // The line breaks around the run make it match whole lines only, so an element with extra
        // text before or after it on the line does not pass.
        EXPECT_NE(text.find("\n" + expected + "\n"), std::string::npos) << text;
    } else {
        EXPECT_EQ(text, expected);
    }
}

// The elements are written while the cases are built, and the test body only compares text. The
// bare register shows what the writer fills in: the address 0x0 and the port Device. Addresses
// that are not negative are hexadecimal, so 168951808 gives 0xA120000, but -4 stays decimal.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenElement,
    ::testing::Values(
        element_case{"bare Integer", element_text(Integer("I")), "<Integer Name=\"I\" />\n"},
        element_case{"bare Command", element_text(Command("C")),
                     "<Command Name=\"C\">\n\t<Value>0</Value>\n\t<CommandValue>1</CommandValue>\n</Command>\n"},
        element_case{"bare register", element_text(IntReg("R")),
                     "<IntReg Name=\"R\">\n\t<Address>0x0</Address>\n\t<Length>0</Length>\n\t<AccessMode>RW</AccessMode>\n"
                     "\t<pPort>Device</pPort>\n\t<Endianess>LittleEndian</Endianess>\n</IntReg>\n"},
        element_case{"indexed register",
                     element_text(reg_with_index()),
                     "<IntReg Name=\"R\">\n\t<pIndex pOffset=\"O\">I</pIndex>\n\t<pLength>L</pLength>\n"
                     "\t<AccessMode>RW</AccessMode>\n\t<pPort>Device</pPort>\n\t<Endianess>LittleEndian</Endianess>\n"
                     "</IntReg>\n"},
        element_case{"address", element_text(reg_with_address(168951808)), "\t<Address>0xA120000</Address>"},
        element_case{"negative address", element_text(reg_with_address(-4)), "\t<Address>-4</Address>"},
        element_case{"single bit", element_text(masked(3, std::nullopt)), "\t<Bit>0x3</Bit>"},
        element_case{"bit range", element_text(masked(0, 7)), "\t<LSB>0x0</LSB>\n\t<MSB>0x7</MSB>"},
        element_case{"value copies", element_text(integer_with_copies()),
                     "<Integer Name=\"I\">\n\t<pValueCopy>A</pValueCopy>\n\t<pValue>V</pValue>\n"
                     "\t<pValueCopy>B</pValueCopy>\n\t<ValidValueSet>1;2;16</ValidValueSet>\n</Integer>\n"},
        element_case{"float 0.1", element_text(float_with(0.1)),
                     "<Float Name=\"F\">\n\t<Value>0.10000000000000001</Value>\n</Float>\n"},
        element_case{"float 1e20", element_text(float_with(1e20)), "<Float Name=\"F\">\n\t<Value>1e+20</Value>\n</Float>\n"},
        element_case{"float -100", element_text(float_with(-100)), "<Float Name=\"F\">\n\t<Value>-100</Value>\n</Float>\n"},
        element_case{"converter constant", element_text(converter_with_constant(0.1)),
                     "\t<Constant Name=\"K\">0.100000</Constant>"},
        element_case{"entry with Value 0", element_text(enumeration_with_entry()),
                     "<Enumeration Name=\"E\">\n\t<EnumEntry Name=\"Zero\">\n\t\t<Value>0</Value>\n"
                     "\t\t<NumericValue>2.500000</NumericValue>\n\t</EnumEntry>\n</Enumeration>\n"},
        element_case{"chunk id", element_text(port_with(255)), "<Port Name=\"P\">\n\t<ChunkID>FF</ChunkID>\n</Port>\n"},
        element_case{"chunk link", element_text(port_with(value_or_link<std::uint64_t>::of_link("Id"))),
                     "<Port Name=\"P\">\n\t<pChunkID>Id</pChunkID>\n</Port>\n"},
        element_case{"empty text value", element_text(string_with_empty_value()),
                     "<String Name=\"S\">\n\t<Value></Value>\n</String>\n"}),
    [](const auto& info) {
        std::string name = info.param.title;
        // Test names may not hold spaces or signs, so "float -100" becomes "float__100". Titles
        // must still differ after this. The cast is needed because isalnum is undefined for
        // negative char values.
        for (auto& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(XmlWriter, WriteNodeRewritesAnElementInPlace) {
    pugi::xml_document document;
    auto root = document.append_child("RegisterDescription");
    auto element = append_node_element(root, Integer("Old", 5));
    // The sibling behind the element shows that the rewritten element keeps its place and is not
    // appended again at the end.
    root.append_child("Tail");

    Float replacement("Gain");
    replacement.ToolTip = "tip";
    // The element changes its tag from Integer to Float, and the old Value of 5 goes, because the
    // new record does not set one.
    write_node(element, replacement);

    std::ostringstream text;
    root.print(text, "\t", pugi::format_indent);
    EXPECT_EQ(text.str(), "<RegisterDescription>\n\t<Float Name=\"Gain\">\n\t\t<ToolTip>tip</ToolTip>\n\t</Float>\n"
                          "\t<Tail />\n</RegisterDescription>\n");
}

// Restores the C locale however the test ends.
struct scoped_locale {
    // Null when the locale is not installed; setlocale then leaves the current locale as it was.
    // Only this null check uses the pointer.
    const char* active;
    explicit scoped_locale(const char* name) : active(std::setlocale(LC_ALL, name)) {}
    ~scoped_locale() { std::setlocale(LC_ALL, "C"); }
};

TEST(XmlWriter, NumbersIgnoreTheProcessLocale) {
    // German writes a decimal comma, so formatting that follows the locale would give 0,1 and the
    // XML would no longer hold a valid number.
    const scoped_locale german("de_DE.UTF-8");
    if (german.active == nullptr) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed on this machine";

    EXPECT_EQ(element_text(float_with(0.1)), "<Float Name=\"F\">\n\t<Value>0.10000000000000001</Value>\n</Float>\n");
    EXPECT_NE(element_text(enumeration_with_entry()).find("<NumericValue>2.500000</NumericValue>"), std::string::npos);
    EXPECT_EQ(to_xml_string(*genicam_gen_test::make_all_node_kinds_list(), genicam_gen_test::make_test_header()),
              read_file(data_dir / "all_node_kinds.xml"));
}

}  // namespace
