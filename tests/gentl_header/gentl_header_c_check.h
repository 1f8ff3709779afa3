#ifndef GENTL_HEADER_C_CHECK_H_
#define GENTL_HEADER_C_CHECK_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the C translation unit sees of the GenTL headers. */
struct GentlHeaderCSizes {
  size_t event_new_buffer_data;
  size_t port_register_stack_entry;
  size_t single_chunk_data;
  size_t ds_buffer_info_stacked;
  size_t ds_buffer_part_info_stacked;
  size_t bool8;
  int32_t custom_error;
  int32_t hcy_sizet3;
};

struct GentlHeaderCSizes gentl_header_c_sizes(void);

#ifdef __cplusplus
}
#endif

#endif
