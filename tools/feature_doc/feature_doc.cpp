// qrv_feature_doc: writes the Markdown list of every feature of every module's document (docs/features.md) to
// standard output. It loads the producer through the C API, as a consumer does, reads each module's document
// through its port, and evaluates each feature with Aravis' GenApi on the freshly opened module; the line on
// what each feature does comes from the notes file.
#include "DocumentFeatures.h"
#include "FeatureNotes.h"
#include "FeatureTables.h"
#include "ProducerModules.h"

#include "GenApiDevice.h"
#include "GenTLConsumer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

using namespace GenTL;
using namespace qrv_feature_doc;

namespace {

constexpr const char* usage = R"(usage: qrv_feature_doc <producer.cti> [--notes <file>]
Writes the Markdown list of every feature of every module's document of the producer to standard output.
  --notes <file>   the line on what each feature does (default: )" QRV_FEATURE_NOTES R"()
Exits with status 1 when a feature has no note or a note names no feature, 2 on a bad argument.
)";

constexpr const char* regenerate = "build/tools/feature_doc/qrv_feature_doc build/producer/qrv_virtcam.cti > "
                                   "docs/features.md";

struct bad_arguments : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct options {
    std::string producer;
    std::string notes = QRV_FEATURE_NOTES;
};

options parse(int argc, char** argv)
{
    options parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--notes") {
            if (i + 1 == argc)
                throw bad_arguments("--notes needs a file");
            parsed.notes = argv[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            throw bad_arguments("unknown option " + argument);
        } else if (parsed.producer.empty()) {
            parsed.producer = argument;
        } else {
            throw bad_arguments("one producer only, not also " + argument);
        }
    }
    if (parsed.producer.empty())
        throw bad_arguments("no producer file");
    return parsed;
}

std::string introduction()
{
    return std::string(R"(# Features

Every feature of every module's GenApi document that `qrv_virtcam.cti` serves: the system, its interface, the
device, the data stream and the remote device, and what test mode adds. A feature is a node that a category
lists, a node of a feature type (Integer, Float, Boolean, Enumeration, Command, String), or a register that no
other node refers to.

This file is generated from the producer itself: `qrv_feature_doc` loads the built `.cti` through the GenTL C API,
as a consumer does, opens the system, its first interface, that interface's first device and its first data
stream, reads each module's document through its port, and evaluates every feature with Aravis' GenApi on the
freshly opened module. Access, range and default are what that evaluation reads; no command is executed. The
line on what each feature does comes from `tools/feature_doc/feature_notes.json`. `QRV_ZEVIZIV_INIT_FILE` is
ignored, so the defaults are those of the device that the producer has without a configuration file.

Access: RW read and write, RO read only, WO write only, NA not available, NI not implemented. A range's limits
are those of a fresh module; a default that depends on the machine or the moment is named, not given. After a
change of the producer's features, regenerate the file from a build (`scripts/build.sh build --target
qrv_virtcam --target qrv_feature_doc`):

```sh
)") + regenerate + R"(
```

)";
}

std::string test_mode_introduction(const std::string& module)
{
    return "In test mode (the producer's `DoResetForTests()` called before `TLOpen`: one GigE Vision interface "
           "with one test device) the " + module + "'s document has these features besides those above.\n\n";
}

class FeatureDocument {
public:
    FeatureDocument(Testing::ProducerModule& gentl, FeatureNotes& notes) : gentl_(gentl), notes_(notes) {}

    // Every module's features; in test mode only those the ordinary modules lack.
    void add_modules(bool test_mode)
    {
        ProducerModules modules(gentl_, test_mode);
        for (const ModulePort& module : modules.ports()) {
            std::string error;
            const auto device = Testing::GenApiDevice::open(
                {gentl_.GCGetNumPortURLs, gentl_.GCGetPortURL, gentl_.GCReadPort, gentl_.GCWritePort}, module.port,
                error);
            if (!device)
                throw std::runtime_error("the " + module.module + "'s document: " + error);
            const DocumentFeatures features(device->document());
            std::vector<FeatureGroup> groups = features.groups();
            if (test_mode)
                groups = added_features(groups, ordinary_names_[module.module]);
            else
                ordinary_names_[module.module] = features.names();
            if (groups.empty())
                continue;
            FeatureTables tables(device->aravis_device(), Testing::event_fed_nodes(device->document()),
                                                  notes_);
            text_ += "## " + module.module + (test_mode ? " in test mode\n\n" + test_mode_introduction(module.module)
                                                        : "\n\n");
            text_ += tables.render(module.module, groups);
        }
    }

    const std::string& text() const { return text_; }

private:
    static std::vector<FeatureGroup> added_features(std::vector<FeatureGroup> groups,
                                                                     const std::set<std::string>& ordinary)
    {
        std::vector<FeatureGroup> added;
        for (auto& group : groups) {
            std::erase_if(group.features, [&](const auto& feature) { return ordinary.contains(feature.name); });
            if (!group.features.empty())
                added.push_back(std::move(group));
        }
        return added;
    }

    Testing::ProducerModule& gentl_;
    FeatureNotes& notes_;
    std::map<std::string, std::set<std::string>> ordinary_names_;
    std::string text_ = introduction();
};

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
    options parsed;
    try {
        parsed = parse(argc, argv);
    } catch (const bad_arguments& error) {
        std::fprintf(stderr, "qrv_feature_doc: %s (see qrv_feature_doc --help)\n", error.what());
        return 2;
    }
    // The document shows the defaults of the device the producer has without a configuration file.
    unsetenv("QRV_ZEVIZIV_INIT_FILE");
    try {
        FeatureNotes notes(parsed.notes);
        Testing::ProducerModule gentl(parsed.producer);
        if (!gentl.missing_standard().empty())
            throw std::runtime_error(parsed.producer + " is no GenTL producer: it lacks " +
                                     gentl.missing_standard().front());
        FeatureDocument document(gentl, notes);
        document.add_modules(false);
        document.add_modules(true);
        if (const auto problems = notes.problems(); !problems.empty()) {
            for (const std::string& problem : problems)
                std::fprintf(stderr, "qrv_feature_doc: %s\n", problem.c_str());
            std::fprintf(stderr, "qrv_feature_doc: every feature needs one line in %s, keyed by module and name\n",
                         parsed.notes.c_str());
            return 1;
        }
        std::fputs(document.text().c_str(), stdout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qrv_feature_doc: %s\n", error.what());
        return 1;
    }
    return 0;
}
