/*
 * Takes a queued buffer from the sink and stamps it before the caller fills it; an empty result
 * passes through unstamped.
 */
#include "virtual_camera/PullGeneratorSource.h"

#include "virtual_camera/GeneratorSink.h"

namespace VirtualCamera {

generator_source_base::buffer_ptr pull_generator_source_base::acquire_pull_buffer()
{
    auto buffer = sink().acquire_buffer(true);
    if (buffer)
        stamp_taken_buffer(*buffer);
    return buffer;
}

} // namespace VirtualCamera
