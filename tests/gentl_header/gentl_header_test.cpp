/*
 * Compares the struct sizes and two constants reported by a function compiled as C with what C++
 * sees under the GenTL namespace. A definition that depends on the language then fails at run
 * time, even if each side compiles on its own.
 */
#include <GenTL/GenTL.h>
#include <GenTL/GenTL_producer_ext.h>

#include <gtest/gtest.h>

#include "gentl_header_c_check.h"

// A C consumer and a C++ consumer must agree on every layout the header defines.
TEST(GenTLHeader, CAndCppSeeTheSameLayouts) {
  const GentlHeaderCSizes c = gentl_header_c_sizes();
  EXPECT_EQ(c.event_new_buffer_data, sizeof(GenTL::EVENT_NEW_BUFFER_DATA));
  EXPECT_EQ(c.port_register_stack_entry, sizeof(GenTL::PORT_REGISTER_STACK_ENTRY));
  EXPECT_EQ(c.single_chunk_data, sizeof(GenTL::SINGLE_CHUNK_DATA));
  EXPECT_EQ(c.ds_buffer_info_stacked, sizeof(GenTL::DS_BUFFER_INFO_STACKED));
  EXPECT_EQ(c.ds_buffer_part_info_stacked, sizeof(GenTL::DS_BUFFER_PART_INFO_STACKED));
  EXPECT_EQ(c.bool8, sizeof(GenTL::bool8_t));
  EXPECT_EQ(c.custom_error, GenTL::GC_ERR_CUSTOM_ID);
  EXPECT_EQ(c.hcy_sizet3, GenTL::INFO_DATATYPE_HCY_SIZET3);
}
