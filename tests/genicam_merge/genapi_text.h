#pragma once
#include <string>
#include <string_view>

namespace genicam_merge_test {

// A GenApi document with `body` as the content of its RegisterDescription root, headed by `model`.
std::string genapi_document(std::string_view body, std::string_view model = "Base");

// The text parsed and printed again as the merge prints documents: no declaration, no comments.
std::string reprinted(std::string_view text);

}  // namespace genicam_merge_test
