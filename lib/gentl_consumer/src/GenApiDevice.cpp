/*
 * Evaluates a port's GenApi document through Aravis and gives its features as text or numbers.
 * open() turns the port's URL into the document, and the document into an Aravis device that reads
 * and writes through the port's functions. The other methods work on that device, finding features
 * by name. Aravis reports trouble in a GError, which the helpers turn into optional text, so
 * callers deal in strings.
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
    // The message belongs to the GError, so it is copied before the clear frees it and resets the
    // caller's pointer to null.
    std::string text = error->message != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

ArvGcFeatureNode* feature_node(ArvDevice* device, const std::string& name, GError** error)
{
    ArvGcNode* node = arv_device_get_feature(device, name.c_str());
    if (node == nullptr || !ARV_IS_GC_FEATURE_NODE(node)) {
        g_set_error(error, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_FEATURE_NOT_FOUND, "no feature named %s", name.c_str());
        return nullptr;
    }
    return ARV_GC_FEATURE_NODE(node);
}

template <typename T>
std::optional<T> with_error(std::string* error_text, GError*& error, T value)
{
    // An error wins over the value, which is dropped even if the getter returned one.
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
    std::vector<std::string> failures;
    const LocalUrl url = parse_local_url(read_port_url(functions, hPort, failures));
    if (url.port_name.empty()) {
        // An empty list means that the URL was read but lacks the expected form; otherwise the
        // first entry tells which call failed.
        error = failures.empty() ? "the port has no local URL" : failures.front();
        return nullptr;
    }
    std::string document(url.length, '\0');
    size_t size = url.length;
    if (GC_ERROR status = functions.ReadPort(hPort, url.address, document.data(), &size); status != GC_ERR_SUCCESS) {
        error = "GCReadPort of the document failed: " + std::to_string(status);
        return nullptr;
    }
    auto access = std::make_unique<QrvPortAccess>(QrvPortAccess{functions.ReadPort, functions.WritePort, hPort});
    ArvDevice* device = qrv_port_device_new(access.get(), document.data(), document.size());
    if (device == nullptr) {
        error = "Aravis could not load the document";
        return nullptr;
    }
    // make_unique cannot reach the private constructor. Moving the unique_ptr leaves the
    // QrvPortAccess at the address given to qrv_port_device_new.
    return std::unique_ptr<GenApiDevice>(new GenApiDevice(device, std::move(access), std::move(document)));
}

GenApiDevice::GenApiDevice(ArvDevice* device, std::unique_ptr<QrvPortAccess> access, std::string document)
    : device_(device), access_(std::move(access)), document_(std::move(document))
{
}

GenApiDevice::~GenApiDevice()
{
    // The body runs before the members are destroyed, so access_ still exists while the device is
    // released.
    g_object_unref(device_);
}

std::optional<std::string> GenApiDevice::set(const std::string& name, const std::string& value)
{
    GError* error = nullptr;
    // When the lookup fails, error is already set and the write is skipped, so take_error gives
    // the lookup's message.
    if (ArvGcFeatureNode* node = feature_node(device_, name, &error))
        arv_gc_feature_node_set_value_from_string(node, value.c_str(), &error);
    return take_error(error);
}

std::optional<std::string> GenApiDevice::execute(const std::string& name)
{
    GError* error = nullptr;
    arv_device_execute_command(device_, name.c_str(), &error);
    return take_error(error);
}

std::optional<std::string> GenApiDevice::get(const std::string& name, std::string* error_text)
{
    GError* error = nullptr;
    const char* text = nullptr;
    if (ArvGcFeatureNode* node = feature_node(device_, name, &error))
        text = arv_gc_feature_node_get_value_as_string(node, &error);
    return with_error(error_text, error, std::string(text != nullptr ? text : ""));
}

std::optional<int64_t> GenApiDevice::get_integer(const std::string& name, std::string* error_text)
{
    GError* error = nullptr;
    const gint64 value = arv_device_get_integer_feature_value(device_, name.c_str(), &error);
    // The explicit type converts gint64 to int64_t, so the optional matches the return type even
    // where the two are distinct types.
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
    // GLib expects a null error on entry, so the lookup's error is dropped before the lock query
    // reuses the variable.
    g_clear_error(&error);
    if (node == nullptr || arv_gc_feature_node_get_actual_access_mode(node) == ARV_GC_ACCESS_MODE_RO)
        return false;
    const bool locked = arv_gc_feature_node_is_locked(node, &error);
    // A lock state that cannot be read counts as not writable.
    return take_error(error) == std::nullopt && !locked;
}

NodeMapWalk GenApiDevice::walk()
{
    const std::vector<std::string> fed = event_fed_nodes(document_);
    std::vector<const char*> skip;
    // These pointers refer into the strings of fed, which has to stay unchanged until the walk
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
        // A line of Width, a tab and 640 has its tab at index 5 and stores 640 under Width.
        // Without a tab the whole line is the name and the value is empty.
        const size_t tab = line.find('\t');
        walk.values[line.substr(0, tab)] = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    }
    qrv_free_report(&report);
    return walk;
}

std::optional<std::string> GenApiDevice::move_selectors()
{
    char* failures = qrv_move_selectors(device_);
    if (failures == nullptr)
        return std::nullopt;
    std::string text = failures;
    g_free(failures);
    return text;
}

bool GenApiDevice::is_command(const std::string& name)
{
    return ARV_IS_GC_COMMAND(arv_device_get_feature(device_, name.c_str()));
}

} // namespace GenTL::Consumer
