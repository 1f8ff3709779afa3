#pragma once
#include <gentl_consumer/ProducerModule.h>

namespace GenTL::Testing {

// The producer module this build made, loaded as a consumer loads one.
class BuiltProducer : public Consumer::ProducerModule {
public:
    BuiltProducer();

    // The file's path as the build made it.
    static const char* path();
};

} // namespace GenTL::Testing
