/*
 * Holds the fixed identity of this transport layer and answers info queries from it. Texts that
 * depend on where the library is installed, namely the ID, file name and path, are worked out from
 * the module path at each query. The rest comes from the record passed in or from constants.
 */
#include "gentl_producer/TransportLayerInfo.h"

#include "gentl_producer/InfoWriters.h"

#include <platform/module_path.h>

#include <qrv_version.h>

namespace GenTL::Producer {

namespace {

// Lives as long as the library is loaded, so the reference that SystemImpl keeps to it stays
// valid.
const TransportLayerInfo the_tl_info{
    "qrv-virtcam", "Halcyra Europe GmbH", "qrv-gentl-virtcam", QRV_VERSION, "Custom", "QRV GenTL Virtual Camera Producer",
};

constexpr int32_t char_encoding_utf8 = TL_CHAR_ENCODING_UTF8;
constexpr uint32_t gentl_version_major = 1;
constexpr uint32_t gentl_version_minor = 5;

} // namespace

const TransportLayerInfo& producer_tl_info()
{
    return the_tl_info;
}

std::string get_module_path()
{
    // Any address inside this library names it.
    return platform::module_path_of(reinterpret_cast<const void*>(&get_module_path));
}

// With the id qrv-virtcam and a module at /opt/cam.cti the result is qrv-virtcam@/opt/cam.cti, so
// copies installed in different places get different IDs.
std::string make_tl_id(const TransportLayerInfo& info)
{
    return info.id + "@" + get_module_path();
}

// Accepts both kinds of separator: /opt/cam.cti gives cam.cti, and a path without any is returned
// whole.
std::string get_module_file_name()
{
    const std::string path = get_module_path();
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

Error get_tl_info(const TransportLayerInfo& info, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                  size_t* piSize)
{
    switch (iInfoCmd) {
    case TL_INFO_ID: return write_info_string(piType, pBuffer, piSize, make_tl_id(info));
    case TL_INFO_VENDOR: return write_info_string(piType, pBuffer, piSize, info.vendor);
    case TL_INFO_MODEL: return write_info_string(piType, pBuffer, piSize, info.model);
    case TL_INFO_VERSION: return write_info_string(piType, pBuffer, piSize, info.version);
    case TL_INFO_TLTYPE: return write_info_string(piType, pBuffer, piSize, info.tl_type);
    case TL_INFO_NAME: return write_info_string(piType, pBuffer, piSize, get_module_file_name());
    case TL_INFO_PATHNAME: return write_info_string(piType, pBuffer, piSize, get_module_path());
    case TL_INFO_DISPLAYNAME: return write_info_string(piType, pBuffer, piSize, info.display_name);
    case TL_INFO_CHAR_ENCODING: return write_info_int32(piType, pBuffer, piSize, char_encoding_utf8);
    case TL_INFO_GENTL_VER_MAJOR: return write_info_uint32(piType, pBuffer, piSize, gentl_version_major);
    case TL_INFO_GENTL_VER_MINOR: return write_info_uint32(piType, pBuffer, piSize, gentl_version_minor);
    // An unknown command fails before piType, pBuffer or piSize is touched.
    default: return Error(GC_ERR_NOT_IMPLEMENTED);
    }
}

} // namespace GenTL::Producer
