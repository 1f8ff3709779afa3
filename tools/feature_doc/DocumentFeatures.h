#pragma once
#include <set>
#include <string>
#include <vector>

namespace qrv_feature_doc {

// What a GenApi document says of one feature, as written in it.
struct FeatureDeclaration {
    std::string name;
    std::string type; // the node's element: Integer, Float, Boolean, Enumeration, Command, String, IntReg, ...
    std::string unit;
    std::string representation;
    std::vector<std::string> entries; // an enumeration's entry names, in the document's order
    bool single_precision = false;    // a Float whose value is a 4-byte FloatReg
};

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

private:
    std::vector<FeatureGroup> groups_;
};

} // namespace qrv_feature_doc
