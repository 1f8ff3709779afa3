/* GenTL 1.6 C interface of the producer: types, enumerations, structures and
   the exported functions, binary compatible with consumers built against the
   standard's own header. */
#ifndef GC_TLI_CLIENT_H_
#define GC_TLI_CLIENT_H_

#include <stddef.h>
#ifndef GC_USER_DEFINED_TYPES
#include <stdint.h>
#endif

/* ---- Version ---------------------------------------------------------- */

#define GenTLMajorVersion 1
#define GenTLMinorVersion 6
#define GenTLSubMinorVersion 0

/* Packs a version into one integer that compares in version order: major from bit 24, minor from
   bit 16, subminor below. Version 1.6.0 gives 0x01060000. The order holds only while minor stays
   under 256 and subminor under 65536. */
#define GC_GENTL_HEADER_VERSION_CODE(major, minor, subminor) (((major) << 24) + ((minor) << 16) + (subminor))
#ifndef GC_GENTL_HEADER_VERSION
/* A value defined before this header is included takes precedence. */
#define GC_GENTL_HEADER_VERSION GC_GENTL_HEADER_VERSION_CODE(GenTLMajorVersion, GenTLMinorVersion, GenTLSubMinorVersion)
#endif

/* ---- Export and calling convention ------------------------------------ */

#if defined(_WIN32)
#  if defined(GCTLI_NO_DECLSPEC_STATEMENTS)
#    define GC_IMPORT_EXPORT
#  elif defined(GCTLIDLL)
/* For building the producer itself: GCTLIDLL has to be defined there, or its own functions would
   be declared as imports. */
#    define GC_IMPORT_EXPORT __declspec(dllexport)
#  else
/* What a consumer that links against the producer's import library gets. */
#    define GC_IMPORT_EXPORT __declspec(dllimport)
#  endif
#  if defined(_M_IX86) || defined(__i386__)
/* Only 32-bit x86 has several calling conventions in common use. With stdcall the called function
   removes the arguments, so a caller compiled with another convention would unbalance the stack. */
#    define GC_CALLTYPE __stdcall
#  else
#    define GC_CALLTYPE
#  endif
#elif defined(__GNUC__) && (__GNUC__ >= 4)
/* Keeps the functions exported even when the library is compiled with hidden visibility as the
   default. */
#  define GC_IMPORT_EXPORT __attribute__((visibility("default")))
#  if defined(__i386__)
/* Matches the Windows choice, so 32-bit x86 callers on both platforms let the called function
   clean up the stack. */
#    define GC_CALLTYPE __attribute__((stdcall))
#  else
#    define GC_CALLTYPE
#  endif
#else
#  error "GenTL.h: unsupported platform or compiler"
#endif

#ifndef EXTERN_C
#  ifdef __cplusplus
/* Gives a definition an unmangled name in C++, which lookup by name in a loaded library depends
   on. */
#    define EXTERN_C extern "C"
#  else
#    define EXTERN_C
#  endif
#endif

/* Starts each exported declaration: linkage, then the GC_ERROR return type, then the calling
   convention. GC_ERROR is declared further down, which works because a macro is expanded where it
   is used. */
#define GC_API GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE
/* Declares a function pointer type with the same return type and convention as GC_API.
   GC_API_P(PTLOpen)(TL_HANDLE* phTL) expands to typedef GC_ERROR(GC_CALLTYPE* PTLOpen)(TL_HANDLE*
   phTL). */
#define GC_API_P(name) typedef GC_ERROR(GC_CALLTYPE* name)

/* ---- Constants -------------------------------------------------------- */

#define GENTL_INVALID_HANDLE NULL
/* The largest uint64_t value. It serves both as a timeout that never expires and as an unlimited
   iNumToAcquire, so neither can be used as an ordinary number at this value. */
#define GENTL_INFINITE 0xFFFFFFFFFFFFFFFFULL

#ifndef GC_GENTL_DONT_USE_TYPE_DEFINITIONS
/* Transport layer types travel as strings, not as enumeration values, through the various TLTYPE
   queries. Compare their contents and mind the case: "Mixed", "Custom" and "Ethernet" are not
   written in capitals like the rest. */
#define TLTypeMixedName "Mixed"
#define TLTypeCustomName "Custom"
#define TLTypeGEVName "GEV"
#define TLTypeCLName "CL"
#define TLTypeIIDCName "IIDC"
#define TLTypeUVCName "UVC"
#define TLTypeCXPName "CXP"
#define TLTypeCLHSName "CLHS"
#define TLTypeU3VName "U3V"
#define TLTypeETHERNETName "Ethernet"
#define TLTypePCIName "PCI"
#endif

#ifndef GC_GENTL_DONT_USE_MODULE_NAMES
/* Text that PORT_INFO_MODULE reports, telling a consumer which kind of module stands behind a
   port. */
#define TLSystemModuleName "TLSystem"
#define TLInterfaceModuleName "TLInterface"
#define TLDeviceModuleName "TLDevice"
#define TLDataStreamModuleName "TLDataStream"
#define TLBufferModuleName "TLBuffer"
/* Breaks the TL prefix pattern: "Device" is the camera at the far end, while "TLDevice" is the
   producer's local module for it. */
#define TLRemoteDeviceModuleName "Device"
#endif

#ifdef __cplusplus
extern "C" {
namespace GenTL {
#endif

/* ---- Scalar types and handles ----------------------------------------- */

#ifndef GC_USER_DEFINED_TYPES
#  ifdef __cplusplus
typedef bool bool8_t;
#  else
/* C callers use one byte where C++ callers use bool, which is also one byte on the supported
   platforms, so both agree on what pbChanged points to. Whoever defines GC_USER_DEFINED_TYPES must
   supply this type and the fixed-width integers too. */
typedef uint8_t bool8_t;
#  endif
#endif

/* The handle types are all plain void pointers, so the compiler accepts one kind in place of
   another; the parameter type is only a hint to the reader. */
typedef void* TL_HANDLE;
typedef void* IF_HANDLE;
typedef void* DEV_HANDLE;
typedef void* DS_HANDLE;
/* Not limited to the remote device from DevGetPort: system, interface, device, stream and buffer
   handles can also be passed where a port is expected, giving access to that module's own
   registers. */
typedef void* PORT_HANDLE;
typedef void* BUFFER_HANDLE;
/* Names the role of a module handle in GCRegisterEvent; there is no separate call that creates
   one. */
typedef void* EVENTSRC_HANDLE;
/* Produced by GCRegisterEvent and valid until the matching GCUnregisterEvent, which takes the
   source handle and event type instead of this handle. */
typedef void* EVENT_HANDLE;

/* ---- Enumerations (always passed as int32_t) -------------------------- */

enum GC_ERROR_LIST {
  /* Zero is success and the errors below are negative, so a test for a negative result catches
     custom codes as well. */
  GC_ERR_SUCCESS = 0,
  GC_ERR_ERROR = -1001,
  GC_ERR_NOT_INITIALIZED = -1002,
  GC_ERR_NOT_IMPLEMENTED = -1003,
  GC_ERR_RESOURCE_IN_USE = -1004,
  GC_ERR_ACCESS_DENIED = -1005,
  GC_ERR_INVALID_HANDLE = -1006,
  GC_ERR_INVALID_ID = -1007,
  GC_ERR_NO_DATA = -1008,
  GC_ERR_INVALID_PARAMETER = -1009,
  GC_ERR_IO = -1010,
  /* Reported when a wait such as EventGetData runs out of time. It is an expected outcome in a
     polling loop, unlike most other errors. */
  GC_ERR_TIMEOUT = -1011,
  /* How a waiting EventGetData returns after EventKill, which lets a consumer thread tell shutdown
     from a timeout. */
  GC_ERR_ABORT = -1012,
  GC_ERR_INVALID_BUFFER = -1013,
  GC_ERR_NOT_AVAILABLE = -1014,
  GC_ERR_INVALID_ADDRESS = -1015,
  /* The caller's size was less than needed; asking again with a null buffer yields the required
     size. */
  GC_ERR_BUFFER_TOO_SMALL = -1016,
  GC_ERR_INVALID_INDEX = -1017,
  GC_ERR_PARSING_CHUNK_DATA = -1018,
  GC_ERR_INVALID_VALUE = -1019,
  GC_ERR_RESOURCE_EXHAUSTED = -1020,
  GC_ERR_OUT_OF_MEMORY = -1021,
  GC_ERR_BUSY = -1022,
  GC_ERR_AMBIGUOUS = -1023,
  /* Custom errors continue downward from here, opposite to the other lists, whose custom values go
     up from 1000. */
  GC_ERR_CUSTOM_ID = -10000
};
/* The interface passes this fixed 32-bit type because the size of a C enum is up to the compiler.
   The same reason applies to the typedef after each list below. */
typedef int32_t GC_ERROR;

enum INFO_DATATYPE_LIST {
  /* The type a query writes to piType. It tells the caller how to read the untyped bytes in
     pBuffer. */
  INFO_DATATYPE_UNKNOWN = 0,
  /* The reported size counts the terminating zero, so "GEV" takes 4 bytes. */
  INFO_DATATYPE_STRING = 1,
  /* Zero-terminated strings one after another, closed by one more zero: "a" and "b" take 5 bytes. */
  INFO_DATATYPE_STRINGLIST = 2,
  INFO_DATATYPE_INT16 = 3,
  INFO_DATATYPE_UINT16 = 4,
  INFO_DATATYPE_INT32 = 5,
  INFO_DATATYPE_UINT32 = 6,
  INFO_DATATYPE_INT64 = 7,
  INFO_DATATYPE_UINT64 = 8,
  INFO_DATATYPE_FLOAT64 = 9,
  /* Pointer, size_t and ptrdiff_t results follow the process: 8 bytes in a 64-bit one, 4 in a
     32-bit one. */
  INFO_DATATYPE_PTR = 10,
  INFO_DATATYPE_BOOL8 = 11,
  INFO_DATATYPE_SIZET = 12,
  /* Raw bytes whose length is known only from piSize; there is no terminator to look for. */
  INFO_DATATYPE_BUFFER = 13,
  INFO_DATATYPE_PTRDIFF = 14,
  /* Vendor values start here, leaving the gap below for later standard entries. */
  INFO_DATATYPE_CUSTOM_ID = 1000
};
typedef int32_t INFO_DATATYPE;

enum TL_CHAR_ENCODING_LIST {
  TL_CHAR_ENCODING_ASCII = 0,
  TL_CHAR_ENCODING_UTF8 = 1
};
typedef int32_t TL_CHAR_ENCODING;

enum TL_INFO_CMD_LIST {
  /* Every module numbers its commands from 0, so lists are not interchangeable: the display name
     is 7 here, 1 for an interface and 4 for a device. Since all commands are int32_t, passing one
     from the wrong list compiles and asks for something else. */
  TL_INFO_ID = 0,
  TL_INFO_VENDOR = 1,
  TL_INFO_MODEL = 2,
  TL_INFO_VERSION = 3,
  TL_INFO_TLTYPE = 4,
  TL_INFO_NAME = 5,
  TL_INFO_PATHNAME = 6,
  TL_INFO_DISPLAYNAME = 7,
  TL_INFO_CHAR_ENCODING = 8,
  /* Major and minor are separate queries, so a consumer can check them before relying on newer
     commands. */
  TL_INFO_GENTL_VER_MAJOR = 9,
  TL_INFO_GENTL_VER_MINOR = 10,
  TL_INFO_CUSTOM_ID = 1000
};
typedef int32_t TL_INFO_CMD;

enum INTERFACE_INFO_CMD_LIST {
  INTERFACE_INFO_ID = 0,
  INTERFACE_INFO_DISPLAYNAME = 1,
  INTERFACE_INFO_TLTYPE = 2,
  INTERFACE_INFO_CUSTOM_ID = 1000
};
typedef int32_t INTERFACE_INFO_CMD;

enum DEVICE_ACCESS_FLAGS_LIST {
  /* What a consumer asks for in IFOpenDevice. Keep it apart from the status list that follows: 2
     is read-only in both, but 3 is control here and no access there, and 4 is exclusive here and
     busy there. */
  DEVICE_ACCESS_UNKNOWN = 0,
  DEVICE_ACCESS_NONE = 1,
  DEVICE_ACCESS_READONLY = 2,
  DEVICE_ACCESS_CONTROL = 3,
  DEVICE_ACCESS_EXCLUSIVE = 4,
  DEVICE_ACCESS_CUSTOM_ID = 1000
};
typedef int32_t DEVICE_ACCESS_FLAGS;

enum DEVICE_ACCESS_STATUS_LIST {
  /* What DEVICE_INFO_ACCESS_STATUS reports. The two OPEN values describe a device that is already
     open, the earlier ones what opening it could give. */
  DEVICE_ACCESS_STATUS_UNKNOWN = 0,
  DEVICE_ACCESS_STATUS_READWRITE = 1,
  DEVICE_ACCESS_STATUS_READONLY = 2,
  DEVICE_ACCESS_STATUS_NOACCESS = 3,
  DEVICE_ACCESS_STATUS_BUSY = 4,
  DEVICE_ACCESS_STATUS_OPEN_READWRITE = 5,
  DEVICE_ACCESS_STATUS_OPEN_READONLY = 6,
  DEVICE_ACCESS_STATUS_CUSTOM_ID = 1000
};
typedef int32_t DEVICE_ACCESS_STATUS;

enum DEVICE_INFO_CMD_LIST {
  DEVICE_INFO_ID = 0,
  DEVICE_INFO_VENDOR = 1,
  DEVICE_INFO_MODEL = 2,
  DEVICE_INFO_TLTYPE = 3,
  DEVICE_INFO_DISPLAYNAME = 4,
  DEVICE_INFO_ACCESS_STATUS = 5,
  DEVICE_INFO_USER_DEFINED_NAME = 6,
  DEVICE_INFO_SERIAL_NUMBER = 7,
  DEVICE_INFO_VERSION = 8,
  /* Ticks per second of the device clock, needed to scale BUFFER_INFO_TIMESTAMP. At 125000000
     ticks per second, 250 ticks are 2000 ns. */
  DEVICE_INFO_TIMESTAMP_FREQUENCY = 9,
  DEVICE_INFO_CUSTOM_ID = 1000
};
typedef int32_t DEVICE_INFO_CMD;

enum ACQ_STOP_FLAGS_LIST {
  /* Lets the buffer being filled finish, whereas the kill flag ends the transfer at once and may
     leave that buffer incomplete. */
  ACQ_STOP_FLAGS_DEFAULT = 0,
  ACQ_STOP_FLAGS_KILL = 1,
  ACQ_STOP_FLAGS_CUSTOM_ID = 1000
};
typedef int32_t ACQ_STOP_FLAGS;

enum ACQ_START_FLAGS_LIST {
  ACQ_START_FLAGS_DEFAULT = 0,
  ACQ_START_FLAGS_CUSTOM_ID = 1000
};
typedef int32_t ACQ_START_FLAGS;

enum ACQ_QUEUE_TYPE_LIST {
  /* Buffers move from the input pool, through filling, to the output queue. These operations shift
     or drop whole groups at once; the discard ones only take buffers out of the queues, and they
     stay announced until DSRevokeBuffer. */
  ACQ_QUEUE_INPUT_TO_OUTPUT = 0,
  ACQ_QUEUE_OUTPUT_DISCARD = 1,
  ACQ_QUEUE_ALL_TO_INPUT = 2,
  /* Touches only buffers that sit in neither queue and are not being filled, for example after a
     discard, so delivered data still waiting for the consumer is kept. */
  ACQ_QUEUE_UNQUEUED_TO_INPUT = 3,
  ACQ_QUEUE_ALL_DISCARD = 4,
  ACQ_QUEUE_CUSTOM_ID = 1000
};
typedef int32_t ACQ_QUEUE_TYPE;

enum STREAM_INFO_CMD_LIST {
  STREAM_INFO_ID = 0,
  STREAM_INFO_NUM_DELIVERED = 1,
  /* Counts frames lost because no buffer was waiting in the input pool; a rising value means
     buffers are requeued too slowly or too few were announced. */
  STREAM_INFO_NUM_UNDERRUN = 2,
  STREAM_INFO_NUM_ANNOUNCED = 3,
  STREAM_INFO_NUM_QUEUED = 4,
  STREAM_INFO_NUM_AWAIT_DELIVERY = 5,
  STREAM_INFO_NUM_STARTED = 6,
  /* Meaningful only when STREAM_INFO_DEFINES_PAYLOADSIZE is true. Otherwise the consumer takes the
     buffer size from the remote device's PayloadSize feature. */
  STREAM_INFO_PAYLOAD_SIZE = 7,
  STREAM_INFO_IS_GRABBING = 8,
  STREAM_INFO_DEFINES_PAYLOADSIZE = 9,
  STREAM_INFO_TLTYPE = 10,
  STREAM_INFO_NUM_CHUNKS_MAX = 11,
  /* Number of buffers to announce before DSStartAcquisition can succeed. */
  STREAM_INFO_BUF_ANNOUNCE_MIN = 12,
  /* Applies to memory the consumer supplies. With an alignment of 64, an address of 0x1040 fits
     and 0x1050 does not. */
  STREAM_INFO_BUF_ALIGNMENT = 13,
  STREAM_INFO_FLOW_TABLE = 14,
  STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR = 15,
  STREAM_INFO_CUSTOM_ID = 1000
};
typedef int32_t STREAM_INFO_CMD;

enum BUFFER_INFO_CMD_LIST {
  BUFFER_INFO_BASE = 0,
  BUFFER_INFO_SIZE = 1,
  /* Hands back the pPrivate value given when the buffer was announced, so a consumer can find its
     own object from a handle. */
  BUFFER_INFO_USER_PTR = 2,
  BUFFER_INFO_TIMESTAMP = 3,
  BUFFER_INFO_NEW_DATA = 4,
  BUFFER_INFO_IS_QUEUED = 5,
  BUFFER_INFO_IS_ACQUIRING = 6,
  BUFFER_INFO_IS_INCOMPLETE = 7,
  BUFFER_INFO_TLTYPE = 8,
  /* Bytes written so far or in the last fill, as opposed to BUFFER_INFO_SIZE, the full capacity. A
     buffer of 1000 bytes that received 600 reports 600 here. */
  BUFFER_INFO_SIZE_FILLED = 9,
  BUFFER_INFO_WIDTH = 10,
  BUFFER_INFO_HEIGHT = 11,
  BUFFER_INFO_XOFFSET = 12,
  BUFFER_INFO_YOFFSET = 13,
  BUFFER_INFO_XPADDING = 14,
  BUFFER_INFO_YPADDING = 15,
  BUFFER_INFO_FRAMEID = 16,
  BUFFER_INFO_IMAGEPRESENT = 17,
  BUFFER_INFO_IMAGEOFFSET = 18,
  BUFFER_INFO_PAYLOADTYPE = 19,
  /* The number can be interpreted only together with BUFFER_INFO_PIXELFORMAT_NAMESPACE, since
     namespaces assign codes independently. */
  BUFFER_INFO_PIXELFORMAT = 20,
  BUFFER_INFO_PIXELFORMAT_NAMESPACE = 21,
  /* For images of variable height, the number of lines that really arrived, which may be less than
     BUFFER_INFO_HEIGHT. */
  BUFFER_INFO_DELIVERED_IMAGEHEIGHT = 22,
  BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE = 23,
  BUFFER_INFO_CHUNKLAYOUTID = 24,
  BUFFER_INFO_FILENAME = 25,
  BUFFER_INFO_PIXEL_ENDIANNESS = 26,
  BUFFER_INFO_DATA_SIZE = 27,
  /* Already in nanoseconds, so it must not be scaled by the timestamp frequency. */
  BUFFER_INFO_TIMESTAMP_NS = 28,
  BUFFER_INFO_DATA_LARGER_THAN_BUFFER = 29,
  BUFFER_INFO_CONTAINS_CHUNKDATA = 30,
  /* True for memory made of several segments, which then has to be walked with the segment queries
     instead of one base address. */
  BUFFER_INFO_IS_COMPOSITE = 31,
  BUFFER_INFO_CUSTOM_ID = 1000
};
typedef int32_t BUFFER_INFO_CMD;

enum BUFFER_PART_INFO_CMD_LIST {
  /* Numbered apart from BUFFER_INFO_CMD although many names match: 10 is the width of a buffer but
     the source ID of a part. */
  BUFFER_PART_INFO_BASE = 0,
  BUFFER_PART_INFO_DATA_SIZE = 1,
  BUFFER_PART_INFO_DATA_TYPE = 2,
  /* Holds a PARTDATATYPE_ID, which decides whether the geometry queries make sense for the part. */
  BUFFER_PART_INFO_DATA_FORMAT = 3,
  BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE = 4,
  BUFFER_PART_INFO_WIDTH = 5,
  BUFFER_PART_INFO_HEIGHT = 6,
  BUFFER_PART_INFO_XOFFSET = 7,
  BUFFER_PART_INFO_YOFFSET = 8,
  BUFFER_PART_INFO_XPADDING = 9,
  BUFFER_PART_INFO_SOURCE_ID = 10,
  BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT = 11,
  BUFFER_PART_INFO_REGION_ID = 12,
  BUFFER_PART_INFO_DATA_PURPOSE_ID = 13,
  BUFFER_PART_INFO_CUSTOM_ID = 1000
};
typedef int32_t BUFFER_PART_INFO_CMD;

enum PAYLOADTYPE_INFO_IDS {
  PAYLOAD_TYPE_UNKNOWN = 0,
  PAYLOAD_TYPE_IMAGE = 1,
  PAYLOAD_TYPE_RAW_DATA = 2,
  PAYLOAD_TYPE_FILE = 3,
  PAYLOAD_TYPE_CHUNK_DATA = 4, /* deprecated since 1.5 */
  PAYLOAD_TYPE_JPEG = 5,
  PAYLOAD_TYPE_JPEG2000 = 6,
  PAYLOAD_TYPE_H264 = 7,
  PAYLOAD_TYPE_CHUNK_ONLY = 8,
  PAYLOAD_TYPE_DEVICE_SPECIFIC = 9,
  /* Tells the consumer to ask DSGetNumBufferParts and then describe each part separately, since
     one width and height cannot cover them all. */
  PAYLOAD_TYPE_MULTI_PART = 10,
  PAYLOAD_TYPE_GENDC = 11,
  PAYLOAD_TYPE_CUSTOM_ID = 1000
};
typedef int32_t PAYLOADTYPE_INFO_ID;

enum PIXELFORMAT_NAMESPACE_IDS {
  /* Selects the table that a pixel format number belongs to. */
  PIXELFORMAT_NAMESPACE_UNKNOWN = 0,
  PIXELFORMAT_NAMESPACE_GEV = 1,
  PIXELFORMAT_NAMESPACE_IIDC = 2,
  PIXELFORMAT_NAMESPACE_PFNC_16BIT = 3,
  PIXELFORMAT_NAMESPACE_PFNC_32BIT = 4,
  PIXELFORMAT_NAMESPACE_CUSTOM_ID = 1000
};
typedef int32_t PIXELFORMAT_NAMESPACE_ID;

enum PIXELENDIANNESS_IDS {
  PIXELENDIANNESS_UNKNOWN = 0,
  PIXELENDIANNESS_LITTLE = 1,
  PIXELENDIANNESS_BIG = 2
};
typedef int32_t PIXELENDIANNESS_ID;

enum PARTDATATYPE_IDS {
  PART_DATATYPE_UNKNOWN = 0,
  PART_DATATYPE_2D_IMAGE = 1,
  /* A planar part holds one plane, so a complete image spans two, three or four parts according to
     this type. */
  PART_DATATYPE_2D_PLANE_BIPLANAR = 2,
  PART_DATATYPE_2D_PLANE_TRIPLANAR = 3,
  PART_DATATYPE_2D_PLANE_QUADPLANAR = 4,
  PART_DATATYPE_3D_IMAGE = 5,
  PART_DATATYPE_3D_PLANE_BIPLANAR = 6,
  PART_DATATYPE_3D_PLANE_TRIPLANAR = 7,
  PART_DATATYPE_3D_PLANE_QUADPLANAR = 8,
  PART_DATATYPE_CONFIDENCE_MAP = 9,
  PART_DATATYPE_JPEG = 10,
  PART_DATATYPE_JPEG2000 = 11,
  PART_DATATYPE_CUSTOM_ID = 1000
};
typedef int32_t PARTDATATYPE_ID;

enum PORT_INFO_CMD_LIST {
  PORT_INFO_ID = 0,
  PORT_INFO_VENDOR = 1,
  PORT_INFO_MODEL = 2,
  PORT_INFO_TLTYPE = 3,
  PORT_INFO_MODULE = 4,
  /* Byte order is given by two separate flags, and the consumer needs it to interpret multi-byte
     register values it reads through the port. */
  PORT_INFO_LITTLE_ENDIAN = 5,
  PORT_INFO_BIG_ENDIAN = 6,
  PORT_INFO_ACCESS_READ = 7,
  PORT_INFO_ACCESS_WRITE = 8,
  PORT_INFO_ACCESS_NA = 9,
  PORT_INFO_ACCESS_NI = 10,
  PORT_INFO_VERSION = 11,
  PORT_INFO_PORTNAME = 12,
  PORT_INFO_CUSTOM_ID = 1000
};
typedef int32_t PORT_INFO_CMD;

enum URL_SCHEME_IDS {
  /* The description file lies in the port's own register space and is fetched with GCReadPort,
     using the register address and size from URL_INFO_CMD. */
  URL_SCHEME_LOCAL = 0,
  URL_SCHEME_HTTP = 1,
  URL_SCHEME_FILE = 2,
  URL_SCHEME_CUSTOM_ID = 1000
};
typedef int32_t URL_SCHEME_ID;

enum URL_INFO_CMD_LIST {
  URL_INFO_URL = 0,
  URL_INFO_SCHEMA_VER_MAJOR = 1,
  URL_INFO_SCHEMA_VER_MINOR = 2,
  URL_INFO_FILE_VER_MAJOR = 3,
  URL_INFO_FILE_VER_MINOR = 4,
  URL_INFO_FILE_VER_SUBMINOR = 5,
  /* Comes as a raw 20-byte digest, not as hexadecimal text. A consumer can use it to recognize a
     description it has already cached. */
  URL_INFO_FILE_SHA1_HASH = 6,
  URL_INFO_FILE_REGISTER_ADDRESS = 7,
  URL_INFO_FILE_SIZE = 8,
  URL_INFO_SCHEME = 9,
  URL_INFO_FILENAME = 10,
  URL_INFO_CUSTOM_ID = 1000
};
typedef int32_t URL_INFO_CMD;

enum EVENT_TYPE_LIST {
  EVENT_ERROR = 0,
  /* Its data has a fixed layout, EVENT_NEW_BUFFER_DATA; the other types are best taken apart with
     EventGetDataInfo. */
  EVENT_NEW_BUFFER = 1,
  EVENT_FEATURE_INVALIDATE = 2,
  EVENT_FEATURE_CHANGE = 3,
  EVENT_REMOTE_DEVICE = 4,
  EVENT_MODULE = 5,
  EVENT_CUSTOM_ID = 1000
};
typedef int32_t EVENT_TYPE;

enum EVENT_INFO_CMD_LIST {
  EVENT_EVENT_TYPE = 0,
  EVENT_NUM_IN_QUEUE = 1,
  EVENT_NUM_FIRED = 2,
  /* Size that is large enough for any EventGetData result of this event, so one allocation can
     serve a whole wait loop. */
  EVENT_SIZE_MAX = 3,
  EVENT_INFO_DATA_SIZE_MAX = 4,
  EVENT_INFO_CUSTOM_ID = 1000
};
typedef int32_t EVENT_INFO_CMD;

enum EVENT_DATA_INFO_CMD_LIST {
  /* EVENT_DATA_NUMID asks for the same identifier as a number, which spares parsing the text. */
  EVENT_DATA_ID = 0,
  EVENT_DATA_VALUE = 1,
  EVENT_DATA_NUMID = 2,
  EVENT_DATA_CUSTOM_ID = 1000
};
typedef int32_t EVENT_DATA_INFO_CMD;

enum FLOW_INFO_CMD_LIST {
  /* Smallest size a composite buffer's segment for this flow needs; flows and segments are matched
     by index. */
  FLOW_INFO_SIZE = 0,
  FLOW_INFO_CUSTOM_ID = 1000
};
typedef int32_t FLOW_INFO_CMD;

enum SEGMENT_INFO_CMD_LIST {
  /* Mirrors the buffer queries for one segment, with its own numbers: 2 means incomplete here but
     the user pointer in BUFFER_INFO_CMD. */
  SEGMENT_INFO_BASE = 0,
  SEGMENT_INFO_SIZE = 1,
  SEGMENT_INFO_IS_INCOMPLETE = 2,
  SEGMENT_INFO_SIZE_FILLED = 3,
  SEGMENT_INFO_DATA_SIZE = 4,
  SEGMENT_INFO_CUSTOM_ID = 1000
};
typedef int32_t SEGMENT_INFO_CMD;

/* ---- Structures: byte packed, consumers index arrays with these sizes -- */

#pragma pack(push, 1)

typedef struct S_EVENT_NEW_BUFFER {
  /* Packed size is two pointers: 16 bytes in a 64-bit process, 8 in a 32-bit one. Adding a field
     would break consumers that pass this size to EventGetData. */
  BUFFER_HANDLE BufferHandle;
  void* pUserPointer;
} EVENT_NEW_BUFFER_DATA;

typedef struct S_PORT_REGISTER_STACK_ENTRY {
  /* One register access in a stacked call. The caller owns pBuffer, which must hold Size bytes; an
     entry takes 24 bytes in a 64-bit process and 16 in a 32-bit one. */
  uint64_t Address;
  void* pBuffer;
  size_t Size;
} PORT_REGISTER_STACK_ENTRY;

typedef struct S_SINGLE_CHUNK_DATA {
  uint64_t ChunkID;
  /* Counted from the start of the buffer, so the chunk's data begins at the buffer base plus this
     offset and runs for ChunkLength bytes. */
  ptrdiff_t ChunkOffset;
  size_t ChunkLength;
} SINGLE_CHUNK_DATA;

typedef struct S_DS_BUFFER_INFO_STACKED {
  /* Packing matters here: 4 + 4 + 8 + 8 + 4 gives 28 bytes in a 64-bit process, while natural
     alignment would pad to 32 and shift every array entry after the first. */
  BUFFER_INFO_CMD iInfoCmd;
  INFO_DATATYPE iType;
  void* pBuffer;
  size_t iSize;
  /* Outcome of this single query. The call as a whole can succeed while one entry fails, so check
     it before using pBuffer. */
  GC_ERROR iResult;
} DS_BUFFER_INFO_STACKED;

/* iResult before iType: the order consumers are compiled with. */
typedef struct S_DS_BUFFER_PART_INFO_STACKED {
  /* Each entry names its own part, so one call can gather facts about several parts. The fields
     add up to 32 bytes in a 64-bit process and 24 in a 32-bit one. */
  uint32_t iPartIndex;
  BUFFER_PART_INFO_CMD iInfoCmd;
  GC_ERROR iResult;
  INFO_DATATYPE iType;
  void* pBuffer;
  size_t iSize;
} DS_BUFFER_PART_INFO_STACKED;

#pragma pack(pop)

/* ---- Library and system module ---------------------------------------- */

GC_API GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
/* Refers to the last failed call in the calling thread, so ask from the thread that saw the error
   and before making further calls. */
GC_API GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize);
/* Comes before the other calls except GCGetInfo and GCGetLastError, and is paired with GCCloseLib
   once the handles are closed. */
GC_API GCInitLib(void);
GC_API GCCloseLib(void);
GC_API TLOpen(TL_HANDLE* phTL);
GC_API TLClose(TL_HANDLE hTL);
/* Queries with a piSize are usually made twice: a null pBuffer returns the needed size, then a
   second call fills a buffer of that size. On input piSize is the capacity, on output the bytes
   used. */
GC_API TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces);
/* Indexes run from 0 to the count minus 1 and refer to the list made by the last
   TLUpdateInterfaceList, so with a count of 2 only 0 and 1 are valid. */
GC_API TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize);
/* Works from the ID alone, so an interface can be examined before it is opened. */
GC_API TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                          void* pBuffer, size_t* piSize);
GC_API TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface);
/* Refreshes the list that the count and ID queries read, so it is called before them; the timeout
   is in milliseconds. pbChanged says whether the list differs from the previous one. */
GC_API TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout);

/* ---- Interface module ------------------------------------------------- */

GC_API IFClose(IF_HANDLE hIface);
GC_API IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices);
GC_API IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize);
/* Same order as for interfaces: update, count, fetch IDs, then open. An ID fetched before an
   update may no longer be present afterwards. */
GC_API IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout);
GC_API IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                       void* pBuffer, size_t* piSize);
/* The flag is a request from DEVICE_ACCESS_FLAGS_LIST, not a status. The handle written to
   phDevice is released with DevClose. */
GC_API IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag, DEV_HANDLE* phDevice);
GC_API IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem);

/* ---- Device module ---------------------------------------------------- */

GC_API DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice);
GC_API DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams);
/* Stream IDs need no update call first, because a device's streams do not come from a discovery
   list. */
GC_API DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize);
GC_API DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream);
GC_API DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API DevClose(DEV_HANDLE hDevice);
GC_API DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface);

/* ---- Data stream and buffer ------------------------------------------- */

GC_API DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer);
/* Here the producer allocates and frees the memory; with DSAnnounceBuffer it belongs to the
   consumer and must stay valid until the buffer is revoked. */
GC_API DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer);
GC_API DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation);
/* iNumToAcquire counts buffers, with GENTL_INFINITE for no limit. Announced buffers still have to
   be queued to receive data. */
GC_API DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire);
GC_API DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags);
GC_API DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer);
GC_API DSClose(DS_HANDLE hDataStream);
/* Returns the memory and private pointers from the announcement so the consumer can free its own
   memory. A buffer must be out of the queues before it is revoked. */
GC_API DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate);
/* Announcing alone does not make a buffer available. It has to be queued for its first fill and
   again after each delivery once its data has been used. */
GC_API DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer);
GC_API DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                       void* pBuffer, size_t* piSize);
/* piNumChunks counts array entries, not bytes: capacity on input, entries filled on output. A null
   pChunkData asks only for the count. */
GC_API DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData,
                            size_t* piNumChunks);
GC_API DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice);
GC_API DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts);
GC_API DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                           BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
/* ppSegments and piSizes are parallel arrays of iNumSegments entries, where entry i of each
   describes the same segment. */
GC_API DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments, size_t* piSizes,
                                 void* pPrivate, BUFFER_HANDLE* phBuffer);
/* Answers several queries in one call. iNumInfos is the number of packed entries, and each entry
   receives its own type, size and result. */
GC_API DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                              size_t iNumInfos);
GC_API DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                  DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos);
GC_API DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows);
GC_API DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                     void* pBuffer, size_t* piSize);
GC_API DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments);
/* iSegmentIndex must be below the count from DSGetNumBufferSegments. */
GC_API DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                              SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

/* ---- Ports ------------------------------------------------------------ */

GC_API GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize);
/* piSize gives the bytes to write and returns the bytes written, so it has to be set again before
   reusing the variable. */
GC_API GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize);
GC_API GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize);
GC_API GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs);
/* Replaces parsing the URL text of GCGetPortURL, and covers ports that offer several descriptions;
   iURLIndex runs below GCGetNumPortURLs. */
GC_API GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                        void* pBuffer, size_t* piSize);
/* On return piNumEntries holds how many entries succeeded. If 5 were passed and 3 comes back, the
   fourth one failed. */
GC_API GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries);
GC_API GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries);

/* ---- Events ----------------------------------------------------------- */

GC_API GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent);
/* Identifies the registration by source and type, so a source can have just one registration for
   each event type. */
GC_API GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID);
/* Waits up to iTimeout milliseconds for one queued event and removes it. For new buffers the
   result is the handle to use with DSGetBufferInfo and later DSQueueBuffer. */
GC_API EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout);
/* Only decodes bytes already fetched with EventGetData: pInBuffer and iInSize are that call's
   output, and nothing is taken from the queue. */
GC_API EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                        INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize);
GC_API EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API EventFlush(EVENT_HANDLE hEvent);
/* Ends one waiting EventGetData with GC_ERR_ABORT; call it before joining a thread that waits with
   GENTL_INFINITE. */
GC_API EventKill(EVENT_HANDLE hEvent);

/* ---- Function pointers for dynamic loading ---------------------------- */

GC_API_P(PGCGetInfo)(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
/* Each pointer type is the exported function's name with a P in front. Parameters must match the
   declaration above exactly, because a looked-up address is cast to this type and the compiler
   cannot check the match. */
GC_API_P(PGCGetLastError)(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize);
GC_API_P(PGCInitLib)(void);
GC_API_P(PGCCloseLib)(void);
GC_API_P(PTLOpen)(TL_HANDLE* phTL);
GC_API_P(PTLClose)(TL_HANDLE hTL);
GC_API_P(PTLGetInfo)(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API_P(PTLGetNumInterfaces)(TL_HANDLE hTL, uint32_t* piNumIfaces);
GC_API_P(PTLGetInterfaceID)(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize);
GC_API_P(PTLGetInterfaceInfo)(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                              void* pBuffer, size_t* piSize);
GC_API_P(PTLOpenInterface)(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface);
GC_API_P(PTLUpdateInterfaceList)(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout);

/* Interface functions take the handle that PTLOpenInterface's function returned, so all pointers
   used together must come from one loaded producer. */
GC_API_P(PIFClose)(IF_HANDLE hIface);
GC_API_P(PIFGetInfo)(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                     size_t* piSize);
GC_API_P(PIFGetNumDevices)(IF_HANDLE hIface, uint32_t* piNumDevices);
GC_API_P(PIFGetDeviceID)(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize);
GC_API_P(PIFUpdateDeviceList)(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout);
GC_API_P(PIFGetDeviceInfo)(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                           void* pBuffer, size_t* piSize);
GC_API_P(PIFOpenDevice)(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag,
                        DEV_HANDLE* phDevice);
GC_API_P(PIFGetParentTL)(IF_HANDLE hIface, TL_HANDLE* phSystem);

GC_API_P(PDevGetPort)(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice);
GC_API_P(PDevGetNumDataStreams)(DEV_HANDLE hDevice, uint32_t* piNumDataStreams);
GC_API_P(PDevGetDataStreamID)(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize);
GC_API_P(PDevOpenDataStream)(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream);
GC_API_P(PDevGetInfo)(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                      size_t* piSize);
GC_API_P(PDevClose)(DEV_HANDLE hDevice);
GC_API_P(PDevGetParentIF)(DEV_HANDLE hDevice, IF_HANDLE* phIface);

/* A consumer that supports older producers should expect lookups of newer stream functions to find
   nothing and test each pointer before calling. */
GC_API_P(PDSAnnounceBuffer)(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate,
                            BUFFER_HANDLE* phBuffer);
GC_API_P(PDSAllocAndAnnounceBuffer)(DS_HANDLE hDataStream, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer);
GC_API_P(PDSFlushQueue)(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation);
GC_API_P(PDSStartAcquisition)(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire);
GC_API_P(PDSStopAcquisition)(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags);
GC_API_P(PDSGetInfo)(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                     size_t* piSize);
GC_API_P(PDSGetBufferID)(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer);
GC_API_P(PDSClose)(DS_HANDLE hDataStream);
GC_API_P(PDSRevokeBuffer)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate);
GC_API_P(PDSQueueBuffer)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer);
GC_API_P(PDSGetBufferInfo)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd,
                           INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API_P(PDSGetBufferChunkData)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData,
                                size_t* piNumChunks);
GC_API_P(PDSGetParentDev)(DS_HANDLE hDataStream, DEV_HANDLE* phDevice);
GC_API_P(PDSGetNumBufferParts)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts);
GC_API_P(PDSGetBufferPartInfo)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                               BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API_P(PDSAnnounceCompositeBuffer)(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments, size_t* piSizes,
                                     void* pPrivate, BUFFER_HANDLE* phBuffer);
GC_API_P(PDSGetBufferInfoStacked)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                                  size_t iNumInfos);
GC_API_P(PDSGetBufferPartInfoStacked)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                      DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos);
GC_API_P(PDSGetNumFlows)(DS_HANDLE hDataStream, uint32_t* piNumFlows);
GC_API_P(PDSGetFlowInfo)(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                         void* pBuffer, size_t* piSize);
GC_API_P(PDSGetNumBufferSegments)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments);
GC_API_P(PDSGetBufferSegmentInfo)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                  SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

/* The port functions serve every module, so loading this one set covers system, interface, device,
   stream and remote device registers. */
GC_API_P(PGCReadPort)(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize);
GC_API_P(PGCWritePort)(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize);
GC_API_P(PGCGetPortURL)(PORT_HANDLE hPort, char* sURL, size_t* piSize);
GC_API_P(PGCGetPortInfo)(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                         size_t* piSize);
GC_API_P(PGCGetNumPortURLs)(PORT_HANDLE hPort, uint32_t* piNumURLs);
GC_API_P(PGCGetPortURLInfo)(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                            void* pBuffer, size_t* piSize);
GC_API_P(PGCReadPortStacked)(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries);
GC_API_P(PGCWritePortStacked)(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries);

GC_API_P(PGCRegisterEvent)(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent);
GC_API_P(PGCUnregisterEvent)(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID);
GC_API_P(PEventGetData)(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout);
GC_API_P(PEventGetDataInfo)(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize);
GC_API_P(PEventGetInfo)(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                        size_t* piSize);
GC_API_P(PEventFlush)(EVENT_HANDLE hEvent);
/* Pointers of these types go stale when the library is unloaded, so waits have to be ended and
   events unregistered before that. */
GC_API_P(PEventKill)(EVENT_HANDLE hEvent);

#ifdef __cplusplus
} /* namespace GenTL */
} /* extern "C" */
#endif

#endif /* GC_TLI_CLIENT_H_ */
