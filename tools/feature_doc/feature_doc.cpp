// qrv_feature_doc: writes the Markdown list of every feature of every module's document (docs/features.md) to
// standard output. It loads the producer through the C API, as a consumer does, reads each module's document
// through its port, and evaluates each feature with Aravis' GenApi on the freshly opened module; the line on
// what each feature does comes from the notes file, the text around the tables from features.md.in.
#include "DocumentFeatures.h"
#include "FeatureNotes.h"
#include "FeatureTables.h"
#include "GeneratorCommandLine.h"
#include "MarkdownTemplate.h"
#include "ProducerModules.h"

#include <gentl_consumer/GenApiDevice.h>
#include <gentl_consumer/ProducerModule.h>

#include <map>
#include <set>
#include <string>

using namespace GenTL;
using namespace qrv_feature_doc;

namespace {

constexpr const char* usage = R"(usage: qrv_feature_doc <producer.cti> [--notes <file>]
Writes the Markdown list of every feature of every module's document of the producer to standard output.
  --notes <file>   the line on what each feature does (default: )" QRV_FEATURE_DOC_DIR R"(/feature_notes.json)
Exits with status 1 when a feature has no note or a note names no feature, 2 on a bad argument.
)";

// A registry whose modules have features that the ones before it lack, and the words that name it.
struct RegistryPass {
    Registry registry;
    const char* heading; // after the module's name
    const char* where;   // the introduction's start, before "the <module>'s document"
};

constexpr RegistryPass registry_passes[] = {
    {Registry::ordinary, "", ""},
    {Registry::gige_vision, " on GigE Vision",
     "On a GigE Vision interface, one that `DoResetEnumeration(\"GEV\")` makes or test mode's,"},
    {Registry::test_mode, " in test mode",
     "In test mode (the producer's `DoResetForTests()` called before `TLOpen`: one GigE Vision interface with one "
     "test device)"},
};

class FeatureDocument {
public:
    FeatureDocument(Consumer::ProducerModule& gentl, FeatureNotes& notes) : gentl_(gentl), notes_(notes) {}

    // Every module's features that the modules of the passes before lack.
    void add_modules(const RegistryPass& pass)
    {
        ProducerModules modules(gentl_, pass.registry);
        for (const ModulePort& module : modules.ports()) {
            const auto device = modules.features(module);
            const DocumentFeatures features(device->document());
            std::set<std::string>& earlier = earlier_names_[module.module];
            const std::vector<FeatureGroup> groups = added_features(features.groups(), earlier);
            earlier.merge(features.names());
            if (groups.empty())
                continue;
            FeatureTables tables(device->aravis_device(), Consumer::event_fed_nodes(device->document()), notes_);
            text_ += "## " + module.module + pass.heading + "\n\n";
            if (*pass.where != '\0')
                text_ += std::string(pass.where) + " the " + module.module +
                         "'s document has these features besides those above.\n\n";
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

    Consumer::ProducerModule& gentl_;
    FeatureNotes& notes_;
    std::map<std::string, std::set<std::string>> earlier_names_;
    std::string text_;
};

std::string write_features(Consumer::ProducerModule& gentl, const std::string& notes_path)
{
    FeatureNotes notes(notes_path);
    FeatureDocument document(gentl, notes);
    for (const RegistryPass& pass : registry_passes)
        document.add_modules(pass);
    throw_problems(notes.problems(), "every feature needs one line in " + notes_path + ", keyed by module and name");
    return fill_template(QRV_FEATURE_DOC_DIR "/features.md.in", {{"features", document.text()}});
}

} // namespace

int main(int argc, char** argv)
{
    return run_generator(argc, argv,
                         {"qrv_feature_doc", usage, QRV_FEATURE_DOC_DIR "/feature_notes.json", write_features});
}
