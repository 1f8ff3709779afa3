#include "BuiltProducer.h"

namespace GenTL::Testing {

BuiltProducer::BuiltProducer() : ProducerModule(QRV_PRODUCER_PATH) {}

} // namespace GenTL::Testing
