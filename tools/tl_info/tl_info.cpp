// Loads a GenTL producer as a consumer does and prints its transport-layer identity.
#include <GenTL/GenTL.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

using namespace GenTL;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <producer.cti>\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto init = reinterpret_cast<PGCInitLib>(dlsym(module, "GCInitLib"));
    auto info = reinterpret_cast<PGCGetInfo>(dlsym(module, "GCGetInfo"));
    auto close = reinterpret_cast<PGCCloseLib>(dlsym(module, "GCCloseLib"));
    if (init == nullptr || info == nullptr || close == nullptr || init() != GC_ERR_SUCCESS) {
        std::fprintf(stderr, "%s is not a usable GenTL producer\n", argv[1]);
        return 1;
    }
    const struct {
        TL_INFO_CMD command;
        const char* label;
    } rows[] = {{TL_INFO_ID, "ID"},           {TL_INFO_VENDOR, "Vendor"},     {TL_INFO_MODEL, "Model"},
                {TL_INFO_VERSION, "Version"}, {TL_INFO_TLTYPE, "Type"},       {TL_INFO_NAME, "File"},
                {TL_INFO_DISPLAYNAME, "Name"}};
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
