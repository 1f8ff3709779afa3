// qrv_grab: loads a GenTL producer, lists its interfaces and devices, opens one device, sets features by name
// through the remote device's GenApi document (evaluated by Aravis), acquires frames and writes chosen ones
// as PNG files (raw files for formats without a PNG form).
#include "Console.h"
#include "FeatureText.h"
#include "FrameFileWriter.h"
#include "FramePrefix.h"
#include "GrabOptions.h"
#include "Interruption.h"
#include "ProducerLoading.h"
#include "ProducerLocation.h"
#include "ShownText.h"
#include "StandardOutput.h"
#include "ToolCommandLine.h"

#include <gentl_consumer/GenApiDevice.h>
#include <gentl_consumer/PortDocument.h>
#include <gentl_consumer/ProducerModule.h>

#include <GenTL/GenTL_producer_ext.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace GenTL;
using GenTL::Consumer::GenApiDevice;
using GenTL::Consumer::ProducerModule;
using GenTL::Consumer::id_text;
using qrv_grab::interruption_requested;

namespace {

class grab_failure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ctrl-C or SIGTERM before the acquisition began: nothing to count.
struct interrupted {};

void stop_if_interrupted()
{
    if (interruption_requested())
        throw interrupted{};
}

void check(const ProducerModule& gentl, GC_ERROR status, const char* what)
{
    if (status == GC_ERR_SUCCESS)
        return;
    throw grab_failure(qrv_tools::call_failure(gentl, what, status));
}

// A text answer of an info query through the size protocol; empty when the query fails.
template <typename Query>
std::string info_text(Query&& query)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    if (query(&type, nullptr, &size) != GC_ERR_SUCCESS || size == 0)
        return {};
    std::string text(size, '\0');
    if (query(&type, text.data(), &size) != GC_ERR_SUCCESS)
        return {};
    return text.substr(0, text.find('\0'));
}

template <typename T, typename Query>
T info_value(Query&& query)
{
    T value{};
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = sizeof value;
    return query(&type, &value, &size) == GC_ERR_SUCCESS ? value : T{};
}

// The open modules, closed in reverse order whatever happens: the stream's queues flushed and its buffers
// revoked before it closes.
struct gentl_session {
    ProducerModule& gentl;
    TL_HANDLE system = nullptr;
    IF_HANDLE interface = nullptr;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE new_buffer = nullptr;
    std::vector<BUFFER_HANDLE> buffers;
    bool initialised = false;

    ~gentl_session()
    {
        if (new_buffer != nullptr)
            gentl.GCUnregisterEvent(stream, EVENT_NEW_BUFFER);
        if (stream != nullptr) {
            gentl.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD);
            for (BUFFER_HANDLE buffer : buffers)
                gentl.DSRevokeBuffer(stream, buffer, nullptr, nullptr);
            gentl.DSClose(stream);
        }
        if (device != nullptr)
            gentl.DevClose(device);
        if (interface != nullptr)
            gentl.IFClose(interface);
        if (system != nullptr)
            gentl.TLClose(system);
        if (initialised)
            gentl.GCCloseLib();
    }
};

std::string open_interface(gentl_session& s, std::size_t index)
{
    auto& g = s.gentl;
    check(g, g.TLUpdateInterfaceList(s.system, nullptr, 1000), "TLUpdateInterfaceList");
    uint32_t count = 0;
    check(g, g.TLGetNumInterfaces(s.system, &count), "TLGetNumInterfaces");
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < count; ++i) {
        ids.push_back(id_text([&](char* text, size_t* size) { return g.TLGetInterfaceID(s.system, i, text, size); }));
        const auto name = info_text([&](INFO_DATATYPE* t, void* b, size_t* n) {
            return g.TLGetInterfaceInfo(s.system, ids.back().c_str(), INTERFACE_INFO_DISPLAYNAME, t, b, n);
        });
        qrv_grab::print_line(
            fmt::format("interface {}: {} ({})", i, text::printable(ids.back()), text::printable(name)));
    }
    if (index >= ids.size())
        throw grab_failure("no interface " + std::to_string(index));
    check(g, g.TLOpenInterface(s.system, ids[index].c_str(), &s.interface), "TLOpenInterface");
    return ids[index];
}

std::string open_device(gentl_session& s, std::size_t index)
{
    auto& g = s.gentl;
    check(g, g.IFUpdateDeviceList(s.interface, nullptr, 1000), "IFUpdateDeviceList");
    uint32_t count = 0;
    check(g, g.IFGetNumDevices(s.interface, &count), "IFGetNumDevices");
    std::vector<std::string> ids;
    for (uint32_t i = 0; i < count; ++i) {
        ids.push_back(id_text([&](char* text, size_t* size) { return g.IFGetDeviceID(s.interface, i, text, size); }));
        const auto model = info_text([&](INFO_DATATYPE* t, void* b, size_t* n) {
            return g.IFGetDeviceInfo(s.interface, ids.back().c_str(), DEVICE_INFO_MODEL, t, b, n);
        });
        qrv_grab::print_line(
            fmt::format("  device {}: {} ({})", i, text::printable(ids.back()), text::printable(model)));
    }
    if (index >= ids.size())
        throw grab_failure("no device " + std::to_string(index));
    check(g, g.IFOpenDevice(s.interface, ids[index].c_str(), DEVICE_ACCESS_CONTROL, &s.device), "IFOpenDevice");
    return ids[index];
}

std::unique_ptr<GenApiDevice> open_remote_features(gentl_session& s)
{
    auto& g = s.gentl;
    PORT_HANDLE port = nullptr;
    check(g, g.DevGetPort(s.device, &port), "DevGetPort");
    std::string error;
    auto features = GenApiDevice::open({g.GCGetNumPortURLs, g.GCGetPortURL, g.GCReadPort, g.GCWritePort}, port, error);
    if (!features)
        throw grab_failure("the remote device's features: " + qrv_tools::shown_path(error));
    return features;
}

// A failed feature access, with the producer's own reason when a port call refused it: Aravis reports only
// the port function and its code.
std::string feature_failure(const ProducerModule& gentl, const std::string& failure)
{
    const std::string shown = qrv_tools::shown_path(failure);
    if (failure.find("GCWritePort") == std::string::npos && failure.find("GCReadPort") == std::string::npos)
        return shown;
    const auto last = gentl.last_error();
    return last.text.empty() ? shown : shown + " (" + qrv_tools::shown_path(last.text) + ")";
}

// The value a feature reads back after a --set, as the user would write it.
std::string read_back(GenApiDevice& features, const std::string& name, const std::optional<std::string>& kind)
{
    if (kind == "Float")
        if (const auto value = features.get_float(name))
            return qrv_grab::float_text(*value);
    return qrv_tools::shown_path(features.get(name).value_or("?"));
}

// A value the feature cannot take, in the user's words, before the GenApi evaluator words it in its own.
std::optional<std::string> value_refusal(GenApiDevice& features, const std::string& name, const std::string& value,
                                         const std::optional<std::string>& kind)
{
    if (kind == "Enumeration")
        return qrv_grab::entry_refusal(name, value, features.entries(name));
    if (kind == "Boolean")
        return qrv_grab::boolean_refusal(name, value);
    if (const auto limits = kind == "Integer" ? features.integer_limits(name) : std::nullopt)
        return qrv_grab::limit_refusal(name, value, limits->minimum, limits->maximum);
    if (const auto limits = kind == "Float" ? features.float_limits(name) : std::nullopt)
        return qrv_grab::limit_refusal(name, value, limits->minimum, limits->maximum);
    return std::nullopt;
}

// The features of the device that a --set (`commands` false: those that take a value) or an --execute (true) may
// have meant.
std::vector<std::string> features_meant(GenApiDevice& features, bool commands)
{
    static constexpr std::string_view value_kinds[] = {"Integer", "Float", "Boolean", "Enumeration", "String"};
    const auto meant_kind = [commands](const std::string& kind) {
        return commands ? kind == "Command" : std::ranges::find(value_kinds, kind) != std::end(value_kinds);
    };
    std::vector<std::string> meant;
    for (std::string& name : GenTL::Consumer::category_features(features.document()))
        if (const auto kind = features.kind(name); kind && meant_kind(*kind))
            meant.push_back(std::move(name));
    return meant;
}

void apply_feature_actions(const ProducerModule& gentl, GenApiDevice& features, const qrv_grab::grab_options& options)
{
    for (const auto& [name, value] : options.feature_actions) {
        const std::string shown_name = text::printable(name);
        const std::optional<std::string> kind = features.kind(name);
        if (!value) {
            if (!kind)
                throw grab_failure("executing " + shown_name + ": " +
                                   qrv_grab::missing_feature(name, features_meant(features, true)));
            if (const auto failure = features.execute(name))
                throw grab_failure("executing " + shown_name + ": " + feature_failure(gentl, *failure));
            qrv_grab::print_line(shown_name + " executed");
            continue;
        }
        if (kind == "Command")
            throw grab_failure(shown_name + " is a command: --execute " + shown_name);
        const std::string setting = "setting " + shown_name + "=" + qrv_tools::shown_path(*value) + ": ";
        if (!kind)
            throw grab_failure(setting + qrv_grab::missing_feature(name, features_meant(features, false)));
        if (const auto refusal = value_refusal(features, name, *value, kind))
            throw grab_failure(setting + *refusal);
        if (const auto failure = features.set(name, *value))
            throw grab_failure(setting + feature_failure(gentl, *failure));
        qrv_grab::print_line(shown_name + " = " + read_back(features, name, kind));
    }
}

// Writes the frame as PNG, or as its raw bytes when its format has no PNG form; false when it could not.
bool save_frame(gentl_session& s, BUFFER_HANDLE buffer, uint64_t frame, const std::string& format_name,
                const qrv_grab::grab_options& options)
{
    auto& g = s.gentl;
    const auto query = [&](BUFFER_INFO_CMD cmd) {
        return [&g, &s, buffer, cmd](INFO_DATATYPE* t, void* b, size_t* n) {
            return g.DSGetBufferInfo(s.stream, buffer, cmd, t, b, n);
        };
    };
    qrv_grab::frame_view view;
    view.data = static_cast<const uint8_t*>(info_value<void*>(query(BUFFER_INFO_BASE)));
    view.width = info_value<size_t>(query(BUFFER_INFO_WIDTH));
    view.height = info_value<size_t>(query(BUFFER_INFO_HEIGHT));
    view.x_padding = info_value<size_t>(query(BUFFER_INFO_XPADDING));
    view.pixel_format = info_value<uint64_t>(query(BUFFER_INFO_PIXELFORMAT));
    view.size = info_value<size_t>(query(BUFFER_INFO_SIZE_FILLED));
    const std::string path = qrv_grab::frame_file_path(options.png_prefix, frame, view.pixel_format, format_name,
                                                       view.width, view.height);
    if (const auto failure = qrv_grab::write_frame(path, view)) {
        const std::string reason = qrv_tools::shown_path(failure->reason);
        qrv_grab::print_failure(failure->in_place ? fmt::format("frame {} written as {}", frame, reason)
                                                  : fmt::format("frame {} not written: {}", frame, reason));
        return false;
    }
    qrv_grab::print_line("wrote " + qrv_tools::shown_path(path));
    return true;
}

// A folder where a saved frame's file goes would lose that frame after the acquisition: refused before it.
void check_frame_paths(GenApiDevice& features, const std::string& format_name, const qrv_grab::grab_options& options)
{
    const auto pixel_format = features.get_integer("PixelFormat").value_or(0);
    const auto width = features.get_integer("Width").value_or(0);
    const auto height = features.get_integer("Height").value_or(0);
    for (const uint64_t frame : options.saved_frames) {
        const std::string path =
            qrv_grab::frame_file_path(options.png_prefix, frame, static_cast<uint64_t>(pixel_format), format_name,
                                      static_cast<std::size_t>(width), static_cast<std::size_t>(height));
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            throw grab_failure(fmt::format("frame {} cannot be written: {} is a folder", frame,
                                           qrv_tools::shown_path(path)));
    }
}

void stop_acquisition(gentl_session& s, GenApiDevice& features)
{
    if (const auto failure = features.execute("AcquisitionStop"))
        qrv_grab::print_failure("AcquisitionStop: " + feature_failure(s.gentl, *failure));
}

struct grab_counts {
    uint64_t complete = 0;       // buffers delivered with a complete frame
    uint64_t incomplete = 0;     // delivered without a complete image (an unreadable source image, a short buffer)
    uint64_t returned_empty = 0; // handed back at the stop without new data: no frame at all
    uint64_t not_saved = 0;
    uint64_t arrivals = 0;       // buffers that arrived while the tool waited for frames
    double seconds = 0.0;        // from the first arrival to the last one
    bool interrupted = false;    // Ctrl-C or SIGTERM stopped the acquisition
};

bool buffer_flag(gentl_session& s, BUFFER_HANDLE buffer, BUFFER_INFO_CMD cmd)
{
    return info_value<bool8_t>(
        [&](INFO_DATATYPE* t, void* b, size_t* n) { return s.gentl.DSGetBufferInfo(s.stream, buffer, cmd, t, b, n); });
}

// A delivered buffer holds a frame only when it carries new data that is complete.
void count_delivered(gentl_session& s, BUFFER_HANDLE buffer, grab_counts& counts)
{
    const bool complete =
        buffer_flag(s, buffer, BUFFER_INFO_NEW_DATA) && !buffer_flag(s, buffer, BUFFER_INFO_IS_INCOMPLETE);
    ++(complete ? counts.complete : counts.incomplete);
}

// Buffers the stream hands back at the stop are counted, not left unseen; those it could not fill are no
// frames.
void count_left_buffers(gentl_session& s, grab_counts& counts)
{
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    while (s.gentl.EventGetData(s.new_buffer, &data, &size, 0) == GC_ERR_SUCCESS) {
        if (buffer_flag(s, data.BufferHandle, BUFFER_INFO_NEW_DATA))
            count_delivered(s, data.BufferHandle, counts);
        else
            ++counts.returned_empty;
        size = sizeof data;
    }
}

// A frame within the timeout, waited for in slices so that a request to stop is seen within one; false without.
bool wait_for_frame(gentl_session& s, uint32_t timeout_ms, EVENT_NEW_BUFFER_DATA& data)
{
    constexpr uint32_t slice_ms = 100;
    uint32_t left = timeout_ms;
    do {
        if (interruption_requested())
            return false;
        const uint32_t wait = std::min(slice_ms, left);
        size_t size = sizeof data;
        if (s.gentl.EventGetData(s.new_buffer, &data, &size, wait) == GC_ERR_SUCCESS)
            return true;
        left -= wait;
    } while (left > 0);
    return false;
}

grab_counts acquire(gentl_session& s, GenApiDevice& features, const qrv_grab::grab_options& options)
{
    auto& g = s.gentl;
    const auto payload = features.get_integer("PayloadSize");
    if (!payload || *payload <= 0)
        throw grab_failure("the device reports no payload size");
    const std::string format_name = features.get("PixelFormat").value_or("unknown");
    check_frame_paths(features, format_name, options);
    qrv_grab::print_line(fmt::format("{} x {} {}, payload {} bytes",
                                     text::printable(features.get("Width").value_or("?")),
                                     text::printable(features.get("Height").value_or("?")),
                                     text::printable(format_name), *payload));

    std::string stream_id = id_text([&](char* text, size_t* size) { return g.DevGetDataStreamID(s.device, 0, text, size); });
    check(g, g.DevOpenDataStream(s.device, stream_id.c_str(), &s.stream), "DevOpenDataStream");
    // No more buffers than frames, so that the stream fills no frame that is not wanted, but never fewer than
    // the stream's minimum: it refuses to start with fewer.
    const auto announce_min = info_value<size_t>(
        [&](INFO_DATATYPE* t, void* b, size_t* n) { return g.DSGetInfo(s.stream, STREAM_INFO_BUF_ANNOUNCE_MIN, t, b, n); });
    const uint64_t buffers = std::max<uint64_t>(std::min<uint64_t>(options.buffers, options.frames), announce_min);
    for (uint64_t i = 0; i < buffers; ++i) {
        BUFFER_HANDLE buffer = nullptr;
        check(g, g.DSAllocAndAnnounceBuffer(s.stream, static_cast<size_t>(*payload), nullptr, &buffer),
              "DSAllocAndAnnounceBuffer");
        s.buffers.push_back(buffer);
        check(g, g.DSQueueBuffer(s.stream, buffer), "DSQueueBuffer");
    }
    check(g, g.GCRegisterEvent(s.stream, EVENT_NEW_BUFFER, &s.new_buffer), "GCRegisterEvent");
    check(g, g.DSStartAcquisition(s.stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), "DSStartAcquisition");
    if (const auto failure = features.execute("AcquisitionStart"))
        throw grab_failure("AcquisitionStart: " + feature_failure(g, *failure));

    grab_counts counts;
    std::chrono::steady_clock::time_point first_arrival;
    for (uint64_t frame = 0; frame < options.frames; ++frame) {
        EVENT_NEW_BUFFER_DATA data{};
        if (!wait_for_frame(s, options.timeout_ms, data)) {
            if (!interruption_requested())
                qrv_grab::print_failure(fmt::format("no frame within {} ms", options.timeout_ms));
            break;
        }
        const auto arrival = std::chrono::steady_clock::now();
        if (counts.arrivals++ == 0)
            first_arrival = arrival;
        count_delivered(s, data.BufferHandle, counts);
        counts.seconds = std::chrono::duration<double>(arrival - first_arrival).count();
        // Stop before the last frame is written, so the device does not wait for buffers meanwhile.
        if (counts.arrivals == options.frames)
            stop_acquisition(s, features);
        qrv_grab::print_progress(fmt::format("frame {}/{}", frame + 1, options.frames));
        if (options.saved_frames.contains(frame) && !save_frame(s, data.BufferHandle, frame, format_name, options))
            ++counts.not_saved;
        if (interruption_requested())
            break;
        // Only buffers that a wanted frame will fill go back.
        if (frame + buffers < options.frames)
            check(g, g.DSQueueBuffer(s.stream, data.BufferHandle), "DSQueueBuffer");
    }
    qrv_grab::end_progress();
    if (counts.arrivals < options.frames)
        stop_acquisition(s, features);
    check(g, g.DSStopAcquisition(s.stream, ACQ_STOP_FLAGS_DEFAULT), "DSStopAcquisition");
    if (counts.arrivals < options.frames)
        count_left_buffers(s, counts);
    counts.interrupted = interruption_requested();
    if (counts.interrupted)
        qrv_grab::print_failure(fmt::format("interrupted at frame {}/{}", counts.arrivals, options.frames));
    return counts;
}

void print_counts(gentl_session& s, const grab_counts& counts)
{
    auto& g = s.gentl;
    const auto stream_count = [&](STREAM_INFO_CMD cmd) {
        return info_value<uint64_t>(
            [&](INFO_DATATYPE* t, void* b, size_t* n) { return g.DSGetInfo(s.stream, cmd, t, b, n); });
    };
    // The stream counts every buffer it hands out, the empty ones it returns at the stop included.
    qrv_grab::print_line(fmt::format("stream: buffers delivered {} (empty ones included), transmission drops {}, "
                                     "underruns {}",
                                     stream_count(STREAM_INFO_NUM_DELIVERED),
                                     stream_count(STREAM_INFO_HCY_NUM_TRANSMISSION_DROP),
                                     stream_count(STREAM_INFO_NUM_UNDERRUN)));
    // n frames span n - 1 frame periods.
    const double rate = counts.seconds > 0.0 ? static_cast<double>(counts.arrivals - 1) / counts.seconds : 0.0;
    qrv_grab::print_line(fmt::format("complete frames {}, incomplete {}, empty buffers returned at the stop {}; "
                                     "{:.3f} s from first to last: {:.2f} frames per second",
                                     counts.complete, counts.incomplete, counts.returned_empty, counts.seconds, rate));
}

// As a shell reports a command that Ctrl-C ended.
constexpr int interrupted_status = 130;

int run(const qrv_grab::grab_options& options)
{
    std::string path = options.producer_path;
    if (path.empty())
        path = qrv_tools::find_producer().value_or("");
    if (path.empty())
        throw grab_failure(qrv_tools::no_producer_found());
    qrv_grab::print_line("producer " + qrv_tools::shown_path(path));
    const auto loaded = qrv_tools::load_producer(path);
    if (!loaded.module)
        throw grab_failure(loaded.error);
    ProducerModule& gentl = *loaded.module;

    gentl_session session{gentl};
    check(gentl, gentl.GCInitLib(), "GCInitLib");
    session.initialised = true;
    check(gentl, gentl.TLOpen(&session.system), "TLOpen");
    open_interface(session, options.interface_index);
    const std::string device_id = open_device(session, options.device_index);
    qrv_grab::print_line("opened " + text::printable(device_id));
    stop_if_interrupted();
    auto features = open_remote_features(session);
    apply_feature_actions(gentl, *features, options);
    stop_if_interrupted();
    const grab_counts counts = acquire(session, *features, options);
    print_counts(session, counts);
    if (counts.interrupted)
        return interrupted_status;
    return counts.complete >= options.frames && counts.not_saved == 0 ? 0 : 1;
}

int grab_main(const std::vector<std::string>& args)
{
    if (const auto answer = qrv_tools::information_answer(args, "qrv_grab", qrv_grab::usage_text())) {
        qrv_tools::write_output(*answer);
        return 0;
    }
    auto parsed = qrv_grab::parse_options(args);
    if (!parsed.options) {
        // The error quotes the command line.
        qrv_grab::print_failure(qrv_tools::shown_path(parsed.error));
        std::fputs(qrv_grab::usage_text().c_str(), stderr);
        return 2;
    }
    if (!parsed.options->saved_frames.empty()) {
        const auto prefix =
            qrv_grab::checked_frame_prefix(parsed.options->png_prefix, parsed.options->png_prefix_given);
        if (!prefix.prefix) {
            qrv_grab::print_failure(prefix.error); // shows the path already
            return 2;
        }
        parsed.options->png_prefix = *prefix.prefix;
    }
    try {
        return run(*parsed.options);
    } catch (const interrupted&) {
        qrv_grab::print_failure("interrupted");
        return interrupted_status;
    } catch (const grab_failure& e) {
        qrv_grab::print_failure(e.what()); // shows what came from outside already
        return 1;
    } catch (const std::exception& e) {
        // Any other, such as memory running out.
        qrv_grab::print_failure(qrv_tools::shown_path(e.what()));
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    qrv_grab::reserve_standard_streams();
    qrv_grab::watch_for_interruption();
    return qrv_tools::checked_exit_status("qrv_grab", grab_main({argv + 1, argv + argc}));
}
