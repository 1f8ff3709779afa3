#include "virtual_camera/ConfigTextScan.h"

#include <fmt/format.h>
#include <text/printable.h>

#include <unordered_set>

namespace VirtualCamera {

namespace {

using nlohmann::json;

// As the warnings cut an unknown key.
constexpr std::size_t longest_key_shown = 80;

// Follows the text's events through the open objects and arrays: the keys each object has given so far, the key last
// given, and how many elements an array holds so far. No document is built, so a file of too many devices is
// refused before it takes their memory. (The JSON library's parser callback could note the keys while it parses,
// but it scans the enclosing array at every object's end, which makes a file of many devices take quadratic time.)
class config_text_scanner : public nlohmann::json_sax<json> {
public:
    config_text_scanner(config_text_scan& found, std::size_t kept, std::size_t most_entries)
        : found_(found), kept_(kept), most_entries_(most_entries)
    {
    }

    bool null() override { return counted_entry() && element_done(); }
    bool boolean(bool) override { return counted_entry() && element_done(); }
    bool number_integer(number_integer_t) override { return counted_entry() && element_done(); }
    bool number_unsigned(number_unsigned_t) override { return counted_entry() && element_done(); }
    bool number_float(number_float_t, const string_t&) override { return counted_entry() && element_done(); }
    bool string(string_t&) override { return counted_entry() && element_done(); }
    bool binary(binary_t&) override { return counted_entry() && element_done(); }
    bool start_object(std::size_t) override { return counted_entry() && open(true); }
    bool key(string_t& key) override
    {
        given(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return counted_entry() && open(false); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct level {
        bool object;
        std::unordered_set<std::string> keys = {};
        std::string key = {};      // of an object: the key given last
        std::size_t elements = 0; // of an array
    };

    bool open(bool object)
    {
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
        if (open_.size() == 2 && in_devices() && open_[1].elements >= most_entries_) {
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
    std::size_t most_entries_;
    std::vector<level> open_;
};

} // namespace

config_text_scan scan_config_text(std::string_view text, std::size_t kept, std::size_t most_entries)
{
    config_text_scan found;
    config_text_scanner finder(found, kept, most_entries);
    json::sax_parse(text, &finder);
    return found;
}

} // namespace VirtualCamera
