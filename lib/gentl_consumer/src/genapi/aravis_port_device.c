/*
 * Wraps a set of port read and write functions as an Aravis device, so that Aravis can evaluate a
 * GenICam XML description over them. The feature walk goes through the node tree that Aravis
 * builds from the XML, reads each node it can and collects values, failures and counters in a
 * report. A second walk moves writable selectors to their last value, which lets a caller repeat
 * the feature walk on the same device under another selection. Both walks need the device that
 * qrv_port_device_new returns, since only then are the access functions and the node tree in
 * place.
 */
#include <gentl_consumer/aravis_port_device.h>

#include <arv.h>

#include <string.h>

/* ---- The device: register accesses of Aravis become port accesses. */

typedef struct {
    /* Must stay the first member: GObject casts between the parent and this struct by address. */
    ArvDevice parent;
    /* Copied from the caller by value; the port and functions it refers to must stay usable as
       long as the device is. */
    QrvPortAccess access;
    /* Owned reference, NULL until qrv_port_device_new has parsed the XML. */
    ArvGc* genicam;
} QrvPortDevice;

typedef struct {
    ArvDeviceClass parent_class;
} QrvPortDeviceClass;

G_DEFINE_TYPE(QrvPortDevice, qrv_port_device, ARV_TYPE_DEVICE)

#define QRV_PORT_DEVICE(object) ((QrvPortDevice*)(object))

static gboolean report_port_error(GC_ERROR status, const char* what, guint64 address, GError** error)
{
    if (status == GC_ERR_SUCCESS)
        return TRUE;
    /* Keeps the GLib convention that FALSE comes with an error set. A status of -1001 on a read at
       0x1f0 gives "GCReadPort at 0x1f0 failed: -1001". */
    g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR, "%s at 0x%" G_GINT64_MODIFIER "x failed: %d",
                what, address, (int)status);
    return FALSE;
}

static gboolean port_read_memory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError** error)
{
    const QrvPortAccess* access = &QRV_PORT_DEVICE(device)->access;
    /* The port function takes the size through a pointer to size_t, so the 32-bit argument needs a
       local copy. */
    size_t io_size = size;
    return report_port_error(access->read_port(access->port, address, buffer, &io_size), "GCReadPort", address, error);
}

static gboolean port_write_memory(ArvDevice* device, guint64 address, guint32 size, void* buffer, GError** error)
{
    const QrvPortAccess* access = &QRV_PORT_DEVICE(device)->access;
    size_t io_size = size;
    return report_port_error(access->write_port(access->port, address, buffer, &io_size), "GCWritePort", address,
                             error);
}

static gboolean port_read_register(ArvDevice* device, guint64 address, guint32* value, GError** error)
{
    /* A register is a four-byte memory access, so both kinds share one path to the port and one
       error format. */
    return port_read_memory(device, address, sizeof *value, value, error);
}

static gboolean port_write_register(ArvDevice* device, guint64 address, guint32 value, GError** error)
{
    return port_write_memory(device, address, sizeof value, &value, error);
}

static ArvGc* port_get_genicam(ArvDevice* device)
{
    /* Lends the pointer without adding a reference; callers such as tree_root must not release it. */
    return QRV_PORT_DEVICE(device)->genicam;
}

static void qrv_port_device_finalize(GObject* object)
{
    /* Copes with NULL, which is the state when parsing failed and the constructor drops the
       half-built device. */
    g_clear_object(&QRV_PORT_DEVICE(object)->genicam);
    /* The parent's finalize comes last because it tears down the instance itself. */
    G_OBJECT_CLASS(qrv_port_device_parent_class)->finalize(object);
}

/* Runs inside g_object_new, before the access functions are known; no port access may happen until
   they are copied in. */
static void qrv_port_device_init(QrvPortDevice* device)
{
    memset(&device->access, 0, sizeof device->access);
    device->genicam = NULL;
}

static void qrv_port_device_class_init(QrvPortDeviceClass* klass)
{
    /* Aravis reaches the port only through these overrides: evaluating a node ends in one of the
       four access functions. */
    ArvDeviceClass* device_class = ARV_DEVICE_CLASS(klass);
    G_OBJECT_CLASS(klass)->finalize = qrv_port_device_finalize;
    device_class->read_memory = port_read_memory;
    device_class->write_memory = port_write_memory;
    device_class->read_register = port_read_register;
    device_class->write_register = port_write_register;
    device_class->get_genicam = port_get_genicam;
}

/* ---- Reading every feature. */

static void note_failure(QrvFeatureReadReport* report, GString* failures, const char* name, const char* how,
                         GError* error)
{
    /* Counts failures, not nodes: a register whose length and value both fail adds two. The error
       stays the caller's to clear, and may be NULL when a getter gave no text without reporting
       why. */
    report->features_failed++;
    g_string_append_printf(failures, "%s (%s): %s\n", name, how, error != NULL ? error->message : "no value");
}

/* The typed getter of the node's interface; FALSE when it reported an error. */
static gboolean read_typed(ArvGcFeatureNode* node, GError** error)
{
    /* Enumerations go first because they also implement the integer interface in Aravis and would
       otherwise be read as plain integers. The values are discarded; only whether the getter
       reports an error matters. */
    if (ARV_IS_GC_ENUMERATION(node)) {
        arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(node), error);
    } else if (ARV_IS_GC_BOOLEAN(node)) {
        arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), error);
    } else if (ARV_IS_GC_STRING(node)) {
        arv_gc_string_get_value(ARV_GC_STRING(node), error);
    } else if (ARV_IS_GC_FLOAT(node)) {
        arv_gc_float_get_value(ARV_GC_FLOAT(node), error);
        /* Stops at the first error, because a GError that is already set must not be passed to
           another call. */
        if (*error == NULL) {
            arv_gc_float_get_min(ARV_GC_FLOAT(node), error);
        }
        if (*error == NULL) {
            arv_gc_float_get_max(ARV_GC_FLOAT(node), error);
        }
    } else if (ARV_IS_GC_INTEGER(node)) {
        arv_gc_integer_get_value(ARV_GC_INTEGER(node), error);
        if (*error == NULL) {
            arv_gc_integer_get_min(ARV_GC_INTEGER(node), error);
        }
        if (*error == NULL) {
            arv_gc_integer_get_max(ARV_GC_INTEGER(node), error);
        }
    }
    /* Needs a non-NULL error pointer whose target starts as NULL. A node of none of these kinds
       passes. */
    return *error == NULL;
}

static gboolean is_readable_feature(ArvGcFeatureNode* node)
{
    /* Categories and ports hold no value, and a command is executed rather than read. */
    if (ARV_IS_GC_CATEGORY(node) || ARV_IS_GC_PORT(node) || ARV_IS_GC_COMMAND(node))
        return FALSE;
    return arv_gc_feature_node_get_actual_access_mode(node) != ARV_GC_ACCESS_MODE_WO;
}

typedef struct {
    const char* const* names;
    size_t count;
} SkipList;

/* Matches whole names, case included: an entry "Gain" does not skip "GainRaw". */
static gboolean is_skipped(const SkipList* skip, const char* name)
{
    for (size_t i = 0; i < skip->count; i++) {
        if (strcmp(skip->names[i], name) == 0)
            return TRUE;
    }
    return FALSE;
}

/* State shared by the whole recursion; qrv_walk_features owns both strings and hands their text to
   the report at the end. */
typedef struct {
    const SkipList* skip;
    QrvFeatureReadReport* report;
    GString* failures;
    GString* values;
} Walk;

/* A browser asks every Register node for its length, whatever its port: a length must be readable
 * even where the register's value is not. */
static void measure_register(ArvGcFeatureNode* node, Walk* walk)
{
    if (!ARV_IS_GC_REGISTER(node))
        return;
    GError* error = NULL;
    arv_gc_register_get_length(ARV_GC_REGISTER(node), &error);
    if (error != NULL) {
        note_failure(walk->report, walk->failures, arv_gc_feature_node_get_name(node), "length", error);
        g_clear_error(&error);
        return;
    }
    walk->report->registers_measured++;
}

/* A Register node that no value interface reads: Aravis has no text form of it, so its bytes are read. */
static gboolean is_plain_register(ArvGcFeatureNode* node)
{
    return ARV_IS_GC_REGISTER(node) && !ARV_IS_GC_INTEGER(node) && !ARV_IS_GC_FLOAT(node) && !ARV_IS_GC_STRING(node);
}

static void read_plain_register(ArvGcFeatureNode* node, Walk* walk)
{
    const char* name = arv_gc_feature_node_get_name(node);
    GError* error = NULL;
    const guint64 length = arv_gc_register_get_length(ARV_GC_REGISTER(node), &error);
    /* g_malloc0 returns NULL for zero bytes, so an empty register gets one byte; NULL then means
       only that the length could not be read. */
    guint8* bytes = error == NULL ? g_malloc0(length > 0 ? length : 1) : NULL;
    if (bytes != NULL)
        arv_gc_register_get(ARV_GC_REGISTER(node), bytes, length, &error);
    if (error != NULL) {
        note_failure(walk->report, walk->failures, name, "bytes", error);
        g_clear_error(&error);
    } else {
        g_string_append_printf(walk->values, "%s\t", name);
        /* Two hex digits per byte in address order: bytes 0x0a and 0xff print as "0aff". */
        for (guint64 i = 0; i < length; i++)
            g_string_append_printf(walk->values, "%02x", bytes[i]);
        g_string_append_c(walk->values, '\n');
        walk->report->features_read++;
    }
    g_free(bytes);
}

static void read_feature(ArvGcFeatureNode* node, Walk* walk)
{
    const char* name = arv_gc_feature_node_get_name(node);
    /* Comes before the skip and availability tests, so a skipped register still has its length
       checked and can count as both measured and skipped. */
    measure_register(node, walk);
    if (is_skipped(walk->skip, name)) {
        walk->report->features_skipped++;
        return;
    }
    GError* error = NULL;
    /* A node that is absent or unavailable without an error leaves no trace in the report, neither
       as read nor as failed. */
    if (!arv_gc_feature_node_is_implemented(node, &error) || !arv_gc_feature_node_is_available(node, &error)) {
        if (error != NULL) {
            note_failure(walk->report, walk->failures, name, "availability", error);
            g_clear_error(&error);
        }
        return;
    }
    if (!is_readable_feature(node))
        return;
    if (is_plain_register(node)) {
        read_plain_register(node, walk);
        return;
    }
    const char* text = arv_gc_feature_node_get_value_as_string(node, &error);
    if (error != NULL || text == NULL) {
        note_failure(walk->report, walk->failures, name, "as string", error);
        g_clear_error(&error);
        return;
    }
    /* Written before the typed read, so a feature whose limits fail keeps its value line but
       counts as failed, not read. */
    g_string_append_printf(walk->values, "%s\t%s\n", name, text);
    if (!read_typed(node, &error)) {
        note_failure(walk->report, walk->failures, name, "typed", error);
        g_clear_error(&error);
        return;
    }
    walk->report->features_read++;
}

static void read_subtree(ArvDomNode* parent, Walk* walk)
{
    /* Depth first, in document order. Feature nodes are not descended into, and children of other
       kinds are ignored. */
    for (ArvDomNode* child = arv_dom_node_get_first_child(parent); child != NULL;
         child = arv_dom_node_get_next_sibling(child)) {
        /* Group nodes are feature nodes too, but only hold others. */
        if (ARV_IS_GC_GROUP_NODE(child))
            read_subtree(child, walk);
        else if (ARV_IS_GC_FEATURE_NODE(child))
            read_feature(ARV_GC_FEATURE_NODE(child), walk);
    }
}

static ArvDomNode* tree_root(ArvDevice* device)
{
    return ARV_DOM_NODE(arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(arv_device_get_genicam(device))));
}

ArvDevice* qrv_port_device_new(const QrvPortAccess* access, const char* xml, size_t size)
{
    QrvPortDevice* device = g_object_new(qrv_port_device_get_type(), NULL);
    device->access = *access;
    device->genicam = arv_gc_new(ARV_DEVICE(device), xml, size);
    /* Covers both no result and a document without a root element. Dropping the only reference
       finalizes the device and releases the tree too, and the later walks can rely on a root. */
    if (device->genicam == NULL || arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(device->genicam)) == NULL) {
        g_object_unref(device);
        return NULL;
    }
    /* With these policies Aravis may answer repeated reads from its cache, and it reports values
       out of range and accesses the node's mode forbids as errors. */
    arv_gc_set_register_cache_policy(device->genicam, ARV_REGISTER_CACHE_POLICY_ENABLE);
    arv_gc_set_range_check_policy(device->genicam, ARV_RANGE_CHECK_POLICY_ENABLE);
    arv_gc_set_access_check_policy(device->genicam, ARV_ACCESS_CHECK_POLICY_ENABLE);
    return ARV_DEVICE(device);
}

void qrv_walk_features(ArvDevice* device, const char* const* skip, size_t skip_count, QrvFeatureReadReport* report)
{
    const SkipList skip_list = {skip, skip_count};
    /* Overwrites the string pointers without freeing them, so a report being reused must go
       through qrv_free_report first. */
    memset(report, 0, sizeof *report);
    Walk walk = {&skip_list, report, g_string_new(NULL), g_string_new(NULL)};
    read_subtree(tree_root(device), &walk);
    /* Passes the buffer on to the report; with no failures it is an empty string, not NULL. */
    report->failures = g_string_free(walk.failures, FALSE);
    report->values = g_string_free(walk.values, FALSE);
}

int qrv_read_all_features(const QrvPortAccess* access, const char* xml, size_t size, const char* const* skip,
                          size_t skip_count, QrvFeatureReadReport* report)
{
    /* Done before the device is created, so that after a -1 the report holds NULL strings and can
       still be given to qrv_free_report. */
    memset(report, 0, sizeof *report);
    ArvDevice* device = qrv_port_device_new(access, xml, size);
    if (device == NULL)
        return -1;
    qrv_walk_features(device, skip, skip_count, report);
    g_object_unref(device);
    return 0;
}

/* ---- Moving the selectors. */

static void move_selector(ArvGcFeatureNode* node, GString* failures)
{
    GError* error = NULL;
    /* The interface test must precede the selector cast. Nodes that fail a condition are left as
       they are, and an error from these checks is dropped rather than listed. */
    if (!ARV_IS_GC_SELECTOR(node) || !arv_gc_selector_is_selector(ARV_GC_SELECTOR(node)) ||
        !arv_gc_feature_node_is_implemented(node, &error) || !arv_gc_feature_node_is_available(node, &error) ||
        arv_gc_feature_node_get_actual_access_mode(node) != ARV_GC_ACCESS_MODE_RW ||
        arv_gc_feature_node_is_locked(node, &error)) {
        g_clear_error(&error);
        return;
    }
    if (ARV_IS_GC_ENUMERATION(node)) {
        guint count = 0;
        gint64* values = arv_gc_enumeration_dup_available_int_values(ARV_GC_ENUMERATION(node), &count, &error);
        /* Takes the last available entry: with values 0, 1 and 4 it selects 4. An empty list
           changes nothing. */
        if (error == NULL && count > 0)
            arv_gc_enumeration_set_int_value(ARV_GC_ENUMERATION(node), values[count - 1], &error);
        g_free(values);
    } else if (ARV_IS_GC_INTEGER(node)) {
        /* An integer selector goes to its current maximum, so a range of 0 to 3 ends at 3. */
        const gint64 max = arv_gc_integer_get_max(ARV_GC_INTEGER(node), &error);
        if (error == NULL)
            arv_gc_integer_set_value(ARV_GC_INTEGER(node), max, &error);
    }
    if (error != NULL) {
        g_string_append_printf(failures, "%s (select): %s\n", arv_gc_feature_node_get_name(node), error->message);
        g_clear_error(&error);
    }
}

static void move_selectors_of(ArvDomNode* parent, GString* failures)
{
    for (ArvDomNode* child = arv_dom_node_get_first_child(parent); child != NULL;
         child = arv_dom_node_get_next_sibling(child)) {
        if (ARV_IS_GC_GROUP_NODE(child))
            move_selectors_of(child, failures);
        else if (ARV_IS_GC_FEATURE_NODE(child))
            move_selector(ARV_GC_FEATURE_NODE(child), failures);
    }
}

char* qrv_move_selectors(ArvDevice* device)
{
    GString* failures = g_string_new(NULL);
    move_selectors_of(tree_root(device), failures);
    /* With nothing recorded the second argument is TRUE, which frees the buffer and returns NULL;
       otherwise the caller gets the text and must g_free it. */
    return g_string_free(failures, failures->len == 0);
}

void qrv_free_report(QrvFeatureReadReport* report)
{
    g_free(report->failures);
    g_free(report->values);
    /* Resetting the pointers makes a second call harmless; the counters keep their values. */
    report->failures = NULL;
    report->values = NULL;
}
