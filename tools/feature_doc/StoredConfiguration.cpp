/*
 * Has the interface write its configuration to a temporary file and returns that file parsed as
 * JSON. The path is set before the store command runs, and the scratch file outlives the reading,
 * then goes on success and failure alike.
 */
#include "StoredConfiguration.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace qrv_feature_doc {
namespace {

// A file of its own for the store to write, removed when it has been read.
struct ScratchFile {
    ScratchFile() : path((std::filesystem::temp_directory_path() / "qrv_config_doc_XXXXXX").string())
    {
        // mkstemp fills in the X's within path itself and creates the file, so the name is unique.
        const int descriptor = mkstemp(path.data());
        if (descriptor < 0)
            throw std::runtime_error("cannot make a file for the store to write");
        // Only the name is needed, as the store opens the file by path.
        close(descriptor);
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    std::string path;
};

void check(const std::optional<std::string>& failure, const std::string& what)
{
    if (failure)
        throw std::runtime_error(what + ": " + *failure);
}

} // namespace

nlohmann::json stored_configuration(GenTL::Consumer::GenApiDevice& interface_features)
{
    const ScratchFile scratch;
    const std::string& path = scratch.path;
    check(interface_features.set("VirtualInterfaceConfigFilePath", path), "setting VirtualInterfaceConfigFilePath");
    check(interface_features.execute("VirtualInterfaceStoreConfigFile"), "VirtualInterfaceStoreConfigFile");
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("VirtualInterfaceStoreConfigFile wrote no " + path);
    // A file left empty is no JSON either and ends in the same exception.
    try {
        return nlohmann::json::parse(file);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error("the stored file is no JSON: " + std::string(error.what()));
    }
}

} // namespace qrv_feature_doc
