/*
 * Checks how declared features become the stored GenICam document and the URL that points to it.
 * Most tests declare features on a BuilderFixture, call build_xml, and then look at the text in
 * the fixture's register map or at the pruned nodes. The order matters: pruning and serialising
 * happen in build_xml, so nodes looked at before it still carry names that nothing defines. The
 * rest covers the header, name clean-up and writing documents to disk.
 */
#include "GenApiBuilderTestSupport.h"

#include <genicam_gen/local_url.h>

#include <filesystem>

namespace GenTL::Producer::Util::Testing {
namespace {

namespace gg = genicam_gen;
using Names = std::vector<std::string>;
constexpr uint64_t xml_address = 0xF0000000;

// Fills the buffer with 0x7f first, so bytes the map did not write stand out from real zeros. The
// size goes in as the capacity, and the result is cut to the count the map leaves there.
std::string read_register(const RegisterMap& map, uint64_t address, size_t size)
{
    std::string bytes(size, '\x7f');
    size_t read = size;
    EXPECT_TRUE(map.read(address, bytes.data(), read).ok());
    bytes.resize(read);
    return bytes;
}

TEST(DocumentAssembly, UrlNamesTheStoredTextByHashAddressAndLength)
{
    BuilderFixture f;
    f.builder.add_string("TLVendorName", 64, [](char*, size_t) { return Error(); });
    const std::string url = f.builder.build_xml(xml_address).url;
    const std::string& text = f.map.document();

    // Hash, address and length are all upper-case hex without a prefix; a text of 6699 bytes would
    // end in ";1A2B". The hash covers the text, so changed text gets a changed file name.
    EXPECT_EQ(url, fmt::format("local:TLPort_{:X}.xml;F0000000;{:X}?SchemaVersion=1.1.0", gg::fnv1a_64(text),
                               text.size()));
    EXPECT_EQ(read_register(f.map, xml_address, text.size()), text);
    // One byte beyond the announced length is still readable and is the terminating NUL, which the
    // URL does not count.
    const std::string with_nul = read_register(f.map, xml_address, text.size() + 1);
    ASSERT_EQ(with_nul.size(), text.size() + 1);
    EXPECT_EQ(with_nul.back(), '\0');
    // A short read returns the start of the text and does not fail.
    EXPECT_EQ(read_register(f.map, xml_address, 4), text.substr(0, 4));
}

TEST(DocumentAssembly, AdditionalDocumentIsMergedOrLeftOutWhenBroken)
{
    // The stored document and whether the build said the addition was left out.
    const auto build = [](std::string extra) {
        BuilderFixture f;
        f.builder.add_string("TLVendorName", 64, [](char*, size_t) { return Error(); });
        f.builder.extra_xml = std::move(extra);
        const bool left_out = f.builder.build_xml(xml_address).extra_xml_left_out;
        return std::pair(f.map.document(), left_out);
    };
    // No addition is not a broken addition, so the flag stays false. This text is also the
    // baseline that the broken case must match exactly.
    const auto [plain, plain_left_out] = build("");
    EXPECT_FALSE(plain_left_out);
    const std::string extra_doc =
        R"(<RegisterDescription><Integer Name="ExtraFeature"><Value>1</Value></Integer></RegisterDescription>)";
    const auto [merged, merged_left_out] = build(extra_doc);
    EXPECT_NE(merged.find("ExtraFeature"), std::string::npos);
    EXPECT_FALSE(merged_left_out);
    // A consumer never gets an empty document: a broken addition is left out, and the build says so.
    EXPECT_EQ(build("<RegisterDescription"), std::pair(plain, true));
}

// Each call uses a fresh fixture, so a time stamp, running counter or memory address getting into
// the text would make the pairs differ.
TEST(DocumentAssembly, SameDeclarationsGiveTheSameTextAndUrl)
{
    const auto build = [] {
        BuilderFixture f;
        f.builder.add_integer("GevInterfaceSelector", [](uint32_t& v) { v = 0; return Error(); });
        std::string url = f.builder.build_xml(xml_address).url;
        return std::pair(url, f.map.document());
    };
    EXPECT_EQ(build(), build());
}

TEST(DocumentAssembly, PruningDropsNamesNoNodeDefinesFromCategoriesAndSelectors)
{
    BuilderFixture f;
    f.builder.add_node<gg::Integer>("InterfaceSelector");
    f.builder.add_string("InterfaceID", 64, [](char*, size_t) { return Error(); });
    f.builder.add_string("TLVendorName", 64, [](char*, size_t) { return Error(); });
    // Makes sure there is something to prune: the definition copied from the reference selects
    // several features, of which only InterfaceID is declared here.
    ASSERT_GT(f.find<gg::Integer>("InterfaceSelector")->pSelected.size(), 1u);
    f.builder.build_xml(xml_address);

    EXPECT_EQ(f.find<gg::Integer>("InterfaceSelector")->pSelected, Names{"InterfaceID"});
    EXPECT_EQ(f.find<gg::Category>("SystemInformation")->pFeature, Names{"TLVendorName"});
    // Both categories have a node, so Root keeps them, in this order.
    EXPECT_EQ(f.find<gg::Category>("Root")->pFeature, (Names{"SystemInformation", "InterfaceEnumeration"}));
    EXPECT_FALSE(gg::has_dangling_links(*f.builder.nodes));
}

TEST(DocumentAssembly, HeaderSanitisesNamesAndFallsBackToTheModelAsToolTip)
{
    // Spaces and the dot become underscores, and a leading digit gets a "z" in front. The tool tip
    // takes the model as given, not the cleaned name, because the last argument is empty.
    const gg::register_description_info header =
        GenApiInterfaceBuilder::make_register_description_info("my vendor", "1.0 model", "");
    EXPECT_EQ(header.VendorName, "my_vendor");
    EXPECT_EQ(header.ModelName, "z1_0_model");
    EXPECT_EQ(header.ToolTip, "1.0 model");
    EXPECT_EQ(header.StandardNameSpace, gg::standard_name_space::None);
    EXPECT_EQ(std::tuple(header.MajorVersion, header.MinorVersion, header.SubMinorVersion), std::tuple(1u, 0u, 0u));
    // The view is bounded to the 36 characters of a GUID, so it does not depend on a terminator in
    // the array.
    EXPECT_EQ(std::string_view(header.ProductGuid.data(), 36), "C8DD6F1C-A5F0-420C-A3FC-E95F877B734E");
    EXPECT_EQ(std::string_view(header.VersionGuid.data(), 36), "E8B31BCB-7E97-42C8-90A6-40746A49B549");
    EXPECT_EQ(GenApiInterfaceBuilder::make_register_description_info("v", "m", "tip").ToolTip, "tip");
}

TEST(DocumentAssembly, DocumentWithoutFeaturesHoldsItsPortNode)
{
    // Nothing is declared and all three identity strings are empty, so only the port node is
    // certain to be there.
    BuilderFixture f(gg::reference_module::system, "TLPort", {"", "", ""});
    f.builder.build_xml(xml_address);
    EXPECT_NE(f.map.document().find("<Port Name=\"TLPort\""), std::string::npos);
    EXPECT_EQ(f.map.document().find("ToolTip=\""), std::string::npos) << "an empty ToolTip is not written";
}

TEST(DocumentAssembly, MakeValidNameCases)
{
    // Each byte other than a letter, digit or underscore becomes an underscore, then "z" goes in
    // front unless the first character is a letter. The last case has two-byte characters: C3 A9 t
    // C3 A9 becomes "__t__", then "z__t__". An empty name stays empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},          {"Abc_9", "Abc_9"},   {"9lives", "z9lives"},  {"a.b-c", "a_b_c"},
        {"1.0", "z1_0"},   {"-abc", "z_abc"},    {"_x", "z_x"},          {"my model", "my_model"},
        {"\xC3\xA9t\xC3\xA9", "z__t__"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(GenApiInterfaceBuilder::make_valid_name(input), expected) << input;
        EXPECT_EQ(GenApiInterfaceBuilder::make_valid_name(expected), expected) << "idempotent";
    }
}

TEST(DocumentAssembly, WriteFileReportsAFailedOpen)
{
    const std::filesystem::path path = "/nonexistent-directory/out.xml";
    const Error result = write_file(path, "x", 1);
    EXPECT_EQ(result.code(), GC_ERR_ERROR);
    EXPECT_EQ(result.message(),
              fmt::format("Failed to open file '{}'. Err: {}.", path.string(), std::generic_category().message(ENOENT)));
}

TEST(DocumentAssembly, DumpWritesTheDocumentNamedByPrefixPortAndHash)
{
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "qrv_dump_xml_test";
    std::filesystem::create_directories(directory);
    const auto previous = std::filesystem::current_path();
    // The dump goes to the current directory, which belongs to the whole process, so it is
    // switched only around the call and restored before the folder is removed.
    std::filesystem::current_path(directory);
    BuilderFixture f;
    f.builder.dump_xml_file("dump");
    std::filesystem::current_path(previous);

    // The count is needed because the loop alone would pass on an empty folder.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        EXPECT_TRUE(entry.path().filename().string().starts_with("dump-TLPort-"));
        ++files;
    }
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(directory);
}

} // namespace
} // namespace GenTL::Producer::Util::Testing
