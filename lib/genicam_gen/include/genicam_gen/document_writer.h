#pragma once
// Writes the nodes of a node list into a document that already exists, rather than into a fresh one.
#include <pugixml.hpp>

#include <genicam_gen/node_list.h>

namespace genicam_gen {

// `document`'s first child is taken as the RegisterDescription root (a document parsed without its
// declaration). A node whose Name an element of the root or of its Groups carries rewrites that element in
// place, whatever its kind; any other node is appended as the root's last child. Nodes are written in list
// order, each searched for after the ones before it are written. A node holding no kind throws
// std::bad_variant_access and leaves the nodes before it written.
void write_or_merge_nodes(const node_list& list, pugi::xml_node document);

}  // namespace genicam_gen
