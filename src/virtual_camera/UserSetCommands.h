#pragma once
#include "util/Error.h"

#include <cstdint>

namespace VirtualCamera {

class DataStream;
class registered_device;

// UserSetLoad: the selected stored set becomes the current set, held by the automatic exposure and gain
// steps as after writes of its features, and the frame source is reopened for it. Refused while the stream's
// acquisition is started.
GenTL::Error user_set_load(uint32_t selector, registered_device& state, DataStream& stream);
// UserSetSave: the current set is stored in the selected set; the Default set cannot be written.
GenTL::Error user_set_save(uint32_t selector, registered_device& state);
// UserSetDefault: which stored set a re-created device starts from; only the three sets exist.
GenTL::Error set_user_set_default(registered_device& state, int32_t value);

} // namespace VirtualCamera
