#pragma once
#include <gentl_consumer/ProducerModule.h>

#include <memory>
#include <string>

namespace qrv_tools {

// The producer at the path, loaded as a consumer loads it; or why not, naming the path and shown as it may be
// printed: no such file, a folder, the loader's message, the GenTL functions the library lacks.
struct loaded_producer {
    std::unique_ptr<GenTL::Consumer::ProducerModule> module;
    std::string error;
};
loaded_producer load_producer(const std::string& path);

// A call into the producer that failed: "GCInitLib failed (-1003)", with the producer's reason after a colon when
// it gives one.
std::string call_failure(const GenTL::Consumer::ProducerModule& gentl, const char* call, GenTL::GC_ERROR status);

} // namespace qrv_tools
