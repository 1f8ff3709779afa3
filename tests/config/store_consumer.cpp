// A consumer process for the store tests that need one of their own: one that runs as another user, under a
// file-size limit with its signal at the default, or is killed at a random moment. It opens the first interface,
// adds devices until the interface lists the number asked, then stores to the path the times asked (0: until it
// is killed), printing after each store a line: its GenTL code, a tab and GCGetLastError's text.
//
// usage: config_store_consumer <path> <devices> <stores> [--user=<uid>] [--file-size-limit=<bytes>]
#include "BuiltProducer.h"

#include <gentl_consumer/GenApiDevice.h>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

using namespace GenTL;

namespace {

int refused(const std::string& why)
{
    std::cerr << "config_store_consumer: " << why << '\n';
    return 2;
}

// Before the producer loads, so that it runs as the consumer would.
bool become_user(uid_t user)
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 && ::setresuid(user, user, user) == 0;
}

bool limit_file_size(rlim_t bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return refused("usage: config_store_consumer <path> <devices> <stores> [--user=<uid>] "
                       "[--file-size-limit=<bytes>]");
    const std::string path = argv[1];
    const unsigned long devices = std::stoul(argv[2]);
    const unsigned long stores = std::stoul(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option.starts_with("--user=") && !become_user(static_cast<uid_t>(std::stoul(argv[i] + 7))))
            return refused("cannot become the user " + std::string(option.substr(7)));
        if (option.starts_with("--file-size-limit=") && !limit_file_size(std::stoull(argv[i] + 18)))
            return refused("cannot limit the file size");
    }

    Testing::BuiltProducer gentl;
    TL_HANDLE system = nullptr;
    IF_HANDLE interface = nullptr;
    if (gentl.GCInitLib() != GC_ERR_SUCCESS || gentl.TLOpen(&system) != GC_ERR_SUCCESS ||
        gentl.TLUpdateInterfaceList(system, nullptr, 0) != GC_ERR_SUCCESS)
        return refused("the system does not open");
    const std::string interface_id =
        Consumer::id_text([&](char* text, size_t* size) { return gentl.TLGetInterfaceID(system, 0, text, size); });
    if (gentl.TLOpenInterface(system, interface_id.c_str(), &interface) != GC_ERR_SUCCESS)
        return refused("the interface does not open");
    std::string error;
    const std::unique_ptr<Consumer::GenApiDevice> features = Consumer::GenApiDevice::open(
        {gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort}, interface, error);
    if (!features)
        return refused(error);
    // The interface starts with one device.
    for (unsigned long listed = 1; listed < devices; ++listed)
        if (const auto failed = features->execute("VirtualInterfaceNewDeviceAdd"))
            return refused(*failed);
    if (const auto failed = features->set("VirtualInterfaceConfigFilePath", path))
        return refused(*failed);
    for (unsigned long stored = 0; stores == 0 || stored < stores; ++stored) {
        const bool failed = features->execute("VirtualInterfaceStoreConfigFile").has_value();
        const Consumer::ProducerModule::LastError last = failed ? gentl.last_error()
                                                                : Consumer::ProducerModule::LastError{};
        std::cout << last.code << '\t' << last.text << std::endl;
    }
    gentl.GCCloseLib();
    return 0;
}
