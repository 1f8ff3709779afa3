/*
 * Records the run's format on a taken buffer; fill fields not named keep their defaults.
 */
#include "virtual_camera/GeneratorSource.h"

namespace VirtualCamera {

void generator_source_base::stamp_taken_buffer(GenTL::Producer::Buffer& buffer) const
{
    constexpr uint8_t new_data_complete = 2;
    buffer.record_fill({.image_format = format_, .new_data = new_data_complete});
}

} // namespace VirtualCamera
