/*
 * Builds a fixed node list and a document header with known values in many optional fields, as
 * input for tests. Nodes are appended in groups (port, registers, features, formulas) and refer to
 * each other by name, so a group may link to nodes that a later group adds. The links resolve only
 * once all the groups are in the list. Renaming or dropping a node therefore means following its
 * name through the other groups.
 */
#include "all_node_kinds.h"

#include <algorithm>
#include <string_view>

#include <genicam_gen/pixel_format_entry.h>

namespace genicam_gen_test {

using namespace genicam_gen;

namespace {

// Copies at most as many characters as the result holds; a shorter text leaves the rest zero,
// because the result starts zeroed.
guid_text guid(std::string_view text) {
    guid_text result{};
    std::copy_n(text.begin(), std::min(text.size(), result.size()), result.begin());
    return result;
}

// Links here point ahead: "Label" and "Width" are appended later by add_features. Each reference
// from append stays valid while further nodes are added, so fields can be filled in after
// construction.
void add_registers(node_list& list) {
    auto& width_reg = list.append(IntReg("WidthReg", 4, "", access_mode::RW));
    width_reg.Address.push_back(0x0A120000);
    width_reg.Streamable = yes_no::Yes;
    width_reg.Cachable = cache_mode::NoCache;
    width_reg.PollingTime = 100;
    width_reg.Sign = sign::Unsigned;
    width_reg.Unit = "px";
    width_reg.Representation = int_representation::PureNumber;
    width_reg.pSelected = {"Label"};

    auto& gain_reg = list.append(FloatReg("GainReg"));
    // The index takes its offset as the number 8, with the link form left empty.
    gain_reg.pIndex.push_back({.index = "Width", .Offset = 8, .pOffset = ""});
    gain_reg.Length.set_value(8);
    gain_reg.AccessMode = access_mode::RO;
    gain_reg.pPort = "Device";
    gain_reg.Endianess = endianess::BigEndian;
    gain_reg.Unit = "dB";
    gain_reg.Representation = float_representation::Linear;
    gain_reg.DisplayNotation = display_notation::Fixed;
    gain_reg.DisplayPrecision = 2;

    auto& name_reg = list.append(StringReg("NameReg"));
    name_reg.Length.set_value(16);
    name_reg.Cachable = cache_mode::WriteThrough;

    auto& flag_reg = list.append(MaskedIntReg("FlagReg"));
    flag_reg.Address.push_back(0x1000);
    flag_reg.Length.set_value(4);
    flag_reg.LSB = 3;
    flag_reg.Sign = sign::Signed;
    flag_reg.Endianess = endianess::BigEndian;

    auto& blob_reg = list.append(Register("BlobReg"));
    // This register mixes literal and linked forms: GenApi adds up the address parts, giving
    // 0x2000 plus the value of Width, and the length is also taken from Width.
    blob_reg.Address.push_back(0x2000);
    blob_reg.pAddress = {"Width"};
    blob_reg.Length.set_link("Width");
    blob_reg.AccessMode = access_mode::WO;
    blob_reg.pInvalidator = {"Width"};
}

void add_width(node_list& list) {
    // The links make a loop: Width refers to IndexKnife, whose variable W is Width again. Code
    // that follows links through this list must expect to meet a node twice.
    auto& width = list.append(Integer("Width", value_or_link<std::int64_t>::of_link("WidthReg"), 16,
                                      value_or_link<std::int64_t>::of_link("IndexKnife"), 2));
    width.NameSpace = name_space::Standard;
    width.MergePriority = merge_priority::plus_one;
    width.ExposeStatic = yes_no::Yes;
    width.Extension = {{"Note", "kept as written"}};
    width.ToolTip = "Image width";
    width.Description = "Width of the image in pixels";
    width.DisplayName = "Width";
    width.Visibility = visibility::Beginner;
    width.DocuURL = "http://example.com/width";
    width.IsDeprecated = yes_no::No;
    width.EventID = 0x1A2B;
    width.pIsImplemented = "Enable";
    width.pIsAvailable = "Enable";
    width.pIsLocked = "Enable";
    width.pBlockPolling = "Enable";
    width.ImposedAccessMode = access_mode::RO;
    width.pError = {"Mode"};
    width.pAlias = "Gain";
    width.pCastAlias = "Gain";
    width.pInvalidator = {"WidthReg"};
    width.Streamable = yes_no::Yes;
    width.pValueCopyBefore = {"FlagReg"};
    width.pValueCopyAfter = {"IndexConv"};
    width.Unit = "px";
    width.Representation = int_representation::Linear;
    // The negative entry makes the set cover signed values as well as zero and a positive one.
    width.ValidValueSet = {-1, 0, 7};
    width.pSelected = {"Label"};
}

void add_features(node_list& list) {
    auto& enable = list.append(Boolean("Enable"));
    enable.Value.set_link("FlagReg");
    enable.OnValue = 1;
    enable.OffValue = 0;
    enable.Streamable = yes_no::No;

    // The characters < and & have to be escaped in XML, so this value shows whether a writer does
    // so.
    list.append(String("Label", "x < y & z"));

    auto& start = list.append(Command("Start"));
    start.PollingTime = 10;

    add_width(list);

    auto& gain = list.append(Float("Gain", 0.1, 0.0, 1e20, 100.0));
    gain.Unit = "dB";
    gain.Representation = float_representation::PureNumber;
    gain.DisplayNotation = display_notation::Automatic;
    gain.DisplayPrecision = 6;

    auto& mode = list.append(Enumeration("Mode", 0));
    add_enum_entry(mode, "Off", "Off", 0);
    // The reference is to the entry inside `mode`; its fields are set before the next entry is
    // added.
    auto& on = add_enum_entry(mode, "On", "On", 1);
    on.NumericValue = 2.5;
    on.Symbolic = "ON";
    on.IsSelfClearing = yes_no::Yes;
    // Unlike the two entries above, this one is made from the pixel format's number alone, with no
    // name or symbol given here.
    add_pixel_format_entry(mode, 0x01080001);
    mode.pSelected = {"Width"};
    mode.PollingTime = 500;

    auto& root = list.append(Category("Root"));
    // Names the six other nodes of this function in a different order from the one they were
    // appended in, so feature order can be told apart from list order.
    root.pFeature = {"Width", "Gain", "Mode", "Start", "Label", "Enable"};
}

void add_formulas(node_list& list) {
    auto& int_converter = list.append(IntConverter("IndexConv"));
    int_converter.pVariable = {{"SEL", "Width"}};
    int_converter.Constant = {{"C", 4}};
    int_converter.Expression = {{"E", "SEL*C"}};
    // The two formulas undo each other: with C = 4, FROM = 20 gives 5, and TO = 5 gives 20 back.
    int_converter.FormulaTo = "FROM/C";
    int_converter.FormulaFrom = "TO*C";
    int_converter.pValue = "WidthReg";
    int_converter.Representation = int_representation::HexNumber;
    int_converter.Slope = slope::Increasing;

    auto& converter = list.append(Converter("GainConv"));
    converter.pVariable = {{"G", "Gain"}};
    converter.Constant = {{"K", 0.1}};
    // The floating-point counterpart of the pair above: with K = 0.1, FROM = 20 gives about 2, and
    // TO = 2 gives about 20.
    converter.FormulaTo = "FROM*K";
    converter.FormulaFrom = "TO/K";
    converter.pValue = "GainReg";
    converter.Representation = float_representation::Logarithmic;
    converter.DisplayNotation = display_notation::Scientific;
    converter.DisplayPrecision = 3;
    converter.Slope = slope::Varying;
    converter.IsLinear = yes_no::Yes;

    auto& int_knife = list.append(IntSwissKnife("IndexKnife"));
    int_knife.pVariable = {{"W", "Width"}};
    // A negative constant, so the formula subtracts: W = 16 gives 14.
    int_knife.Constant = {{"N", -2}};
    int_knife.Formula = "W+N";
    int_knife.Representation = int_representation::Linear;

    auto& knife = list.append(SwissKnife("GainKnife"));
    knife.pVariable = {{"G", "Gain"}};
    knife.Constant = {{"K", 2.5}};
    knife.Formula = "G*K";
    knife.Unit = "dB";
    knife.DisplayNotation = display_notation::Fixed;
    knife.DisplayPrecision = 1;
}

}  // namespace

// Adds 1 port, 5 registers, 7 features and 4 formula nodes, 17 in all. The port comes first in the
// list, and GainReg names it in pPort. The caller owns the list.
std::unique_ptr<node_list> make_all_node_kinds_list() {
    auto list = make_node_list();
    auto& port = list->append(Port("Device"));
    port.ToolTip = "Port of the device";
    port.EventID = 0x9001;
    port.ChunkID.set_value(255);
    port.CacheChunkData = yes_no::No;
    add_registers(*list);
    add_features(*list);
    add_formulas(*list);
    return list;
}

// The texts include a leading digit, spaces and angle brackets, and the three version numbers and
// two GUIDs all differ, so a swapped or unescaped field shows up in the output.
register_description_info make_test_header() {
    register_description_info header;
    header.ModelName = "3D cam";
    header.VendorName = "Virtual Vendor";
    header.ToolTip = "Golden <test>";
    header.StandardNameSpace = standard_name_space::None;
    header.MajorVersion = 1;
    header.MinorVersion = 2;
    header.SubMinorVersion = 3;
    header.ProductGuid = guid("C8DD6F1C-A5F0-420C-A3FC-E95F877B734E");
    header.VersionGuid = guid("E8B31BCB-7E97-42C8-90A6-40746A49B549");
    return header;
}

}  // namespace genicam_gen_test
