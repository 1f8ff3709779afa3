// Loads a GenTL producer as a consumer does and prints its transport-layer identity.
#include "ProducerLocation.h"

#include <GenTL/GenTL.h>

#include <dlfcn.h>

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
                     argv[0], qrv_grab::installed_producer_dir().c_str());
        return help ? 0 : 2;
    }
    const std::string path = argc == 2 ? argv[1] : qrv_grab::find_producer().value_or("");
    if (path.empty()) {
        std::fprintf(stderr, "%s\n", qrv_grab::no_producer_found().c_str());
        return 1;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        return 1;
    }
    auto init = reinterpret_cast<PGCInitLib>(dlsym(module, "GCInitLib"));
    auto info = reinterpret_cast<PGCGetInfo>(dlsym(module, "GCGetInfo"));
    auto close = reinterpret_cast<PGCCloseLib>(dlsym(module, "GCCloseLib"));
    if (init == nullptr || info == nullptr || close == nullptr || init() != GC_ERR_SUCCESS) {
        std::fprintf(stderr, "%s is not a usable GenTL producer\n", path.c_str());
        return 1;
    }
    const struct {
        TL_INFO_CMD command;
        const char* label;
    } rows[] = {{TL_INFO_ID, "ID"},           {TL_INFO_VENDOR, "Vendor"},     {TL_INFO_MODEL, "Model"},
                {TL_INFO_VERSION, "Version"}, {TL_INFO_TLTYPE, "Type"},       {TL_INFO_NAME, "File"},
                {TL_INFO_PATHNAME, "Path"},   {TL_INFO_DISPLAYNAME, "Name"}};
    for (const auto& row : rows) {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        if (info(row.command, &type, nullptr, &size) != GC_ERR_SUCCESS)
            continue;
        std::string text(size, '\0');
        if (info(row.command, &type, text.data(), &size) == GC_ERR_SUCCESS)
            std::printf("%-8s %s\n", row.label, text.c_str());
    }
    close();
    dlclose(module);
    return 0;
}
