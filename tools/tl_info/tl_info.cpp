// Loads a GenTL producer as a consumer does and prints its transport-layer identity.
#include "ProducerLocation.h"
#include "ShownText.h"

#include <GenTL/GenTL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace GenTL;

int main(int argc, char** argv)
{
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (argc > 2 || help) {
        std::fprintf(help ? stdout : stderr,
                     "usage: %s [producer.cti]\n"
                     "  producer.cti  the producer file (default: the first .cti in the GENICAM_GENTL64_PATH folders,\n"
                     "                else in %s)\n",
                     qrv_tools::shown_path(argv[0]).c_str(),
                     qrv_tools::shown_path(qrv_tools::installed_producer_dir()).c_str());
        return help ? 0 : 2;
    }
    const std::string path = argc == 2 ? argv[1] : qrv_tools::find_producer().value_or("");
    if (path.empty()) {
        std::fprintf(stderr, "%s\n", qrv_tools::no_producer_found().c_str());
        return 1;
    }
    const std::string shown_producer = qrv_tools::shown_path(path);
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // The loader's message names the path too.
        std::fprintf(stderr, "cannot load %s: %s\n", shown_producer.c_str(),
                     qrv_tools::shown_path(dlerror()).c_str());
        return 1;
    }
    auto init = reinterpret_cast<PGCInitLib>(dlsym(module, "GCInitLib"));
    auto info = reinterpret_cast<PGCGetInfo>(dlsym(module, "GCGetInfo"));
    auto close = reinterpret_cast<PGCCloseLib>(dlsym(module, "GCCloseLib"));
    if (init == nullptr || info == nullptr || close == nullptr || init() != GC_ERR_SUCCESS) {
        std::fprintf(stderr, "%s is not a usable GenTL producer\n", shown_producer.c_str());
        return 1;
    }
    // A path, a file name and an ID that holds a path are shown longer than a name.
    const struct {
        TL_INFO_CMD command;
        const char* label;
        std::size_t longest;
    } rows[] = {{TL_INFO_ID, "ID", qrv_tools::longest_path_shown},
                {TL_INFO_VENDOR, "Vendor", text::shown_length},
                {TL_INFO_MODEL, "Model", text::shown_length},
                {TL_INFO_VERSION, "Version", text::shown_length},
                {TL_INFO_TLTYPE, "Type", text::shown_length},
                {TL_INFO_NAME, "File", qrv_tools::longest_path_shown},
                {TL_INFO_PATHNAME, "Path", qrv_tools::longest_path_shown},
                {TL_INFO_DISPLAYNAME, "Name", text::shown_length}};
    for (const auto& row : rows) {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        if (info(row.command, &type, nullptr, &size) != GC_ERR_SUCCESS)
            continue;
        std::string answer(size, '\0');
        if (info(row.command, &type, answer.data(), &size) != GC_ERR_SUCCESS)
            continue;
        answer.resize(std::min(answer.find('\0'), answer.size()));
        std::printf("%-8s %s\n", row.label, text::printable(answer, row.longest).c_str());
    }
    close();
    dlclose(module);
    return 0;
}
