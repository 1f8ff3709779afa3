#pragma once
#include <gentl_consumer/ProducerModule.h>

#include <functional>
#include <string>
#include <vector>

namespace qrv_feature_doc {

// What one generator is called and writes.
struct Generator {
    std::string name;          // qrv_feature_doc
    std::string usage;         // the --help text
    std::string default_notes; // the notes file when --notes gives none
    // The document, from the loaded producer and the notes file; throws with one line per problem.
    std::function<std::string(GenTL::Consumer::ProducerModule&, const std::string& notes)> write;
};

// `<name> <producer.cti> [--notes <file>]`: loads the producer as a consumer does, without the configuration file
// of HCY_CONFIG_FILE_VARIABLE so that the defaults are those of the device the producer has without one, and writes
// the generator's document to standard output. The exit status: 0 when written, 1 when the generator failed,
// 2 on a bad argument.
int run_generator(int argc, char** argv, const Generator& generator);

// Throws one line per problem and then `advice`, which `run_generator` prints line by line; nothing when none.
void throw_problems(const std::vector<std::string>& problems, const std::string& advice);

} // namespace qrv_feature_doc
