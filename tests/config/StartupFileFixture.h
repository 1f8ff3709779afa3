/*
 * Starts the GenTL library with a configuration file named through the environment and collects
 * what can be seen from outside: interface IDs, device IDs and the text on standard error. Control
 * runs from setenv through GCInitLib and TLOpen to the interface list and on to the device list,
 * and each step needs the one before it. start_from makes the whole round and closes the library
 * itself. open_file and open_with leave it open, so that the handle in system can serve
 * interface_type and device_ids until TearDown closes the library.
 */
#pragma once
// A system that the loaded producer opens while HCY_CONFIG_FILE_VARIABLE names a file, and what it printed
// meanwhile.
#include "BuiltProducer.h"

#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace startup_file_test {

namespace fs = std::filesystem;

// Asks twice: a null buffer yields the size, then the second call fills the text. The size counts
// the terminating NUL, so "Cam7" answers 5 and is cut to 4 characters; a size of 0 gives an empty
// string instead of wrapping below zero.
template <typename Query>
std::string text_of(Query&& query)
{
    size_t size = 0;
    if (query(nullptr, &size) != GenTL::GC_ERR_SUCCESS)
        return "<failed>";
    std::string text(size, '\0');
    query(text.data(), &size);
    text.resize(size == 0 ? 0 : size - 1);
    return text;
}

// The devices of the system's one interface and the producer's lines on standard error.
struct startup {
    std::vector<std::string> devices;
    std::string printed;
};

class InitFile : public testing::Test {
protected:
    void TearDown() override
    {
        // After start_from the library is closed already, so the result of this second call is not
        // checked.
        if (gentl.GCCloseLib != nullptr)
            gentl.GCCloseLib();
        ::unsetenv(HCY_CONFIG_FILE_VARIABLE);
        fs::remove(path);
    }
    // Opens a system with the variable naming `file`; answers its interface IDs.
    std::vector<std::string> open_file(const fs::path& file)
    {
        ::setenv(HCY_CONFIG_FILE_VARIABLE, file.c_str(), 1);
        EXPECT_EQ(gentl.GCInitLib(), GenTL::GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.TLOpen(&system), GenTL::GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.TLUpdateInterfaceList(system, nullptr, 0), GenTL::GC_ERR_SUCCESS);
        uint32_t count = 0;
        EXPECT_EQ(gentl.TLGetNumInterfaces(system, &count), GenTL::GC_ERR_SUCCESS);
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < count; ++i)
            ids.push_back(
                text_of([&](char* text, size_t* size) { return gentl.TLGetInterfaceID(system, i, text, size); }));
        return ids;
    }
    // The same with `path` holding this text.
    std::vector<std::string> open_with(const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the whole text is in the
        // file before the producer opens it.
        std::ofstream(path, std::ios::binary) << text;
        return open_file(path);
    }
    std::string interface_type(const std::string& id)
    {
        return text_of([&](char* text, size_t* size) {
            GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
            return gentl.TLGetInterfaceInfo(system, id.c_str(), GenTL::INTERFACE_INFO_TLTYPE, &type, text, size);
        });
    }
    std::vector<std::string> device_ids(const std::string& interface_id)
    {
        GenTL::IF_HANDLE iface = nullptr;
        EXPECT_EQ(gentl.TLOpenInterface(system, interface_id.c_str(), &iface), GenTL::GC_ERR_SUCCESS);
        EXPECT_EQ(gentl.IFUpdateDeviceList(iface, nullptr, 0), GenTL::GC_ERR_SUCCESS);
        uint32_t count = 0;
        EXPECT_EQ(gentl.IFGetNumDevices(iface, &count), GenTL::GC_ERR_SUCCESS);
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < count; ++i)
            ids.push_back(text_of([&](char* text, size_t* size) { return gentl.IFGetDeviceID(iface, i, text, size); }));
        return ids;
    }
    // Opens a system from `file` and closes the library again: TLOpen succeeds and offers one interface whatever
    // the file holds.
    startup start_from(const fs::path& file)
    {
        testing::internal::CaptureStderr();
        const std::vector<std::string> interfaces = open_file(file);
        startup result;
        // A wrong count is reported without leaving the function, so the library is still closed
        // and the capture of standard error still ended.
        if (interfaces.size() == 1)
            result.devices = device_ids(interfaces.front());
        else
            ADD_FAILURE() << interfaces.size() << " interfaces";
        // Closing comes before the capture ends, so lines printed during the close are in the
        // result too.
        EXPECT_EQ(gentl.GCCloseLib(), GenTL::GC_ERR_SUCCESS);
        result.printed = testing::internal::GetCapturedStderr();
        return result;
    }
    startup start_with(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        return start_from(path);
    }

    GenTL::Testing::BuiltProducer gentl;
    GenTL::TL_HANDLE system = nullptr;
    // The process ID keeps test processes that run side by side from sharing one file.
    const fs::path path = fs::temp_directory_path() / ("qrv_init_" + std::to_string(::getpid()) + ".json");
};

} // namespace startup_file_test
