/* The GenTL headers must compile as plain C; the sizes seen from C are
   compared with the C++ ones at run time. */
#include <GenTL/GenTL.h>
#include <GenTL/GenTL_producer_ext.h>

#include "gentl_header_c_check.h"

#if UINTPTR_MAX == UINT64_MAX
/* A 64-bit build must give these sizes exactly. The 28 bytes of DS_BUFFER_INFO_STACKED are no
   multiple of 8, so padding the struct to 8-byte alignment would break the check. */
_Static_assert(sizeof(EVENT_NEW_BUFFER_DATA) == 16, "EVENT_NEW_BUFFER_DATA");
_Static_assert(sizeof(PORT_REGISTER_STACK_ENTRY) == 24, "PORT_REGISTER_STACK_ENTRY");
_Static_assert(sizeof(SINGLE_CHUNK_DATA) == 24, "SINGLE_CHUNK_DATA");
_Static_assert(sizeof(DS_BUFFER_INFO_STACKED) == 28, "DS_BUFFER_INFO_STACKED");
_Static_assert(sizeof(DS_BUFFER_PART_INFO_STACKED) == 32, "DS_BUFFER_PART_INFO_STACKED");
#else
/* With 32-bit pointers each of the five structs is 8 bytes smaller than above. */
_Static_assert(sizeof(EVENT_NEW_BUFFER_DATA) == 8, "EVENT_NEW_BUFFER_DATA");
_Static_assert(sizeof(PORT_REGISTER_STACK_ENTRY) == 16, "PORT_REGISTER_STACK_ENTRY");
_Static_assert(sizeof(SINGLE_CHUNK_DATA) == 16, "SINGLE_CHUNK_DATA");
_Static_assert(sizeof(DS_BUFFER_INFO_STACKED) == 20, "DS_BUFFER_INFO_STACKED");
_Static_assert(sizeof(DS_BUFFER_PART_INFO_STACKED) == 24, "DS_BUFFER_PART_INFO_STACKED");
#endif
_Static_assert(sizeof(bool8_t) == 1, "bool8_t");

struct GentlHeaderCSizes gentl_header_c_sizes(void) {
  /* The initializers are positional, so their order must follow the fields of GentlHeaderCSizes.
     Most fields share the type size_t, and a swap would compile without complaint. */
  struct GentlHeaderCSizes sizes = {
      sizeof(EVENT_NEW_BUFFER_DATA),  sizeof(PORT_REGISTER_STACK_ENTRY),   sizeof(SINGLE_CHUNK_DATA),
      sizeof(DS_BUFFER_INFO_STACKED), sizeof(DS_BUFFER_PART_INFO_STACKED), sizeof(bool8_t),
      GC_ERR_CUSTOM_ID,               INFO_DATATYPE_HCY_SIZET3};
  return sizes;
}
