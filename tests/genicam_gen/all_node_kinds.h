#pragma once
#include <memory>

#include <genicam_gen/node_list.h>
#include <genicam_gen/register_description_info.h>

namespace genicam_gen_test {

// A Port named "Device" and one node of each of the seventeen kinds, linked so that every link resolves
// and most optional fields are set.
std::unique_ptr<genicam_gen::node_list> make_all_node_kinds_list();

genicam_gen::register_description_info make_test_header();

}  // namespace genicam_gen_test
