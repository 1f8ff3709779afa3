#pragma once
#include "FeatureDeclaration.h"

#include <set>
#include <string>
#include <vector>

namespace qrv_feature_doc {

// The features of one category, the category named by its path from Root ("EventControl / EventTestData").
// The features outside every category form a last group named "".
struct FeatureGroup {
    std::string category;
    std::vector<FeatureDeclaration> features;
};

// The features of a GenApi document: every node a category lists, every node of a feature type (Integer,
// Float, Boolean, Enumeration, Command, String), and every node no other node refers to (a register that a
// consumer can only reach by its name). Ports, categories and the registers behind other nodes are not
// features. Throws when the text is no GenApi document.
class DocumentFeatures {
public:
    explicit DocumentFeatures(const std::string& document);

    const std::vector<FeatureGroup>& groups() const { return groups_; }
    std::set<std::string> names() const;
    // The feature of that name, or null.
    const FeatureDeclaration* find(const std::string& name) const;

private:
    std::vector<FeatureGroup> groups_;
};

} // namespace qrv_feature_doc
