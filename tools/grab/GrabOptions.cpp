/*
 * Parses the command line into grab_options or a single refusal text, and writes the usage text
 * from the same defaults. parse_options looks each option up in option_table, whose entry checks
 * the value and stores it in the options; the entry answers nullopt when it took the value, and
 * the first refusal ends the parse. Rules that join several options run after the last argument,
 * so --save may come before --frames. long_options reads its names from that table too, so a new
 * entry needs no second list, only its lines in the usage text.
 */
#include "GrabOptions.h"

#include "ProducerLocation.h"
#include "ToolCommandLine.h"

#include <charconv>
#include <functional>
#include <map>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qrv_grab {
namespace {

// The whole text must be one number that fits T. For the unsigned types used here, "-1" is refused
// as well as an empty text, a leading '+' or space, and a value too large for T.
template <typename T>
std::optional<T> parse_number(std::string_view text)
{
    T value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character it cannot use: "12x" gives 12 with
    // `end` on the 'x', so only the comparison of `end` refuses it.
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "first", "last" or a frame number; "last" needs the frame count, so it is resolved after parsing.
constexpr uint64_t last_frame_marker = UINT64_MAX;

// An empty list, or an empty item in it, names no frame: refused rather than taken for none.
bool parse_frame_list(std::string_view text, std::set<uint64_t>& frames)
{
    // "0,last" takes two rounds: the comma at 1 gives the item "0" and moves start to 2, then no
    // comma is found and "last" is the final item.
    for (std::size_t start = 0;;) {
        const auto comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (item == "first")
            frames.insert(0);
        else if (item == "last")
            frames.insert(last_frame_marker);
        else if (const auto number = parse_number<uint64_t>(item))
            frames.insert(*number);
        else
            return false;
        if (comma == std::string_view::npos)
            return true;
        // After a trailing comma start equals text.size(), where substr still answers an empty
        // item; that item is no number, so "1," is refused.
        start = comma + 1;
    }
}

// The value as the command line gave it; an empty one shows as "".
std::string shown_value(std::string_view value)
{
    return value.empty() ? std::string("\"\"") : std::string(value);
}

// Takes an option's value into the options; the refusal, in the user's words, when it cannot.
using option_action =
    std::function<std::optional<std::string>(grab_options&, std::string_view option, std::string_view value)>;

std::string bad_value(std::string_view option, std::string_view value)
{
    return "bad value for " + std::string(option) + ": " + shown_value(value);
}

// T is deduced from both the field and the minimum, so the two types must match exactly; that is
// why the table spells out uint64_t{1} or std::size_t{0}.
template <typename T>
option_action number_into(T grab_options::*field, T minimum)
{
    // The field and the minimum are captured by value because the action lives on in the table
    // after number_into has returned.
    return [field, minimum](grab_options& options, std::string_view option, std::string_view text)
               -> std::optional<std::string> {
        const auto number = parse_number<T>(text);
        if (!number)
            return bad_value(option, text);
        // "--frames 0" parses as a number and is refused here with "--frames must be at least 1".
        // The minimum of 1 for frames also keeps `frames - 1` in parse_options from wrapping.
        if (*number < minimum)
            return std::string(option) + " must be at least " + std::to_string(minimum);
        options.*field = *number;
        return std::nullopt;
    };
}

const std::map<std::string_view, option_action>& option_table()
{
    // Built at the first call and kept until the process ends. The keys are views of string
    // literals, so names copied out of the table stay valid.
    static const std::map<std::string_view, option_action> table{
        {"--set",
         [](grab_options& options, std::string_view option, std::string_view text) -> std::optional<std::string> {
             // Only the first '=' separates: "Name=a=b" sets Name to "a=b". An empty value passes
             // here and is refused at the end of parse_options.
             const auto equals = text.find('=');
             const std::string given = std::string(option) + " " + std::string(text) + ": ";
             if (equals == std::string_view::npos)
                 return given + "the '=' is missing (" + std::string(option) + " Feature=Value)";
             if (equals == 0)
                 return given + "the feature's name is missing (" + std::string(option) + " Feature=Value)";
             options.feature_actions.push_back({std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))});
             return std::nullopt;
         }},
        {"--execute",
         [](grab_options& options, std::string_view option, std::string_view text) -> std::optional<std::string> {
             if (text.empty())
                 return bad_value(option, text);
             // The missing value is what marks a command. --set and --execute share one list,
             // since their order relative to each other has to be kept.
             options.feature_actions.push_back({std::string(text), std::nullopt});
             return std::nullopt;
         }},
        {"--frames", number_into(&grab_options::frames, uint64_t{1})},
        {"--buffers", number_into(&grab_options::buffers, std::size_t{1})},
        {"--interface", number_into(&grab_options::interface_index, std::size_t{0})},
        {"--device", number_into(&grab_options::device_index, std::size_t{0})},
        {"--timeout", number_into(&grab_options::timeout_ms, uint32_t{0})},
        {"--save",
         [](grab_options& options, std::string_view option, std::string_view text) -> std::optional<std::string> {
             // A list refused halfway has already added its earlier items, but parse_options then
             // returns no options at all. A second --save adds to the set, and duplicates collapse
             // in it.
             if (!parse_frame_list(text, options.saved_frames))
                 return bad_value(option, text);
             return std::nullopt;
         }},
        {"--png-prefix",
         [](grab_options& options, std::string_view option, std::string_view text) -> std::optional<std::string> {
             if (text.empty())
                 return bad_value(option, text);
             // The last --png-prefix wins, while repeated --save options add up.
             options.png_prefix = text;
             options.png_prefix_given = true;
             return std::nullopt;
         }},
    };
    return table;
}

} // namespace

// Returns either the options with an empty error, or no options and the reason. The checks after
// the loop depend on their order: the "last" marker must be resolved before the range check, which
// would otherwise refuse it.
parse_result parse_options(const std::vector<std::string>& args)
{
    grab_options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every argument that starts with '-' is an option: a producer named so is given as ./-name.
        if (!arg.starts_with("-")) {
            if (auto refused = qrv_tools::take_producer_argument(arg, options.producer_path))
                return {std::nullopt, std::move(*refused)};
            continue;
        }
        const auto option = option_table().find(arg);
        if (option == option_table().end())
            return {std::nullopt, qrv_tools::unknown_option(arg, long_options())};
        if (i + 1 == args.size())
            return {std::nullopt, arg + " needs a value"};
        // The next argument is the value whatever it looks like: "--frames --save" hands "--save"
        // to the number parser, which refuses it. The increment keeps the loop from reading the
        // value as an argument of its own.
        if (auto refused = option->second(options, arg, args[++i]))
            return {std::nullopt, std::move(*refused)};
    }
    // An empty value would reach the feature as 0 or as no entry: it is refused here, before the producer loads.
    for (const feature_action& action : options.feature_actions)
        if (action.value && action.value->empty())
            return {std::nullopt, "--set " + action.name + "=: no value for " + action.name};
    if (options.png_prefix_given && options.saved_frames.empty())
        return {std::nullopt, "--png-prefix " + options.png_prefix + " saves nothing: --save chooses the frames"};
    // With --frames 5, "last" becomes 4; if 4 was listed too, the set keeps one.
    if (options.saved_frames.erase(last_frame_marker) != 0)
        options.saved_frames.insert(options.frames - 1);
    // The set is sorted, so checking its greatest number covers them all. With 10 frames, 9 passes
    // and 10 is refused.
    if (!options.saved_frames.empty() && *options.saved_frames.rbegin() >= options.frames)
        return {std::nullopt, "--save " + std::to_string(*options.saved_frames.rbegin()) + ": the run has frames 0 to " +
                                  std::to_string(options.frames - 1) + " (--frames " + std::to_string(options.frames) + ")"};
    return {options, {}};
}

std::string usage_text()
{
    // The defaults shown come from a default-constructed grab_options, so a default changed in the
    // header changes here too.
    const grab_options defaults;
    const auto default_of = [](const auto& value) {
        // std::to_string takes no string, so the choice has to be made at compile time: the branch
        // not taken is never instantiated for that type.
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(value)>>)
            return " (default " + std::to_string(value) + ")";
        else
            return " (default " + value + ")";
    };
    return "usage: qrv_grab [producer.cti] [options]\n"
           "  producer.cti          the producer file (default: the first .cti in the " +
           std::string(qrv_tools::producer_path_variable) + " folders,\n"
           "                        else in " QRV_PRODUCER_FROM_TOOLS " from the tool's folder); every argument that\n"
           "                        starts with '-' is an option, so a file named so is given as ./-name\n"
           "  --interface N         the interface to open, by its index" + default_of(defaults.interface_index) + "\n"
           "  --device N            the device to open, by its index" + default_of(defaults.device_index) + "\n"
           "  --set Feature=Value   sets a feature before the acquisition (default none); enumeration values\n"
           "                        are entry names (--set PixelFormat=Mono8); the value may not be empty\n"
           "  --execute Command     executes a command feature (default none); --set and --execute apply in\n"
           "                        the order given\n"
           "  --frames N            the frames to acquire" + default_of(defaults.frames) + "\n"
           "  --buffers N           the buffers to announce at most" + default_of(defaults.buffers) + "; no more\n"
           "                        than frames, no fewer than the stream's minimum\n"
           "  --save LIST           the frames to write (default none): first, last or frame numbers from 0,\n"
           "                        separated by commas\n"
           "  --png-prefix PATH     saved frames go to PATH_<frame>.png" + default_of(defaults.png_prefix) + "; a PATH\n"
           "                        that is a folder, or ends in '/', takes them as frame_<frame>.png\n"
           "  --timeout MS          how long to wait for each frame" + default_of(defaults.timeout_ms) + "\n"
           "  --help, -h            this text\n"
           "  --version             the version\n"
           "Mono, Bayer and polarized mono and Bayer frames are written as grey PNG images, BGR8 as a colour one,\n"
           "BGRa8 and BGRa16 without their alpha. Packed, YUV and ADI formats are written as their raw bytes in\n"
           "PATH_<frame>_<PixelFormat>_<width>x<height>.raw. The exit status is 0 when every frame arrived\n"
           "complete, every saved frame was written and standard output took every line, 1 otherwise, 2 for a wrong\n"
           "command line or a folder for the frames that is missing or cannot be written, 130 when Ctrl-C or\n"
           "SIGTERM stopped it.\n";
}

std::vector<std::string_view> long_options()
{
    // The information options come from a list of their own, not from option_table, so they are
    // put in first.
    std::vector<std::string_view> names(std::begin(qrv_tools::information_options),
                                        std::end(qrv_tools::information_options));
    for (const auto& [name, action] : option_table())
        names.push_back(name);
    return names;
}

} // namespace qrv_grab
