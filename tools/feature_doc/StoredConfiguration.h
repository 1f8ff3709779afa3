#pragma once
#include <gentl_consumer/GenApiDevice.h>

#include <nlohmann/json.hpp>

namespace qrv_feature_doc {

// The file that the interface's VirtualInterfaceStoreConfigFile writes, as a consumer has it written: the path set
// through VirtualInterfaceConfigFilePath, the command executed, the file read back and removed. Throws with the
// reason when a step fails.
nlohmann::json stored_configuration(GenTL::Consumer::GenApiDevice& interface_features);

} // namespace qrv_feature_doc
