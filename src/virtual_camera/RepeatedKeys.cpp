#include "virtual_camera/RepeatedKeys.h"

#include <fmt/format.h>
#include <text/printable.h>

#include <unordered_set>

namespace VirtualCamera {

namespace {

using nlohmann::json;

// As the warnings cut an unknown key.
constexpr std::size_t longest_key_shown = 80;

// Follows the parser through the open objects and arrays: the keys each object has given so far, the key last
// given, and how many elements an array holds so far.
class repeated_key_finder {
public:
    repeated_key_finder(repeated_keys_found& found, std::size_t kept) : found_(found), kept_(kept) {}

    bool operator()(int /*depth*/, json::parse_event_t event, json& parsed)
    {
        switch (event) {
        case json::parse_event_t::object_start: open_.push_back({true}); break;
        case json::parse_event_t::array_start: open_.push_back({false}); break;
        case json::parse_event_t::key: given(parsed.get_ref<const std::string&>()); break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            open_.pop_back();
            element_done();
            break;
        case json::parse_event_t::value: element_done(); break;
        }
        return true;
    }

private:
    struct level {
        bool object;
        std::unordered_set<std::string> keys = {};
        std::string key = {};      // of an object: the key given last
        std::size_t elements = 0; // of an array
    };

    void element_done()
    {
        if (!open_.empty() && !open_.back().object)
            ++open_.back().elements;
    }

    void given(const std::string& key)
    {
        level& object = open_.back();
        object.key = key;
        if (object.keys.insert(key).second || found_.count++ >= kept_)
            return;
        found_.first.push_back({entry(), where(), key});
    }

    // Root, "Devices", the entry, then the objects inside it.
    bool in_entry() const
    {
        return open_.size() >= 3 && open_[0].object && open_[0].key == "Devices" && !open_[1].object;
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

    repeated_keys_found& found_;
    std::size_t kept_;
    std::vector<level> open_;
};

} // namespace

nlohmann::json parse_noting_repeated_keys(std::string_view text, repeated_keys_found& found, std::size_t kept)
{
    repeated_key_finder finder(found, kept);
    return json::parse(text, std::ref(finder));
}

} // namespace VirtualCamera
