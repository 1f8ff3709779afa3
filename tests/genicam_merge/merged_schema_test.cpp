/*
 * Checks that merging two GenICam XML documents, or writing nodes into a parsed one, gives XML
 * that xmllint accepts against the GenApi schema. A merge_pair supplies the base and the extra
 * text as callables; the parameterised test merges them, makes sure the extra changed the result
 * and passes it to schema_errors. That helper writes the text into a temporary directory named
 * after the process, runs xmllint there and returns its report, so an empty string means valid.
 * The tests skip themselves when QRV_XMLLINT is empty.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include <genicam_gen/document_writer.h>
#include <genicam_gen/merge_xml.h>
#include <genicam_gen/reference_documents.h>
#include <genicam_gen/xml_writer.h>

#include "all_node_kinds.h"

namespace {

using namespace genicam_gen;

std::string reference_text(reference_module module) {
    const auto& text = reference_xml_document(module);
    return {text.text, text.length};
}

std::string generated_text() {
    return to_xml_string(*genicam_gen_test::make_all_node_kinds_list(), genicam_gen_test::make_test_header());
}

// Empty when the document validates, otherwise xmllint's report.
std::string schema_errors(const std::string& text, const std::string& stem) {
    const auto dir = std::filesystem::temp_directory_path() / ("genicam_merge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto document = dir / (stem + ".xml");
    const auto log = dir / (stem + ".log");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint reads it.
    std::ofstream(document, std::ios::binary) << text;
    const auto command = std::string(QRV_XMLLINT) + " --noout --schema '" + QRV_GENAPI_SCHEMA + "' '" +
                         document.string() + "' > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream report(log);
    std::string errors{std::istreambuf_iterator<char>(report), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(dir);
    // The exit status decides. A failed run that logged nothing still returns a non-empty text, so
    // it cannot pass for a valid document.
    return status == 0 ? std::string() : errors.empty() ? "xmllint failed" : errors;
}

void skip_without_xmllint() {
    if (std::string(QRV_XMLLINT).empty()) GTEST_SKIP() << "no xmllint that this build's programs can start";
}

struct merge_pair {
    const char* title;
    // Callables put off building the text until a test runs, and hold a plain function or a
    // capturing lambda alike.
    std::function<std::string()> base;
    std::function<std::string()> extra;
};

void PrintTo(const merge_pair& pair, std::ostream* out) {
    *out << pair.title;
}

class MergedModuleDocuments : public testing::TestWithParam<merge_pair> {};

TEST_P(MergedModuleDocuments, ValidateAgainstTheGenApiSchema) {
    skip_without_xmllint();
    // GTEST_SKIP returns from the helper it stands in, not from this body, so the test has to
    // leave by itself.
    if (IsSkipped()) return;
    const auto base = GetParam().base();
    const auto merged = merge_xml_strings(base, GetParam().extra());
    ASSERT_FALSE(merged.empty());
    // The yardstick is base merged with itself, not base as it was read, so both sides have gone
    // through the same merge and a difference comes from the extra document.
    EXPECT_NE(merged, merge_xml_strings(base, base)) << "the extra document contributed nothing";
    EXPECT_EQ(schema_errors(merged, GetParam().title), "");
}

auto reference(reference_module module) {
    return [module] { return reference_text(module); };
}

const merge_pair merge_pairs[] = {
    {"SystemIntoGenerated", generated_text, reference(reference_module::system)},
    {"GeneratedIntoSystem", reference(reference_module::system), generated_text},
    {"DeviceIntoInterface", reference(reference_module::interface_module), reference(reference_module::device)},
    {"SystemIntoDataStream", reference(reference_module::data_stream), reference(reference_module::system)},
    {"DataStreamIntoCamera", reference(reference_module::camera), reference(reference_module::data_stream)},
    {"GeneratedIntoCamera", reference(reference_module::camera), generated_text},
};

INSTANTIATE_TEST_SUITE_P(Pairs, MergedModuleDocuments, testing::ValuesIn(merge_pairs),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(NodesWrittenIntoAReferenceDocument, ValidateAgainstTheGenApiSchema) {
    skip_without_xmllint();
    if (IsSkipped()) return;
    const auto text = reference_text(reference_module::system);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(text.data(), text.size()));
    write_or_merge_nodes(*genicam_gen_test::make_all_node_kinds_list(), document);
    EXPECT_EQ(schema_errors(serialize_to_string(document), "written_into_system"), "");
}

}  // namespace
