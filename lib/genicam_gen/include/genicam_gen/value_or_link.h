#pragma once
// Fields that a GenApi document writes either as element X with a literal or as element pX naming a node.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace genicam_gen {

// A link is the Name of another node; an empty link means none.
using link_elem = std::string;

enum class value_kind : std::int32_t { unset = 0, link = 1, value = 2 };

template <class T>
struct value_or_link {
    T value{};
    link_elem link;
    value_kind kind = value_kind::unset;

    value_or_link() = default;
    // A literal converts implicitly, except text, where a literal and a link would read alike.
    value_or_link(T literal) requires(!std::is_same_v<T, std::string>)
        : value(std::move(literal)), kind(value_kind::value) {}

    static value_or_link of_value(T literal) {
        value_or_link field;
        field.set_value(std::move(literal));
        return field;
    }
    static value_or_link of_link(link_elem name) {
        value_or_link field;
        field.set_link(std::move(name));
        return field;
    }

    void set_value(T literal) {
        value = std::move(literal);
        link.clear();
        kind = value_kind::value;
    }
    void set_link(link_elem name) {
        value = T{};
        link = std::move(name);
        kind = value_kind::link;
    }

    bool is_unset() const { return kind == value_kind::unset; }
    bool is_link() const { return kind == value_kind::link; }
    bool is_value() const { return kind == value_kind::value; }

    bool operator==(const value_or_link&) const = default;
};

}  // namespace genicam_gen
