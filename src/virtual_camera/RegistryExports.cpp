// The exports that change the registry of virtual interfaces and devices and every open system.
// They need no initialisation and report nothing; a null string counts as empty.
#include "gentl_producer/ExportFrame.h"
#include "virtual_camera/VirtualInterfaceRegistry.h"

#include <GenTL/GenTL_producer_ext.h>

namespace {

using namespace GenTL::Producer;

constexpr ExportRules registry_rules{.check_initialized = false, .store_last_error = false};

// Constructing a std::string from a null pointer is undefined, hence the test first.
std::string text_or_empty(const char* text)
{
    return text == nullptr ? std::string() : std::string(text);
}

// The export frame keeps exceptions and traces in one place; the result goes nowhere.
template <typename Inputs, typename Change>
void run_registry_export(std::string_view name, Inputs&& inputs, Change&& change) noexcept
{
    // The change has no error to give, so a default one satisfies run_export. This function is
    // noexcept: an exception that got past the frame would end the program.
    run_export({name, registry_rules}, std::forward<Inputs>(inputs), [&]() -> GenTL::Error {
        change(VirtualCamera::interface_registry());
        return {};
    });
}

} // namespace

// Adds a single device through the same registry call as DoAddDevices, with the count fixed at 1.
GC_IMPORT_EXPORT void GenTL::DoAddDevice(const char* model_name, const char* serial_number, const char* device_version,
                                         const char* user_defined_name)
{
    run_registry_export(
        "GenTL::DoAddDevice",
        [&] {
            // The trace takes the caller's raw pointers; text_or_empty is applied only for the
            // registry.
            return TraceArg::join({TraceArg::text("model_name", model_name),
                                   TraceArg::text("serial_number", serial_number),
                                   TraceArg::text("device_version", device_version),
                                   TraceArg::text("user_defined_name", user_defined_name)});
        },
        [&](VirtualCamera::virtual_interface_registry& registry) {
            // The four texts are matched by position: model, serial, version, user-defined name.
            // All are strings, so swapping two would still compile and mix up the device's
            // identity.
            registry.add_devices(1, {text_or_empty(model_name), text_or_empty(serial_number),
                                     text_or_empty(device_version), text_or_empty(user_defined_name)});
        });
}

GC_IMPORT_EXPORT void GenTL::DoAddDevices(int count, const char* model_name)
{
    run_registry_export(
        "GenTL::DoAddDevices",
        [&] { return TraceArg::join({TraceArg::value("count", count), TraceArg::text("model_name", model_name)}); },
        [&](VirtualCamera::virtual_interface_registry& registry) {
            // Every device of the batch gets the same model name and leaves the other three fields
            // empty. An empty serial lets add_registered_device build one from each device's own
            // number, so they need not share a serial.
            registry.add_devices(count, {text_or_empty(model_name), {}, {}, {}});
        });
}

GC_IMPORT_EXPORT void GenTL::DoAddInterface(const char* name)
{
    run_registry_export(
        "GenTL::DoAddInterface", [&] { return TraceArg::text("name", name); },
        [&](VirtualCamera::virtual_interface_registry& registry) { registry.add_interface(text_or_empty(name)); });
}

GC_IMPORT_EXPORT void GenTL::DoResetEnumeration(const char* tl_type)
{
    run_registry_export(
        "GenTL::DoResetEnumeration", [&] { return TraceArg::text("tl_type", tl_type); },
        [&](VirtualCamera::virtual_interface_registry& registry) {
            // The text is copied into a std::string first, so the registry is never handed the
            // caller's pointer.
            registry.reset_enumeration(text_or_empty(tl_type));
        });
}

GC_IMPORT_EXPORT void GenTL::DoResetForTests(void)
{
    // With no parameters to trace or pass on, the change captures nothing.
    run_registry_export("GenTL::DoResetForTests", no_trace_arguments,
                        [](VirtualCamera::virtual_interface_registry& registry) { registry.reset_for_tests(); });
}
