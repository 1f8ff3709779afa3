/*
 * Turns the builder's collected nodes into the final XML text, stores it in the register map and
 * forms the URL that points to it. build_xml is the closing step of a build: it prunes the node
 * list, assembles the text and hands it to the map. dump_xml_file shares the assembly step but
 * leaves nodes and map untouched.
 */
#include "util/GenApiInterfaceBuilder.h"

#include <genicam_gen/local_url.h>
#include <genicam_gen/merge_xml.h>
#include <genicam_gen/valid_name.h>
#include <genicam_gen/xml_writer.h>
#include <platform/regular_file.h>
#include <platform/utf8_path.h>

#include <algorithm>

namespace GenTL::Producer::Util {

namespace {

// Every document of every port carries the same pair.
constexpr std::string_view product_guid = "C8DD6F1C-A5F0-420C-A3FC-E95F877B734E";
constexpr std::string_view version_guid = "E8B31BCB-7E97-42C8-90A6-40746A49B549";

genicam_gen::guid_text to_guid_text(std::string_view text)
{
    genicam_gen::guid_text guid{};
    // Copies no more than the array holds; a shorter text leaves the rest zero from the
    // initialisation above.
    std::copy_n(text.begin(), std::min(text.size(), guid.size()), guid.begin());
    return guid;
}

} // namespace

std::string GenApiInterfaceBuilder::make_valid_name(std::string_view text)
{
    return genicam_gen::make_valid_name(text);
}

genicam_gen::register_description_info GenApiInterfaceBuilder::make_register_description_info(
    std::string_view vendor, std::string_view model, std::string_view tooltip_text)
{
    genicam_gen::register_description_info header;
    header.VendorName = make_valid_name(vendor);
    header.ModelName = make_valid_name(model);
    // Vendor and model pass through make_valid_name, but the tooltip is free text: when empty, it
    // takes the model as given, not its converted name.
    header.ToolTip = std::string(tooltip_text.empty() ? model : tooltip_text);
    header.StandardNameSpace = genicam_gen::standard_name_space::None;
    header.MajorVersion = 1;
    header.MinorVersion = 0;
    header.SubMinorVersion = 0;
    header.ProductGuid = to_guid_text(product_guid);
    header.VersionGuid = to_guid_text(version_guid);
    return header;
}

std::string GenApiInterfaceBuilder::assemble_document(bool& extra_xml_left_out) const
{
    extra_xml_left_out = false;
    std::string text =
        genicam_gen::to_xml_string(*nodes, make_register_description_info(vendor_name, model_name, tooltip));
    if (extra_xml.empty())
        return text;
    // An empty result is the sign that the merge failed; the text assembled above is still intact
    // to fall back on.
    std::string merged = genicam_gen::merge_xml_strings(text, extra_xml);
    if (!merged.empty())
        return merged;
    // A consumer must never receive an empty document: serve the unmerged one.
    extra_xml_left_out = true;
    return text;
}

StoredDocument GenApiInterfaceBuilder::build_xml(uint64_t xml_address)
{
    // Changes the node list itself, so it has to run before the text is written and after the
    // module's last declaration.
    genicam_gen::prune_dangling_links(*nodes);
    StoredDocument stored;
    std::string text = assemble_document(stored.extra_xml_left_out);
    // The URL is made from the text, so it must come before the text is moved into the map.
    stored.url = genicam_gen::make_local_url(port_name, xml_address, text);
    register_map->set_document(xml_address, std::move(text));
    return stored;
}

void GenApiInterfaceBuilder::dump_xml_file(std::string_view prefix) const
{
    bool extra_xml_left_out = false;
    const std::string text = assemble_document(extra_xml_left_out);
    // The hash of the text is part of the name, so a changed document goes to a new file while an
    // identical one reuses its name.
    const std::string path = fmt::format("{}-{}-{}.xml", prefix, port_name, genicam_gen::fnv1a_64(text));
    (void)write_file(path, text.data(), text.size());
}

Error write_file(const std::filesystem::path& path, const void* bytes, size_t count)
{
    const std::string name = platform::utf8_of(path);
    if (const auto replaced = platform::replace_regular_file(name, {static_cast<const char*>(bytes), count});
        replaced.failure)
        return Error(GC_ERR_ERROR, "Failed to open file '{}'. Err: {}.", name, replaced.failure->error.message());
    return {};
}

} // namespace GenTL::Producer::Util
