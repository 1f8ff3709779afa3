// Reading node elements into records: the number forms, the vocabulary, links, refusals and fallbacks.
#include <genicam_gen/reference_node_reader.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include <genicam_gen/xml_writer.h>

namespace genicam_gen {
namespace {

// Parses one element and keeps its document alive.
class element_text {
public:
    // load_buffer copies the text into the document, so a temporary string may be passed. A parse
    // failure is reported without stopping the test, which then goes on with whatever was parsed.
    explicit element_text(std::string_view xml) {
        EXPECT_TRUE(document_.load_buffer(xml.data(), xml.size())) << xml;
    }
    // The node is only a handle into document_, so the element_text must outlive it. That is why
    // the tests hold each one in a named local instead of calling this on a temporary.
    pugi::xml_node element() const { return document_.document_element(); }

private:
    pugi::xml_document document_;
};

// One text with two expectations, because an Integer and an Enumeration read the same `<Value>`
// text by different rules.
struct integer_text_case {
    std::string_view text;
    std::int64_t integer_value;      // strict signed, 0 when unreadable
    std::int64_t enumeration_value;  // lenient, saturating
};

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();

// The strict form takes no leading blank or plus sign and gives 0 when a decimal does not fit.
// Both forms stop at the first character that is no digit, so "12abc" is 12. Sixteen F digits
// after 0x are taken by the strict form as a 64-bit pattern, hence -1, while the lenient form
// saturates at the maximum. Without the prefix the same digits hold no decimal number, so both
// give 0.
const integer_text_case integer_text_cases[] = {
    {"0x10", 16, 16},
    {" 16", 0, 16},
    {"+16", 0, 16},
    {"12abc", 12, 12},
    {"99999999999999999999", 0, int64_max},
    {"FFFFFFFFFFFFFFFF", 0, 0},
    {"0xFFFFFFFFFFFFFFFF", -1, int64_max},
    {"-42", -42, -42},
    {"", 0, 0},
};

TEST(ReferenceNodeReader, IntegerValueIsStrictAndEnumerationValueLenient) {
    for (const auto& c : integer_text_cases) {
        SCOPED_TRACE(std::string(c.text));
        const element_text integer("<Integer Name=\"I\"><Value>" + std::string(c.text) + "</Value></Integer>");
        const auto read = read_integer(integer.element());
        ASSERT_TRUE(read.has_value());
        // The field counts as a value even for rows whose text cannot be read. A 0 here may
        // therefore mean either a written zero or an unreadable text.
        EXPECT_TRUE(read->Value.is_value());
        EXPECT_EQ(read->Value.value, c.integer_value);

        const element_text enumeration("<Enumeration Name=\"E\"><Value>" + std::string(c.text) +
                                       "</Value></Enumeration>");
        EXPECT_EQ(read_enumeration(enumeration.element())->Value.value, c.enumeration_value);
    }
}

TEST(ReferenceNodeReader, BooleanValueIsTrueWhenNonzero) {
    // The text is read as a number and compared with zero. "true" starts with no digit, so it
    // reads as 0 and gives false.
    const std::pair<std::string_view, bool> cases[] = {{"1", true}, {"2", true}, {"0", false}, {"true", false}};
    for (const auto& [text, expected] : cases) {
        const element_text boolean("<Boolean Name=\"B\"><Value>" + std::string(text) + "</Value></Boolean>");
        const auto read = read_boolean(boolean.element());
        EXPECT_TRUE(read->Value.is_value());
        EXPECT_EQ(read->Value.value, expected) << text;
    }
}

TEST(ReferenceNodeReader, VocabularyIsCaseSensitiveAndKeptFieldsKeepTheirDefault) {
    // "standard" and "expert" differ from the known words only in case, and both optional fields
    // stay empty. "+1" is matched as a word of the vocabulary, not parsed as a number.
    const element_text integer(R"(<Integer Name="I" NameSpace="standard" MergePriority="+1">
        <Visibility>expert</Visibility><ImposedAccessMode>RO</ImposedAccessMode></Integer>)");
    const auto read = read_integer(integer.element());
    EXPECT_FALSE(read->Visibility.has_value());
    EXPECT_FALSE(read->NameSpace.has_value());
    EXPECT_EQ(read->MergePriority, merge_priority::plus_one);
    EXPECT_EQ(read->ImposedAccessMode, access_mode::RO);

    // These two fields are not optional, so an unknown word cannot leave them empty. "rw" and
    // "Big" match nothing, and the defaults RW and LittleEndian stay in place.
    const element_text reg(R"(<IntReg Name="R"><AccessMode>rw</AccessMode><Endianess>Big</Endianess></IntReg>)");
    const auto reg_read = read_int_reg(reg.element());
    EXPECT_EQ(reg_read->AccessMode, access_mode::RW);
    EXPECT_EQ(reg_read->Endianess, endianess::LittleEndian);

    // Known words that differ from the defaults show that the reader does look at both elements,
    // so the results above come from the fallback.
    const element_text ro_reg(R"(<IntReg Name="R"><AccessMode>RO</AccessMode><Endianess>BigEndian</Endianess></IntReg>)");
    EXPECT_EQ(read_int_reg(ro_reg.element())->AccessMode, access_mode::RO);
    EXPECT_EQ(read_int_reg(ro_reg.element())->Endianess, endianess::BigEndian);
}

TEST(ReferenceNodeReader, ValueOrLinkPrefersTheValue) {
    // The link stands first in the element and the value still wins, so the choice does not depend
    // on document order.
    const element_text both(R"(<Integer Name="I"><pValue>Reg</pValue><Value>5</Value></Integer>)");
    const auto read_both = read_integer(both.element());
    EXPECT_TRUE(read_both->Value.is_value());
    EXPECT_EQ(read_both->Value.value, 5);

    // With neither a value nor a link the field is unset, a third state that callers must handle
    // apart from a value of zero.
    const element_text neither(R"(<Float Name="F"><Unit>us</Unit></Float>)");
    const auto read_neither = read_float(neither.element());
    EXPECT_TRUE(read_neither->Value.is_unset());
    EXPECT_EQ(read_neither->Unit, "us");

    // The presence of `<pValue>` decides the state, not its text: an empty element still makes a
    // link, with an empty target.
    const element_text empty_link(R"(<String Name="S"><pValue></pValue></String>)");
    const auto read_link = read_string(empty_link.element());
    EXPECT_TRUE(read_link->Value.is_link());
    EXPECT_EQ(read_link->Value.link, "");

    // Float texts may start with a blank and may use an exponent, so "1e3" is 1000. An unreadable
    // Inc becomes the value 0.0 rather than unset, just as with integers. Min shows that the
    // limits accept links too.
    const element_text min_max(R"(<Float Name="F"><Value> 1.5</Value><pMin>Low</pMin><Max>1e3</Max><Inc>x</Inc></Float>)");
    const auto read_floats = read_float(min_max.element());
    EXPECT_DOUBLE_EQ(read_floats->Value.value, 1.5);
    EXPECT_EQ(read_floats->Min.link, "Low");
    EXPECT_DOUBLE_EQ(read_floats->Max.value, 1000.0);
    EXPECT_TRUE(read_floats->Inc.is_value());
    EXPECT_DOUBLE_EQ(read_floats->Inc.value, 0.0);
}

// The consumer's process may run under a locale with a decimal comma; documents always write a point.
TEST(ReferenceNodeReader, FloatsIgnoreTheProcessLocale) {
    // A null locale argument only queries the current setting. The returned text can be
    // overwritten by the next setlocale call, so it is copied into a string before the locale
    // changes.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The second spelling is tried only if the first is not installed. A failed setlocale leaves
    // the locale as it was, so the skip below has nothing to restore.
    const bool comma_locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                              std::setlocale(LC_NUMERIC, "de_DE") != nullptr;
    if (!comma_locale) GTEST_SKIP() << "no de_DE locale installed";
    // A parser that followed a comma locale would stop at the point and read 0 and 1 here instead
    // of 0.5 and 125. The blank before 1.25e2 covers blank skipping in the same setting.
    const element_text number(R"(<Float Name="F"><Value>0.5</Value><Max> 1.25e2</Max></Float>)");
    const auto read = read_float(number.element());
    // The locale belongs to the whole process, so it is put back before the expectations run and
    // later tests do not inherit it.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(read->Value.value, 0.5);
    EXPECT_EQ(read->Max.value, 125.0);
}

TEST(ReferenceNodeReader, RegisterPart) {
    // Covers the elements that describe a register, with repeated and unreadable ones mixed in to
    // show which are dropped and which are kept.
    const element_text reg(R"(<Register Name="R"><Streamable>Yes</Streamable>
        <Address>0x10</Address><Address>bad</Address><Address>-4</Address><pAddress>Base</pAddress>
        <pIndex Offset="8" pOffset="Step">Sel</pIndex><pIndex Offset="x">Other</pIndex>
        <Length>words</Length><AccessMode>WO</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable>
        <PollingTime>100</PollingTime><pInvalidator>A</pInvalidator><pInvalidator>A</pInvalidator></Register>)");
    const auto read = read_register(reg.element());
    EXPECT_EQ(read->Streamable, yes_no::Yes);
    // The unreadable address is left out of the list rather than stored as 0, which would add a
    // wrong address. The other two keep their document order.
    EXPECT_EQ(read->Address, (std::vector<std::int64_t>{16, -4}));
    EXPECT_EQ(read->pAddress, std::vector<link_elem>{"Base"});
    ASSERT_EQ(read->pIndex.size(), 2u);
    // The parts are the link text, the fixed offset and the offset link. An offset that cannot be
    // read, such as "x", becomes nullopt and not 0, and a missing pOffset gives an empty string.
    EXPECT_EQ(read->pIndex[0], (index_elem{"Sel", 8, "Step"}));
    EXPECT_EQ(read->pIndex[1], (index_elem{"Other", std::nullopt, ""}));
    // A single number behaves differently from the address list: the unreadable "words" is kept as
    // the value 0. Only a missing `<Length>` leaves the field unset, as the bare StringReg below
    // shows.
    EXPECT_TRUE(read->Length.is_value());
    EXPECT_EQ(read->Length.value, 0u);
    EXPECT_EQ(read->AccessMode, access_mode::WO);
    EXPECT_EQ(read->pPort, "Device");
    EXPECT_EQ(read->Cachable, cache_mode::NoCache);
    EXPECT_EQ(read->PollingTime, 100u);
    // Repeated links are kept as written; the reader does not remove duplicates.
    EXPECT_EQ(read->pInvalidator, (std::vector<link_elem>{"A", "A"}));

    const element_text bare(R"(<StringReg Name="S"/>)");
    EXPECT_TRUE(read_string_reg(bare.element())->Length.is_unset());
}

TEST(ReferenceNodeReader, CommonPart) {
    // The CDATA section lets the description hold `<b>` as plain text instead of a child element.
    // The children of Extension are free-form and end up as pairs of element name and text, in
    // document order.
    const element_text integer(R"(<Integer Name="I" ExposeStatic="No">
        <Extension><Vendor>x</Vendor><Hint>y</Hint></Extension>
        <ToolTip>tip</ToolTip><Description><![CDATA[a <b>]]></Description><DisplayName>Shown</DisplayName>
        <DocuURL>not a url</DocuURL><IsDeprecated>Yes</IsDeprecated><EventID>1A2B</EventID>
        <pIsImplemented>Impl</pIsImplemented><pIsAvailable></pIsAvailable><pIsLocked>Lock</pIsLocked>
        <pError>E1</pError><pError></pError><pAlias>Alias</pAlias></Integer>)");
    const auto read = read_integer(integer.element());
    EXPECT_EQ(read->Name, "I");
    EXPECT_EQ(read->ExposeStatic, yes_no::No);
    EXPECT_EQ(read->Extension, (std::vector<extension_elem>{{"Vendor", "x"}, {"Hint", "y"}}));
    EXPECT_EQ(read->ToolTip, "tip");
    EXPECT_EQ(read->Description, "a <b>");
    EXPECT_EQ(read->DisplayName, "Shown");
    // The text is stored as it stands, without a check that it is a URL.
    EXPECT_EQ(read->DocuURL, "not a url");
    EXPECT_EQ(read->IsDeprecated, yes_no::Yes);
    // Event ids are hexadecimal without a prefix, so "1A2B" is 6699.
    EXPECT_EQ(read->EventID, 0x1A2Bu);
    EXPECT_EQ(read->pIsImplemented, "Impl");
    EXPECT_EQ(read->pIsAvailable, "");
    EXPECT_EQ(read->pIsLocked, "Lock");
    // An empty pError still takes a place in the list, so the number of entries equals the number
    // of elements.
    EXPECT_EQ(read->pError, (std::vector<link_elem>{"E1", ""}));
    EXPECT_EQ(read->pAlias, "Alias");

    // Because the digits are already taken as hexadecimal, a 0x prefix does not help: reading
    // stops at the x after the leading 0, and the id is 0.
    const element_text prefixed(R"(<Port Name="P"><EventID>0x1A2B</EventID></Port>)");
    EXPECT_EQ(read_port(prefixed.element())->EventID, 0u);
    // A missing Name is no reason to refuse the node; the record simply has an empty name.
    const element_text nameless(R"(<Port/>)");
    EXPECT_EQ(read_port(nameless.element())->Name, "");
}

TEST(ReferenceNodeReader, IntegerDetails) {
    // The pValueCopy elements are placed on purpose around pValue and Unit, since their position
    // decides where they go.
    const element_text integer(R"(<Integer Name="I"><pValueCopy>A</pValueCopy><pValueCopy>B</pValueCopy>
        <pValue>Reg</pValue><pValueCopy>C</pValueCopy><Unit>px</Unit><pValueCopy>D</pValueCopy>
        <Min>0x10</Min><pMax>Top</pMax><Inc>2</Inc><Representation>HexNumber</Representation>
        <ValidValueSet>1;2;x;0x10;</ValidValueSet><pSelected>S1</pSelected><pSelected>S2</pSelected></Integer>)");
    const auto read = read_integer(integer.element());
    ASSERT_TRUE(read.has_value());
    // Copies ahead of pValue go to the first list and those directly after it to the second. D
    // follows Unit, outside the run after pValue, and appears in neither list.
    EXPECT_EQ(read->pValueCopyBefore, (std::vector<link_elem>{"A", "B"}));
    EXPECT_EQ(read->Value.link, "Reg");
    EXPECT_EQ(read->pValueCopyAfter, std::vector<link_elem>{"C"});
    EXPECT_EQ(read->Min.value, 16);
    EXPECT_EQ(read->Max.link, "Top");
    EXPECT_EQ(read->Inc.value, 2);
    EXPECT_EQ(read->Unit, "px");
    EXPECT_EQ(read->Representation, int_representation::HexNumber);
    // The list is split at semicolons and each part is read on its own: "x" is skipped, "0x10"
    // gives 16, and the trailing semicolon adds no entry.
    EXPECT_EQ(read->ValidValueSet, (std::vector<std::int64_t>{1, 2, 16}));
    EXPECT_EQ(read->pSelected, (std::vector<link_elem>{"S1", "S2"}));
}

TEST(ReferenceNodeReader, IndexedOrCopiedValuesAreRefused) {
    // The flag tells whether a record is returned at all. A pIndex or pValueCopy with text makes
    // the reader refuse the Float, while an empty one counts as absent and the plain value is
    // read.
    const std::pair<std::string_view, bool> float_cases[] = {
        {R"(<Float Name="F"><pIndex>Sel</pIndex></Float>)", false},
        {R"(<Float Name="F"><pValueCopy>Other</pValueCopy><pValue>V</pValue></Float>)", false},
        {R"(<Float Name="F"><pIndex></pIndex><Value>2.5</Value></Float>)", true},
        {R"(<Float Name="F"><pValueCopy/><Value>2.5</Value></Float>)", true},
    };
    for (const auto& [xml, accepted] : float_cases) {
        const element_text element(xml);
        EXPECT_EQ(read_float(element.element()).has_value(), accepted) << xml;
        // parse_node must pass the refusal on, so that callers of either function see the same
        // result.
        EXPECT_EQ(parse_node(element.element()).has_value(), accepted) << xml;
    }
    // An Integer refuses a filled pIndex in the same way, but unlike a Float it accepts
    // pValueCopy, as the IntegerDetails test shows.
    const element_text indexed(R"(<Integer Name="I"><pIndex>Sel</pIndex><Value>1</Value></Integer>)");
    EXPECT_FALSE(read_integer(indexed.element()).has_value());
    const element_text empty_index(R"(<Integer Name="I"><pIndex/><Value>1</Value></Integer>)");
    EXPECT_TRUE(read_integer(empty_index.element()).has_value());
}

TEST(ReferenceNodeReader, EnumerationEntries) {
    // The second entry leaves out its numbers to show the fallbacks, and the elements after the
    // entries show that the reader carries on with the fields of the Enumeration itself.
    const element_text enumeration(R"(<Enumeration Name="E"><Streamable>No</Streamable>
        <EnumEntry Name="A"><DisplayName>Alpha</DisplayName><Value>0x10</Value><NumericValue>1.5</NumericValue>
          <Symbolic>Sym</Symbolic><IsSelfClearing>Yes</IsSelfClearing></EnumEntry>
        <EnumEntry Name="B"><pInvalidator>X</pInvalidator></EnumEntry>
        <pValue>Reg</pValue><pSelected>S</pSelected><PollingTime>50</PollingTime></Enumeration>)");
    const auto read = read_enumeration(enumeration.element());
    ASSERT_EQ(read->entries.size(), 2u);
    EXPECT_EQ(read->entries[0].Name, "A");
    EXPECT_EQ(read->entries[0].DisplayName, "Alpha");
    EXPECT_EQ(read->entries[0].Value, 16);
    EXPECT_EQ(read->entries[0].NumericValue, 1.5);
    EXPECT_EQ(read->entries[0].Symbolic, "Sym");
    EXPECT_EQ(read->entries[0].IsSelfClearing, yes_no::Yes);
    // Value is a plain number and falls back to 0, whereas NumericValue is optional and stays
    // empty. An entry without `<Value>` thus looks the same as one that writes 0.
    EXPECT_EQ(read->entries[1].Value, 0);
    EXPECT_FALSE(read->entries[1].NumericValue.has_value());
    EXPECT_EQ(read->entries[1].pInvalidator, std::vector<link_elem>{"X"});
    EXPECT_EQ(read->Streamable, yes_no::No);
    EXPECT_EQ(read->Value.link, "Reg");
    EXPECT_EQ(read->pSelected, std::vector<link_elem>{"S"});
    EXPECT_EQ(read->PollingTime, 50u);
}

TEST(ReferenceNodeReader, CommandAndPort) {
    const element_text command(R"(<Command Name="C"><pValue>Reg</pValue><CommandValue>0x2</CommandValue></Command>)");
    const auto read = read_command(command.element());
    EXPECT_EQ(read->Value.link, "Reg");
    EXPECT_EQ(read->CommandValue.value, 2);

    // A Command without its values keeps those of a bare Command.
    const element_text bare(R"(<Command Name="C"/>)");
    EXPECT_EQ(read_command(bare.element()), Command("C"));

    // Chunk ids are hexadecimal without a prefix, so the digits 12340003 mean 0x12340003 and not
    // the decimal number. "zz" holds no hexadecimal digit and gives 0, still marked as a value.
    const std::pair<std::string_view, std::uint64_t> chunk_ids[] = {{"12340003", 0x12340003}, {"zz", 0}};
    for (const auto& [text, expected] : chunk_ids) {
        const element_text port("<Port Name=\"P\"><ChunkID>" + std::string(text) +
                                "</ChunkID><CacheChunkData>Yes</CacheChunkData></Port>");
        const auto read_port_node = read_port(port.element());
        EXPECT_TRUE(read_port_node->ChunkID.is_value());
        EXPECT_EQ(read_port_node->ChunkID.value, expected) << text;
        EXPECT_EQ(read_port_node->CacheChunkData, yes_no::Yes);
    }
}

TEST(ReferenceNodeReader, MaskedIntRegBitRange) {
    // Bit takes precedence over LSB and MSB: it is stored as LSB 3, and MSB stays empty although
    // the element gives 7. An empty MSB beside a set LSB is how a single bit appears in the
    // record.
    const element_text bit(R"(<MaskedIntReg Name="M"><Bit>3</Bit><LSB>0</LSB><MSB>7</MSB></MaskedIntReg>)");
    const auto read_bit = read_masked_int_reg(bit.element());
    EXPECT_EQ(read_bit->LSB, 3u);
    EXPECT_FALSE(read_bit->MSB.has_value());

    const element_text range(R"(<MaskedIntReg Name="M"><LSB>2</LSB><MSB>9</MSB><Sign>Signed</Sign></MaskedIntReg>)");
    const auto read_range = read_masked_int_reg(range.element());
    EXPECT_EQ(read_range->LSB, 2u);
    EXPECT_EQ(read_range->MSB, 9u);
    EXPECT_EQ(read_range->Sign, sign::Signed);
}

TEST(ReferenceNodeReader, FormulaLists) {
    // The three named lists hold pairs of the Name attribute and the text. The constant "Bad"
    // cannot be read and is left out entirely, since a 0 in its place would quietly change the
    // formula.
    const element_text converter(R"(<Converter Name="C"><pVariable Name="A">Reg</pVariable>
        <Constant Name="K">2.5</Constant><Constant Name="Bad">abc</Constant><Expression Name="E">A*K</Expression>
        <FormulaTo>FROM/K</FormulaTo><FormulaFrom>TO*K</FormulaFrom><pValue>Reg</pValue><Unit>dB</Unit>
        <Slope>Increasing</Slope></Converter>)");
    const auto read = read_converter(converter.element());
    EXPECT_EQ(read->pVariable, (std::vector<variable_link>{{"A", "Reg"}}));
    EXPECT_EQ(read->Constant, (std::vector<named_constant<double>>{{"K", 2.5}}));
    EXPECT_EQ(read->Expression, (std::vector<named_expression>{{"E", "A*K"}}));
    EXPECT_EQ(read->FormulaTo, "FROM/K");
    EXPECT_EQ(read->FormulaFrom, "TO*K");
    EXPECT_EQ(read->pValue, "Reg");
    EXPECT_EQ(read->Unit, "dB");
    EXPECT_EQ(read->Slope, slope::Increasing);

    // The constants of an IntSwissKnife are read as integers: "0x10" gives 16, and "1.5" stops at
    // the point and gives 1 instead of being dropped.
    const element_text knife(R"(<IntSwissKnife Name="K"><Constant Name="N">0x10</Constant>
        <Constant Name="F">1.5</Constant><Formula>N+1</Formula></IntSwissKnife>)");
    const auto read_knife = read_int_swiss_knife(knife.element());
    EXPECT_EQ(read_knife->Constant, (std::vector<named_constant<std::int64_t>>{{"N", 16}, {"F", 1}}));
    EXPECT_EQ(read_knife->Formula, "N+1");
}

// `<Kind Name="N"/>`, appended piece by piece: GCC 12 reports `"<" + std::string` as an overlapping copy.
std::string empty_element(std::string_view kind) {
    std::string xml = "<";
    xml += kind;
    xml += " Name=\"N\"/>";
    return xml;
}

TEST(ReferenceNodeReader, ParseNodeMapsElementNamesToKinds) {
    // The numbers are the positions of the record types in the variant that parse_node returns.
    // Reordering the variant, or adding a kind in the middle, shifts them, and
    // node_kind_of_element must follow.
    const std::pair<std::string_view, std::size_t> kinds[] = {
        {"Port", 0}, {"IntReg", 1}, {"FloatReg", 2}, {"StringReg", 3}, {"MaskedIntReg", 4}, {"Register", 5},
        {"Boolean", 6}, {"String", 7}, {"Command", 8}, {"Integer", 9}, {"Float", 10}, {"Enumeration", 11},
        {"Category", 12}, {"IntConverter", 13}, {"Converter", 14}, {"IntSwissKnife", 15}, {"SwissKnife", 16},
    };
    for (const auto& [element_name, kind] : kinds) {
        EXPECT_EQ(node_kind_of_element(element_name), kind) << element_name;
        const element_text element(empty_element(element_name));
        const auto read = parse_node(element.element());
        ASSERT_TRUE(read.has_value()) << element_name;
        EXPECT_EQ(read->index(), kind) << element_name;
    }
    // Names outside the table give no kind and no record. "integer" shows that case matters, and
    // EnumEntry is read only as a part of its Enumeration, not as a node of its own.
    for (const auto* other : {"Group", "EnumEntry", "integer", "StructReg"}) {
        EXPECT_FALSE(node_kind_of_element(other).has_value()) << other;
        const element_text element(empty_element(other));
        EXPECT_FALSE(parse_node(element.element()).has_value()) << other;
    }
}

// Elements of two documents cannot be compared as nodes, so they are compared as text. The same
// indent settings on both sides leave only differences in names, attributes, texts and their
// order.
std::string printed(pugi::xml_node element) {
    std::ostringstream text;
    element.print(text, "\t", pugi::format_indent);
    return text.str();
}

// Every kind read from the writer's golden document and written again gives the element back unchanged.
TEST(ReferenceNodeReader, ReadingThenWritingKeepsEveryElementOfEveryKind) {
    pugi::xml_document golden;
    // GENAPI_TEST_DATA_DIR has to be a string literal, because it is joined to the file name at
    // compile time.
    ASSERT_TRUE(golden.load_file(GENAPI_TEST_DATA_DIR "/all_node_kinds.xml"));
    pugi::xml_document rewritten;
    auto parent = rewritten.append_child("RegisterDescription");
    std::size_t kinds_seen = 0;
    for (const auto element : golden.document_element().children()) {
        const auto record = parse_node(element);
        ASSERT_TRUE(record.has_value()) << element.name();
        // The visitor hands the concrete record type to append_node_element, which adds the
        // element under the shared parent and returns it for the comparison.
        const auto copy = std::visit([&](const auto& kind) { return append_node_element(parent, kind); }, *record);
        EXPECT_EQ(printed(copy), printed(element));
        ++kinds_seen;
    }
    // Keeps the loop from passing on an empty or short document. A new node kind needs its own
    // element in the golden file, or this count no longer fits.
    EXPECT_EQ(kinds_seen, node_kind_count);
}

}  // namespace
}  // namespace genicam_gen
