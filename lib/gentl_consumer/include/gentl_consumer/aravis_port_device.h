#pragma once
/* An Aravis device whose register accesses go to one GenTL port through GCReadPort and
 * GCWritePort, so that Aravis' GenApi evaluates a document the way a consumer's GenApi would. */
#include <GenTL/GenTL.h>

#include <stddef.h>

#ifdef __cplusplus
/* C++ sees the GenTL types in their namespace. */
#define QRV_GENTL(name) GenTL::name
extern "C" {
#else
#define QRV_GENTL(name) name
#endif

struct _ArvDevice;

typedef struct QrvPortAccess {
    QRV_GENTL(PGCReadPort) read_port;
    QRV_GENTL(PGCWritePort) write_port;
    QRV_GENTL(PORT_HANDLE) port;
} QrvPortAccess;

typedef struct QrvFeatureReadReport {
    int features_read;      /* feature nodes whose value was read */
    int features_failed;    /* reads that reported an error */
    int features_skipped;   /* nodes named in the skip list, whose value is not read */
    int registers_measured; /* Register nodes whose length was read */
    char* failures;         /* one line per failed read; free with qrv_free_report */
    char* values;           /* "name\tvalue" per line for each feature read; free with qrv_free_report */
} QrvFeatureReadReport;

/* Walks the device's tree as a node-map browser of a strict GenApi does: asks every Register node
 * for its length, and reads every implemented, available, readable feature node (as a string and
 * through its typed getter) except the `skip_count` nodes named in `skip`. */
void qrv_walk_features(struct _ArvDevice* device, const char* const* skip, size_t skip_count,
                       QrvFeatureReadReport* report);

/* Walks a new device over `xml` (qrv_port_device_new). Returns 0 when the document loaded, -1 when
 * Aravis could not make a GenApi tree of it. */
int qrv_read_all_features(const QrvPortAccess* access, const char* xml, size_t size, const char* const* skip,
                          size_t skip_count, QrvFeatureReadReport* report);

void qrv_free_report(QrvFeatureReadReport* report);

/* Moves every available, writable selector to its last value (an Integer to its maximum, an
 * Enumeration to its last available entry), as a browser that shows each selected feature does.
 * Failures are appended, one per line, to a string to free with g_free; NULL when there are none. */
char* qrv_move_selectors(struct _ArvDevice* device);

/* An Aravis device whose GenICam tree is `xml` and whose register accesses go to the port, so that
 * features are reached by name through Aravis' device API. It evaluates the document as a strict
 * consumer does: registers cached unless the document says otherwise, range and access checks on.
 * NULL when Aravis could not make a GenApi tree of the document. Release it with g_object_unref. */
struct _ArvDevice* qrv_port_device_new(const QrvPortAccess* access, const char* xml, size_t size);

#ifdef __cplusplus
}
#endif
