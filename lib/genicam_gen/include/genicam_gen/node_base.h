#pragma once
// The fields that every GenApi node kind and every enumeration entry share.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <genicam_gen/value_or_link.h>
#include <genicam_gen/vocabulary.h>

namespace genicam_gen {

// One child of an Extension element: its element name and its text.
struct extension_elem {
    std::string element_name;
    std::string content;
    bool operator==(const extension_elem&) const = default;
};

struct node_base {
    // The head of every kind's parameter record.
    struct params {
        std::optional<name_space> NameSpace;
        std::string ToolTip;
        std::string Description;
        std::string DisplayName;
        std::optional<visibility> Visibility;
        std::optional<std::uint64_t> EventID;
        link_elem pIsImplemented;
        link_elem pIsAvailable;
        link_elem pIsLocked;
        std::optional<access_mode> ImposedAccessMode;
    };

    std::string Name;
    std::optional<name_space> NameSpace;
    std::optional<merge_priority> MergePriority;
    std::optional<yes_no> ExposeStatic;
    std::vector<extension_elem> Extension;
    std::string ToolTip;
    std::string Description;
    std::string DisplayName;
    std::optional<visibility> Visibility;
    std::string DocuURL;
    std::optional<yes_no> IsDeprecated;
    std::optional<std::uint64_t> EventID;
    link_elem pIsImplemented;
    link_elem pIsAvailable;
    link_elem pIsLocked;
    link_elem pBlockPolling;
    std::optional<access_mode> ImposedAccessMode;
    std::vector<link_elem> pError;
    link_elem pAlias;
    link_elem pCastAlias;

    explicit node_base(std::string name);
    // Moves the parameter record's fields in and leaves it empty.
    node_base(std::string name, params&& p);

    node_base(const node_base&) = default;
    node_base(node_base&&) noexcept = default;
    node_base& operator=(const node_base&) = default;
    node_base& operator=(node_base&&) noexcept = default;
    ~node_base() = default;

    bool operator==(const node_base&) const = default;
};

}  // namespace genicam_gen
