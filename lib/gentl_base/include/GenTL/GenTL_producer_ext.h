/* This producer's additions to the GenTL interface: its own info commands and
   data type, its exports beyond the standard's 64 functions, and the environment
   variable a consumer sets. */
#ifndef GENTL_PRODUCER_EXT_H_
#define GENTL_PRODUCER_EXT_H_

#include <GenTL/GenTL.h>

/* The environment variable that names the configuration file whose devices a new
   system holds (TLOpen); set but empty, it counts as unset. */
#define HCY_CONFIG_FILE_VARIABLE "QRV_ZEVIZIV_INIT_FILE"

#ifdef __cplusplus
extern "C" {
namespace GenTL {
#endif

/* Producer-specific STREAM_INFO_CMD values, from the standard's custom range. */
enum STREAM_INFO_CMD_HCY_LIST {
  STREAM_INFO_HCY_NUM_TRANSMISSION_DROP = 1000,             /* UINT64 */
  STREAM_INFO_HCY_NUM_ANNOUNCED_QUEUED_AWAITDELIVERY = 1001, /* INFO_DATATYPE_HCY_SIZET3 */
  STREAM_INFO_HCY_NUM_TRANSFORM_QUEUE_OVERRUN = 1002         /* UINT64 */
};

/* Producer-specific INFO_DATATYPE value: three consecutive size_t values. */
enum INFO_DATATYPE_HCY_LIST {
  INFO_DATATYPE_HCY_SIZET3 = 1001
};

/* Counted initialisation beside the exclusive GCInitLib. */
GC_API GCInitLibShared(void);

/* Diagnostics: report the live handles / live objects and return their number. */
GC_IMPORT_EXPORT uint64_t HandleMapCount(void);
GC_IMPORT_EXPORT uint64_t ObjectTrackerCount(void);

/* Registry of virtual interfaces and devices; a null string counts as empty. */
GC_IMPORT_EXPORT void DoAddDevice(const char* model_name, const char* serial_number, const char* device_version,
                                  const char* user_defined_name);
GC_IMPORT_EXPORT void DoAddDevices(int count, const char* model_name);
GC_IMPORT_EXPORT void DoAddInterface(const char* name);
GC_IMPORT_EXPORT void DoResetEnumeration(const char* tl_type);
GC_IMPORT_EXPORT void DoResetForTests(void);

GC_API_P(PGCInitLibShared)(void);
typedef uint64_t (*PHandleMapCount)(void);
typedef uint64_t (*PObjectTrackerCount)(void);
typedef void (*PDoAddDevice)(const char* model_name, const char* serial_number, const char* device_version,
                             const char* user_defined_name);
typedef void (*PDoAddDevices)(int count, const char* model_name);
typedef void (*PDoAddInterface)(const char* name);
typedef void (*PDoResetEnumeration)(const char* tl_type);
typedef void (*PDoResetForTests)(void);

#ifdef __cplusplus
} /* namespace GenTL */
} /* extern "C" */
#endif

#endif /* GENTL_PRODUCER_EXT_H_ */
