#pragma once
#include "util/Error.h"

#include <string>

namespace GenTL::Producer {

// The producer's identity as a transport layer.
struct TransportLayerInfo {
    std::string id;
    std::string vendor;
    std::string model;
    std::string version;
    std::string tl_type;
    std::string display_name;
};

// The one identity record, built at load time and alive until unload.
const TransportLayerInfo& producer_tl_info();

// Full path of the library file that holds this code; empty when it cannot be found.
std::string get_module_path();
// `id`, "@", then the library's full path.
std::string make_tl_id(const TransportLayerInfo& info);
// The library path after its last separator.
std::string get_module_file_name();

// Answers GCGetInfo and TLGetInfo alike.
Error get_tl_info(const TransportLayerInfo& info, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                  size_t* piSize);

} // namespace GenTL::Producer
