/*
 * Loads the producer module from the path compiled in as QRV_PRODUCER_PATH.
 */
#include "BuiltProducer.h"

namespace GenTL::Testing {

BuiltProducer::BuiltProducer() : ProducerModule(path()) {}

const char* BuiltProducer::path()
{
    return QRV_PRODUCER_PATH;
}

} // namespace GenTL::Testing
