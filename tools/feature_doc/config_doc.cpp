// qrv_config_doc: writes the configuration file's reference (docs/configuration.md) to standard output. It loads
// the producer through the C API, as a consumer does, has the interface store its devices with
// VirtualInterfaceStoreConfigFile, and takes the keys and JSON types of a property set from that file, their
// entries, limits and units from the remote device's document; the text around them comes from
// configuration.md.in, the notes on keys from configuration_notes.json.
#include "ConfigurationKeys.h"
#include "DocumentFeatures.h"
#include "FeatureNotes.h"
#include "GeneratorCommandLine.h"
#include "MarkdownTemplate.h"
#include "ProducerModules.h"
#include "StoredConfiguration.h"

#include <string>

using namespace GenTL;
using namespace qrv_feature_doc;

namespace {

constexpr const char* usage = R"(usage: qrv_config_doc <producer.cti> [--notes <file>]
Writes the reference of the producer's configuration file to standard output.
  --notes <file>   the notes on keys (default: )" QRV_FEATURE_DOC_DIR R"(/configuration_notes.json)
Exits with status 1 when a key names no feature and has no note or a note names no key, 2 on a bad argument.
)";

std::string write_configuration(Consumer::ProducerModule& gentl, const std::string& notes_path)
{
    ConfigurationKeys keys(notes_path);
    const FeatureNotes feature_notes(QRV_FEATURE_DOC_DIR "/feature_notes.json");
    const ProducerModules modules(gentl, Registry::ordinary);
    const auto interface_features = modules.features(modules.port("Interface"));
    const auto remote = modules.features(modules.port("Remote device"));
    const nlohmann::json stored = stored_configuration(*interface_features);
    const std::string table = keys.render(stored.at("Devices").at(0).at("Properties"), remote->aravis_device(),
                                          DocumentFeatures(remote->document()), feature_notes);
    throw_problems(keys.problems(), "a key that names no feature of the remote device needs a note in " + notes_path);
    return fill_template(QRV_FEATURE_DOC_DIR "/configuration.md.in",
                         {{"property keys", table}, {"stored file", "```json\n" + stored.dump(4) + "\n```\n"}});
}

} // namespace

int main(int argc, char** argv)
{
    return run_generator(argc, argv,
                         {"qrv_config_doc", usage, QRV_FEATURE_DOC_DIR "/configuration_notes.json", write_configuration});
}
