#include "virtual_camera/ConfigTextScan.h"

#include "virtual_camera/LongestKeyShown.h"

#include <fmt/format.h>
#include <text/printable.h>

#include <algorithm>
#include <unordered_set>

namespace VirtualCamera {

namespace {

using nlohmann::json;

// The parser's exception for a number no type holds.
constexpr int number_overflow_id = 406;

// Follows the text's events through the open objects and arrays: the keys each object has given so far, the key last
// given, and how many elements an array holds so far. No document is built, so a file of too many devices is
// refused before it takes their memory. (The JSON library's parser callback could note the keys while it parses,
// but it scans the enclosing array at every object's end, which makes a file of many devices take quadratic time.)
class config_text_scanner : public nlohmann::json_sax<json> {
public:
    config_text_scanner(config_text_scan& found, std::size_t kept, const config_text_limits& limits)
        : found_(found), kept_(kept), limits_(limits)
    {
    }

    bool null() override { return counted_entry() && element_done(); }
    bool boolean(bool) override { return counted_entry() && element_done(); }
    bool number_integer(number_integer_t) override { return counted_entry() && element_done(); }
    bool number_unsigned(number_unsigned_t) override { return counted_entry() && element_done(); }
    bool number_float(number_float_t, const string_t&) override { return counted_entry() && element_done(); }
    bool string(string_t& value) override
    {
        if (in_identity_id())
            id_ = value;
        return counted_entry() && element_done();
    }
    bool binary(binary_t&) override { return counted_entry() && element_done(); }
    bool start_object(std::size_t) override
    {
        if (open_.size() == 2 && in_devices())
            id_.reset();
        return counted_entry() && open(true);
    }
    bool key(string_t& key) override
    {
        given(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return counted_entry() && open(false); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override
    {
        if (error.id == number_overflow_id)
            found_.overflow = number_overflow{entry(), id_, named_value(), token, position - token.size()};
        return false;
    }

    // The pass stopped at an object or array one level deeper than a file may nest.
    bool stopped_too_deep() const { return too_deep_; }

private:
    struct level {
        bool object;
        std::unordered_set<std::string> keys = {};
        std::string key = {};      // of an object: the key given last
        std::size_t elements = 0; // of an array
    };

    // False, which ends the pass, for one level more than a file may nest: a document nested that deep would take
    // far more memory than its text.
    bool open(bool object)
    {
        if (open_.size() >= limits_.most_nesting) {
            too_deep_ = true;
            return false;
        }
        open_.push_back({object});
        return true;
    }

    bool close()
    {
        open_.pop_back();
        return element_done();
    }

    // False, which ends the pass, for a value that would be one entry of "Devices" too many.
    bool counted_entry()
    {
        if (open_.size() == 2 && in_devices() && open_[1].elements >= limits_.most_entries) {
            found_.too_many_entries = true;
            return false;
        }
        return true;
    }

    bool element_done()
    {
        if (!open_.empty() && !open_.back().object)
            ++open_.back().elements;
        return true;
    }

    void given(const std::string& key)
    {
        level& object = open_.back();
        object.key = key;
        if (object.keys.insert(key).second || found_.repeated_keys.count++ >= kept_)
            return;
        found_.repeated_keys.first.push_back({entry(), where(), key});
    }

    // The root's "Devices" array is open.
    bool in_devices() const
    {
        return open_.size() >= 2 && open_[0].object && open_[0].key == "Devices" && !open_[1].object;
    }

    // Root, "Devices", the entry, then the objects inside it.
    bool in_entry() const { return open_.size() >= 3 && in_devices(); }

    // The entry's "Device" object is open, at its key "Id".
    bool in_identity_id() const
    {
        return open_.size() == 4 && in_entry() && open_[2].key == "Device" && open_[3].object && open_[3].key == "Id";
    }

    // The value being read, as the load's refusals name it: a key of "Properties" alone, any other with its place.
    std::string named_value() const
    {
        if (open_.empty())
            return "the text";
        const std::string place = where();
        if (!open_.back().object)
            return "a value " + place;
        const std::string key = fmt::format("'{}'", text::printable(open_.back().key, longest_key_shown));
        return place == "in \"Properties\"" && in_entry() ? key : key + " " + place;
    }

    std::optional<std::size_t> entry() const
    {
        return in_entry() ? std::optional(open_[1].elements) : std::nullopt;
    }

    std::string where() const
    {
        if (open_.size() == 1)
            return "at the root";
        if (in_entry() && open_.size() == 3)
            return "in the device entry";
        // The key under which the innermost object sits, skipping arrays.
        for (std::size_t i = open_.size() - 1; i-- > 0;)
            if (open_[i].object)
                return fmt::format("in \"{}\"", text::printable(open_[i].key, longest_key_shown));
        return "in an array";
    }

    config_text_scan& found_;
    std::size_t kept_;
    config_text_limits limits_;
    std::vector<level> open_;
    std::optional<std::string> id_; // of the entry being read
    bool too_deep_ = false;
};

// Follows the text to one place and notes the number written there. Only a number with a fraction or an exponent
// keeps its text in the parser's events; an integer reads back as it is written.
class written_number_finder : public nlohmann::json_sax<json> {
public:
    explicit written_number_finder(const std::vector<std::string>& where) : where_(where) {}

    std::optional<std::string> found;

    bool null() override { return value_done(); }
    bool boolean(bool) override { return value_done(); }
    bool number_integer(number_integer_t) override { return value_done(); }
    bool number_unsigned(number_unsigned_t) override { return value_done(); }
    bool number_float(number_float_t, const string_t& written) override
    {
        if (at_place())
            found = written;
        return value_done();
    }
    bool string(string_t&) override { return value_done(); }
    bool binary(binary_t&) override { return value_done(); }
    bool start_object(std::size_t) override
    {
        begin_value();
        open_.push_back({true});
        return true;
    }
    bool key(string_t& key) override
    {
        open_.back().name = key;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        begin_value();
        open_.push_back({false});
        return true;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct level {
        bool object;
        std::string name = {};    // of an object: the key given last
        std::size_t elements = 0; // of an array
    };

    // An array's element is named by its index.
    void begin_value()
    {
        if (!open_.empty() && !open_.back().object)
            open_.back().name = std::to_string(open_.back().elements);
    }
    bool value_done()
    {
        if (!open_.empty() && !open_.back().object)
            ++open_.back().elements;
        return true;
    }
    bool close()
    {
        open_.pop_back();
        return value_done();
    }
    bool at_place()
    {
        begin_value();
        return std::ranges::equal(open_, where_, std::ranges::equal_to{}, &level::name);
    }

    const std::vector<std::string>& where_;
    std::vector<level> open_;
};

// The offset of the first bracket that opens an object or array at `level` (the root's value is at level 1), in
// text that is valid JSON up to it.
std::size_t opening_of_level(std::string_view text, std::size_t level)
{
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (in_string) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth == level)
                return at;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return text.size();
}

} // namespace

config_text_scan scan_config_text(std::string_view text, std::size_t kept, const config_text_limits& limits)
{
    config_text_scan found;
    config_text_scanner finder(found, kept, limits);
    json::sax_parse(text, &finder);
    if (finder.stopped_too_deep())
        found.too_deep = opening_of_level(text, limits.most_nesting + 1);
    return found;
}

std::optional<std::string> written_number(std::string_view text, const std::vector<std::string>& where)
{
    written_number_finder finder(where);
    json::sax_parse(text, &finder);
    return finder.found;
}

} // namespace VirtualCamera
