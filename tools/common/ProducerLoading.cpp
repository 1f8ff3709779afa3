/*
 * Turns a path into a loaded producer module or a printable reason, and words the failure of a
 * later call into that module. load_producer has the path checked first, then loads the library,
 * then looks for missing GenTL functions, and hands the module out only when none is missing.
 */
#include "ProducerLoading.h"

#include "ProducerLocation.h"
#include "ShownText.h"

#include <exception>

namespace qrv_tools {
namespace {

// So many missing functions are named; the rest are counted.
constexpr std::size_t named_missing = 5;

std::string lacking(std::span<const std::string> missing)
{
    std::string named;
    for (std::size_t i = 0; i < missing.size() && i < named_missing; ++i)
        named += (i == 0 ? "" : ", ") + missing[i];
    // With 7 missing, five are named and " and 2 more" follows; with exactly 5 nothing is added.
    if (missing.size() > named_missing)
        named += " and " + std::to_string(missing.size() - named_missing) + " more";
    return "it lacks " + std::to_string(missing.size()) + " of the " +
           std::to_string(GenTL::Consumer::ProducerModule::standard_export_count) + " GenTL functions: " + named;
}

} // namespace

loaded_producer load_producer(const std::string& path)
{
    const std::string shown = shown_path(path);
    const auto loadable = loadable_path(path);
    if (!loadable.path)
        return {nullptr, "cannot load the producer: " + shown + ": " + loadable.why_not};
    try {
        // The loader gets loadable.path rather than path, since a bare file name has gained its
        // "./" there.
        auto module = std::make_unique<GenTL::Consumer::ProducerModule>(*loadable.path);
        // A call into a function the library lacks would go through a null pointer.
        if (const auto missing = module->missing_standard(); !missing.empty())
            return {nullptr, shown + " is not a GenTL producer: " + lacking(missing)};
        return {std::move(module), {}};
    } catch (const std::exception& e) {
        // The loader's message names the path.
        return {nullptr, shown_path(e.what())};
    }
}

std::string call_failure(const GenTL::Consumer::ProducerModule& gentl, const char* call, GenTL::GC_ERROR status)
{
    // Read this before another call into the producer, which may replace the last error.
    const std::string reason = gentl.last_error().text;
    return std::string(call) + " failed (" + std::to_string(status) + ")" + (reason.empty() ? "" : ": " + shown_path(reason));
}

} // namespace qrv_tools
