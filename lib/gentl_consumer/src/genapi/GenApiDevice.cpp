/*
 * Drives a port's GenApi document through Aravis, with a check of each feature's kind before it is
 * set or executed. open() reads the document and builds the Aravis device, on which the other
 * methods then work. Lookups by name end in a node, kind_of() classifies it from a table, and a
 * mismatch is answered in words without touching the port. Errors from Aravis arrive in a GError
 * that each method turns into text or clears before it returns.
 */
#include <gentl_consumer/GenApiDevice.h>

#include <arv.h>

#include <sstream>

namespace GenTL::Consumer {
namespace {

// The GError's message, or nothing when there is none; clears the error.
std::optional<std::string> take_error(GError*& error)
{
    if (error == nullptr)
        return std::nullopt;
    // Clearing frees the message, so the text is copied first. The clear also nulls the caller's
    // pointer, which can then be used for another call.
    std::string text = error->message != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

ArvGcFeatureNode* feature_node(ArvDevice* device, const std::string& name, GError** error)
{
    ArvGcNode* node = arv_device_get_feature(device, name.c_str());
    // A document also holds nodes that are no features, so the cast below needs the type check;
    // both cases give the same message.
    if (node == nullptr || !ARV_IS_GC_FEATURE_NODE(node)) {
        g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_FEATURE_NOT_FOUND, "no feature named %s", name.c_str());
        return nullptr;
    }
    return ARV_GC_FEATURE_NODE(node);
}

// The kinds a feature node may be, in GenApi's words, with the article they take; the first that fits names it
// (an enumeration is an integer too, a register of a number a register too).
struct feature_kind {
    gboolean (*is)(gpointer node);
    const char* article;
    const char* name;
    // False makes set() refuse the kind before it asks Aravis to write.
    bool has_value; // one that text sets
};
// The ARV_IS macros have no address, so these functions wrap them for the table's pointers.
gboolean is_enumeration(gpointer node) { return ARV_IS_GC_ENUMERATION(node); }
gboolean is_boolean(gpointer node) { return ARV_IS_GC_BOOLEAN(node); }
gboolean is_command(gpointer node) { return ARV_IS_GC_COMMAND(node); }
gboolean is_float(gpointer node) { return ARV_IS_GC_FLOAT(node); }
gboolean is_integer(gpointer node) { return ARV_IS_GC_INTEGER(node); }
gboolean is_string(gpointer node) { return ARV_IS_GC_STRING(node); }
gboolean is_register(gpointer node) { return ARV_IS_GC_REGISTER(node); }
gboolean is_category(gpointer node) { return ARV_IS_GC_CATEGORY(node); }
gboolean is_port(gpointer node) { return ARV_IS_GC_PORT(node); }
// The order also decides what set() accepts: an integer held in a register matches Integer first.
// Were Register placed before it, has_value would be false and set() would refuse the feature.
constexpr feature_kind feature_kinds[] = {
    {is_enumeration, "an", "Enumeration", true}, {is_boolean, "a", "Boolean", true},
    {is_command, "a", "Command", false},         {is_float, "a", "Float", true},
    {is_integer, "an", "Integer", true},         {is_string, "a", "String", true},
    {is_register, "a", "Register", false},       {is_category, "a", "Category", false},
    {is_port, "a", "Port", false},
};

// "Width is an Integer, not a command"; `what` says what it is not.
std::string not_a(const std::string& name, const feature_kind* kind, const char* what)
{
    return kind == nullptr ? name + " is not " + what : name + " is " + kind->article + " " + kind->name + ", not " + what;
}

const feature_kind* kind_of(ArvGcFeatureNode* node)
{
    for (const feature_kind& kind : feature_kinds)
        if (kind.is(node))
            return &kind;
    // The node is a feature of none of the listed kinds; set() and execute() then refuse it
    // without naming a kind.
    return nullptr;
}

template <typename T>
std::optional<T> with_error(std::string* error_text, GError*& error, T value)
{
    // With an error set, the value from the getter means nothing and is dropped; a caller that
    // passed no error_text just gets an empty optional.
    if (auto text = take_error(error)) {
        if (error_text != nullptr)
            *error_text = std::move(*text);
        return std::nullopt;
    }
    return value;
}

} // namespace

std::unique_ptr<GenApiDevice> GenApiDevice::open(const PortFunctions& functions, PORT_HANDLE hPort, std::string& error)
{
    // On failure read_port_document has already filled error, so nothing is added here.
    std::optional<std::string> read = read_port_document(functions, hPort, error);
    if (!read)
        return nullptr;
    std::string document = *std::move(read);
    // Held on the heap so that its address stays the same when ownership moves into the
    // GenApiDevice, since the Aravis device is created with a pointer to it.
    auto access = std::make_unique<QrvPortAccess>(QrvPortAccess{functions.ReadPort, functions.WritePort, hPort});
    ArvDevice* device = qrv_port_device_new(access.get(), document.data(), document.size());
    if (device == nullptr) {
        error = "Aravis could not load the document";
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. From here the object owns the
    // device's reference.
    return std::unique_ptr<GenApiDevice>(new GenApiDevice(device, std::move(access), std::move(document)));
}

GenApiDevice::GenApiDevice(ArvDevice* device, std::unique_ptr<QrvPortAccess> access, std::string document)
    : device_(device), access_(std::move(access)), document_(std::move(document))
{
}

GenApiDevice::~GenApiDevice()
{
    // Members are destroyed after this body, so the port access outlives this release of the
    // device.
    g_object_unref(device_);
}

std::optional<std::string> GenApiDevice::set(const std::string& name, const std::string& value)
{
    GError* error = nullptr;
    ArvGcFeatureNode* node = feature_node(device_, name, &error);
    // A missing node falls through to take_error, which gives "no feature named X". The early
    // return is for a node that was found, so error is still null there and nothing is left to
    // free.
    if (const feature_kind* kind = node != nullptr ? kind_of(node) : nullptr; node != nullptr && (!kind || !kind->has_value))
        return not_a(name, kind, "a value");
    if (node != nullptr)
        arv_gc_feature_node_set_value_from_string(node, value.c_str(), &error);
    return take_error(error);
}

std::optional<std::string> GenApiDevice::execute(const std::string& name)
{
    GError* error = nullptr;
    ArvGcFeatureNode* node = feature_node(device_, name, &error);
    // Checked before the cast to a command; a found node of another kind gets the wording of
    // not_a, such as "Width is an Integer, not a command".
    if (node != nullptr && !ARV_IS_GC_COMMAND(node))
        return not_a(name, kind_of(node), "a command");
    if (node != nullptr)
        arv_gc_command_execute(ARV_GC_COMMAND(node), &error);
    return take_error(error);
}

std::optional<std::string> GenApiDevice::kind(const std::string& name)
{
    GError* error = nullptr;
    ArvGcFeatureNode* node = feature_node(device_, name, &error);
    // The answer has no room for a message, so an unknown name just becomes an empty optional.
    g_clear_error(&error);
    const feature_kind* kind = node != nullptr ? kind_of(node) : nullptr;
    if (kind == nullptr)
        return std::nullopt;
    return kind->name;
}

std::optional<GenApiDevice::limits<int64_t>> GenApiDevice::integer_limits(const std::string& name)
{
    ArvGcNode* node = arv_device_get_feature(device_, name.c_str());
    // An enumeration passes the integer test too, so it is excluded by hand to agree with kind().
    // The type test is false for null, which covers an unknown name.
    if (!ARV_IS_GC_INTEGER(node) || ARV_IS_GC_ENUMERATION(node))
        return std::nullopt;
    GError* error = nullptr;
    const gint64 minimum = arv_gc_integer_get_min(ARV_GC_INTEGER(node), &error);
    // The second read is skipped once the first has failed, because GLib does not allow a call
    // with an error already set. The 0 does not reach the caller: with_error returns nothing in
    // that case.
    const gint64 maximum = error == nullptr ? arv_gc_integer_get_max(ARV_GC_INTEGER(node), &error) : 0;
    return with_error<limits<int64_t>>(nullptr, error, {minimum, maximum});
}

std::optional<GenApiDevice::limits<double>> GenApiDevice::float_limits(const std::string& name)
{
    ArvGcNode* node = arv_device_get_feature(device_, name.c_str());
    if (!ARV_IS_GC_FLOAT(node))
        return std::nullopt;
    GError* error = nullptr;
    const double minimum = arv_gc_float_get_min(ARV_GC_FLOAT(node), &error);
    // As for integers, a failed minimum skips the maximum, and one unreadable limit discards both.
    const double maximum = error == nullptr ? arv_gc_float_get_max(ARV_GC_FLOAT(node), &error) : 0.0;
    return with_error<limits<double>>(nullptr, error, {minimum, maximum});
}

std::vector<std::string> GenApiDevice::entries(const std::string& name)
{
    ArvGcNode* node = arv_device_get_feature(device_, name.c_str());
    if (!ARV_IS_GC_ENUMERATION(node))
        return {};
    GError* error = nullptr;
    guint count = 0;
    // The caller owns the returned array but not the strings in it, so the names are copied and
    // g_free releases the array alone.
    const char** names = arv_gc_enumeration_dup_available_string_values(ARV_GC_ENUMERATION(node), &count, &error);
    g_clear_error(&error);
    // A failed call may give a null array; the length is then 0 and the list stays empty.
    std::vector<std::string> entries(names, names + (names != nullptr ? count : 0));
    g_free(names);
    return entries;
}

std::optional<std::string> GenApiDevice::get(const std::string& name, std::string* error_text)
{
    GError* error = nullptr;
    const char* text = nullptr;
    if (ArvGcFeatureNode* node = feature_node(device_, name, &error))
        text = arv_gc_feature_node_get_value_as_string(node, &error);
    // A null text becomes an empty string, because std::string cannot be built from null. If an
    // error is set, with_error discards that string.
    return with_error(error_text, error, std::string(text != nullptr ? text : ""));
}

std::optional<int64_t> GenApiDevice::get_integer(const std::string& name, std::string* error_text)
{
    GError* error = nullptr;
    const gint64 value = arv_device_get_integer_feature_value(device_, name.c_str(), &error);
    // T is named because gint64 and int64_t can be different types, and deduction would then give
    // another optional.
    return with_error<int64_t>(error_text, error, value);
}

std::optional<double> GenApiDevice::get_float(const std::string& name, std::string* error_text)
{
    GError* error = nullptr;
    const double value = arv_device_get_float_feature_value(device_, name.c_str(), &error);
    return with_error(error_text, error, value);
}

bool GenApiDevice::is_writable(const std::string& name)
{
    GError* error = nullptr;
    ArvGcFeatureNode* node = feature_node(device_, name, &error);
    // An unknown name is answered by the null node below; its error has to go first, as the lock
    // query needs a null pointer.
    g_clear_error(&error);
    if (node == nullptr || arv_gc_feature_node_get_actual_access_mode(node) == ARV_GC_ACCESS_MODE_RO)
        return false;
    // The access mode alone is not enough: a feature that may be written can be locked at the
    // moment. A failed query counts as locked.
    const bool locked = arv_gc_feature_node_is_locked(node, &error);
    return take_error(error) == std::nullopt && !locked;
}

NodeMapWalk GenApiDevice::walk()
{
    const std::vector<std::string> fed = event_fed_nodes(document_);
    std::vector<const char*> skip;
    // Pointers into fed, not copies, so fed has to live and stay unchanged until qrv_walk_features
    // returns.
    for (const std::string& name : fed)
        skip.push_back(name.c_str());
    QrvFeatureReadReport report{};
    qrv_walk_features(device_, skip.data(), skip.size(), &report);
    NodeMapWalk walk;
    walk.features_read = report.features_read;
    walk.registers_measured = report.registers_measured;
    std::istringstream failures(report.failures != nullptr ? report.failures : "");
    for (std::string line; std::getline(failures, line);)
        walk.failures.push_back(line);
    std::istringstream values(report.values != nullptr ? report.values : "");
    for (std::string line; std::getline(values, line);) {
        // The split is at the first tab, so later tabs stay in the value. A line without one is
        // stored as a name with an empty value.
        const size_t tab = line.find('\t');
        walk.values[line.substr(0, tab)] = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    }
    // Both texts were copied into the streams above, so the report can be released here.
    qrv_free_report(&report);
    return walk;
}

std::optional<std::string> GenApiDevice::move_selectors()
{
    char* failures = qrv_move_selectors(device_);
    if (failures == nullptr)
        return std::nullopt;
    // Copied before g_free, since the C string belongs to this method once qrv_move_selectors
    // returns it.
    std::string text = failures;
    g_free(failures);
    return text;
}

} // namespace GenTL::Consumer
