#include "virtual_camera/InterfaceConfigFile.h"

namespace VirtualCamera {

// Configuration files are not read yet: the interface keeps no devices.
GenTL::Error load_interface_config(registered_interface&, std::string_view)
{
    return GenTL::Error(GenTL::GC_ERR_NOT_IMPLEMENTED);
}

} // namespace VirtualCamera
