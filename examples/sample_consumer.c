/* A GenTL consumer in plain C, without a GenApi library: it loads a producer (.cti) as any consumer does, opens
   the first device of the first interface, sets Width to 640 through the device's port, grabs ten frames and
   prints their IDs and sizes.

     qrv_sample_consumer [producer.cti]

   Without a path it loads the first .cti in the folders of GENICAM_GENTL64_PATH (GENICAM_GENTL32_PATH when built
   for 32 bits), as a consumer finds producers. docs/consumers.md gives the commands that build it against an
   install.

   A feature is a register of the device, and the device's GenApi document, which its port serves, says where.
   This example follows the document only as far as Width and the acquisition commands need: the feature's
   <pValue> names an IntReg, whose <Address> and <Length> say where the value goes, lowest byte first as these
   registers are declared. A GenApi library reads the whole document (limits, increments, locks, selectors,
   formulas) and checks a value before it writes it: use one in an application. */
/* strdup, strndup, opendir and stat are POSIX's, beside the C library. */
#define _POSIX_C_SOURCE 200809L

#include <GenTL/GenTL.h>

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---- What differs between systems: loading a library, and the files of a folder ---- */
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#define PATH_LIST_SEPARATOR ';'
typedef HMODULE library;

static library load_library(const char* path)
{
    return LoadLibraryA(path);
}

static void* find_symbol(library l, const char* name)
{
    return (void*)GetProcAddress(l, name);
}

static void close_library(library l)
{
    FreeLibrary(l);
}

static void print_load_failure(const char* path)
{
    fprintf(stderr, "%s does not load (Windows error %lu)\n", path, (unsigned long)GetLastError());
}

/* Calls `each` with the name of every regular file in the folder. */
static void for_each_file(const char* folder, void (*each)(const char* folder, const char* name, void* context),
                          void* context)
{
    char pattern[MAX_PATH];
    WIN32_FIND_DATAA found;
    if (snprintf(pattern, sizeof pattern, "%s\\*", folder) >= (int)sizeof pattern)
        return;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            each(folder, found.cFileName, context);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

/* The C runtime of Windows has no strndup. */
static char* strndup(const char* text, size_t length)
{
    char* copy = malloc(length + 1);
    if (copy != NULL) {
        memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}
#else
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#define PATH_LIST_SEPARATOR ':'
typedef void* library;

static library load_library(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

static void* find_symbol(library l, const char* name)
{
    return dlsym(l, name);
}

static void close_library(library l)
{
    dlclose(l);
}

static void print_load_failure(const char* path)
{
    (void)path; /* the loader's message names it */
    fprintf(stderr, "%s\n", dlerror());
}

static void for_each_file(const char* folder, void (*each)(const char* folder, const char* name, void* context),
                          void* context)
{
    DIR* dir = opendir(folder);
    for (struct dirent* entry; dir != NULL && (entry = readdir(dir)) != NULL;) {
        char path[4096];
        struct stat status;
        if (snprintf(path, sizeof path, "%s/%s", folder, entry->d_name) < (int)sizeof path &&
            stat(path, &status) == 0 && S_ISREG(status.st_mode))
            each(folder, entry->d_name, context);
    }
    if (dir != NULL)
        closedir(dir);
}
#endif

/* The GenTL functions this consumer calls, looked up by name in the loaded producer. */
#define GENTL_FUNCTIONS(F)                                                                                         \
    F(GCInitLib) F(GCCloseLib) F(GCGetLastError) F(TLOpen) F(TLUpdateInterfaceList) F(TLGetInterfaceID)             \
    F(TLOpenInterface) F(IFUpdateDeviceList) F(IFGetDeviceID) F(IFOpenDevice) F(DevGetPort) F(GCGetPortURLInfo)    \
    F(GCReadPort) F(GCWritePort) F(DevGetDataStreamID) F(DevOpenDataStream) F(DSGetInfo) F(DSAllocAndAnnounceBuffer) \
    F(DSQueueBuffer) F(GCRegisterEvent) F(DSStartAcquisition) F(EventGetData) F(DSGetBufferInfo) F(DSStopAcquisition)
#define MEMBER(name) P##name name;
static struct { GENTL_FUNCTIONS(MEMBER) } gentl;

/* Whether a call failed, after saying why with the producer's reason. */
static int failed(GC_ERROR status, const char* call)
{
    if (status == GC_ERR_SUCCESS)
        return 0;
    char reason[512] = "";
    size_t size = sizeof reason;
    gentl.GCGetLastError(&status, reason, &size);
    fprintf(stderr, "%s failed (%d): %s\n", call, (int)status, reason);
    return 1;
}
#define CHECK(call) do { if (failed((call), #call)) return 1; } while (0)

/* The text after <tag> inside the element <kind Name="name">...</kind> of the document, or NULL. */
static const char* child(const char* xml, const char* kind, const char* name, const char* tag)
{
    char open[160], close[64], child_open[32];
    snprintf(open, sizeof open, "<%s Name=\"%s\"", kind, name);
    snprintf(close, sizeof close, "</%s>", kind);
    snprintf(child_open, sizeof child_open, "<%s>", tag);
    const char* start = strstr(xml, open);
    const char* end = start != NULL ? strstr(start, close) : NULL;
    const char* at = end != NULL ? strstr(start, child_open) : NULL;
    return at != NULL && at < end ? at + strlen(child_open) : NULL;
}

/* A number in decimal, or in hexadecimal after 0x; -1 for none. */
static long long number(const char* text)
{
    return text != NULL ? strtoll(text, NULL, 0) : -1;
}

/* Where a feature's value goes, and for a command the value that executes it. */
struct feature {
    long long address, length, command_value;
};

static int find_feature(const char* xml, const char* kind, const char* name, struct feature* f)
{
    const char* value = child(xml, kind, name, "pValue");
    char reg[128];
    if (value == NULL || sscanf(value, "%127[^<]", reg) != 1)
        return 0;
    f->command_value = number(child(xml, kind, name, "CommandValue"));
    f->address = number(child(xml, "IntReg", reg, "Address"));
    f->length = number(child(xml, "IntReg", reg, "Length"));
    return f->address >= 0 && f->length >= 1 && f->length <= 8;
}

static GC_ERROR write_feature(PORT_HANDLE port, struct feature f, uint64_t value)
{
    uint8_t bytes[8];
    for (long long i = 0; i < f.length; ++i)
        bytes[i] = (uint8_t)(value >> (8 * i));
    size_t size = (size_t)f.length;
    return gentl.GCWritePort(port, (uint64_t)f.address, bytes, &size);
}

/* The port's document, from its first URL, "local:<file>.xml;<address>;<length>" in hexadecimal. A producer may
   also serve a zipped document or name a file instead, which this example does not read. */
static char* read_document(PORT_HANDLE port)
{
    char url[1024] = "";
    size_t size = sizeof url;
    INFO_DATATYPE type;
    unsigned long long address, length;
    if (gentl.GCGetPortURLInfo(port, 0, URL_INFO_URL, &type, url, &size) != GC_ERR_SUCCESS ||
        sscanf(url, "local:%*[^;];%llx;%llx", &address, &length) != 2 || strstr(url, ".xml;") == NULL)
        return NULL;
    char* xml = calloc((size_t)length + 1, 1);
    size = (size_t)length;
    if (xml != NULL && gentl.GCReadPort(port, address, xml, &size) != GC_ERR_SUCCESS) {
        free(xml);
        return NULL;
    }
    return xml;
}

static int grab(void)
{
    TL_HANDLE system;
    IF_HANDLE iface;
    DEV_HANDLE device;
    PORT_HANDLE port;
    DS_HANDLE stream;
    EVENT_HANDLE new_buffer;
    INFO_DATATYPE type;
    char id[512];
    size_t size = sizeof id;
    CHECK(gentl.TLOpen(&system));
    CHECK(gentl.TLUpdateInterfaceList(system, NULL, 1000));
    CHECK(gentl.TLGetInterfaceID(system, 0, id, &size));
    CHECK(gentl.TLOpenInterface(system, id, &iface));
    CHECK(gentl.IFUpdateDeviceList(iface, NULL, 1000));
    size = sizeof id;
    CHECK(gentl.IFGetDeviceID(iface, 0, id, &size));
    CHECK(gentl.IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &device));
    CHECK(gentl.DevGetPort(device, &port));

    char* xml = read_document(port);
    struct feature width, start, stop;
    const int found = xml != NULL && find_feature(xml, "Integer", "Width", &width) &&
                      find_feature(xml, "Command", "AcquisitionStart", &start) &&
                      find_feature(xml, "Command", "AcquisitionStop", &stop) && start.command_value >= 0 &&
                      stop.command_value >= 0;
    free(xml);
    if (!found) {
        fprintf(stderr, "the device's document does not give Width and the acquisition commands as expected\n");
        return 1;
    }
    CHECK(write_feature(port, width, 640));
    printf("Width = 640, written to the %lld-byte register at 0x%llX\n", width.length, width.address);

    /* A buffer takes PayloadSize bytes, which follows Width; a stream starts with no fewer than its minimum. */
    size = sizeof id;
    CHECK(gentl.DevGetDataStreamID(device, 0, id, &size));
    CHECK(gentl.DevOpenDataStream(device, id, &stream));
    size_t payload = 0, buffers = 0;
    size = sizeof payload;
    CHECK(gentl.DSGetInfo(stream, STREAM_INFO_PAYLOAD_SIZE, &type, &payload, &size));
    size = sizeof buffers;
    CHECK(gentl.DSGetInfo(stream, STREAM_INFO_BUF_ANNOUNCE_MIN, &type, &buffers, &size));
    for (size_t i = 0; i < buffers; ++i) {
        BUFFER_HANDLE buffer;
        CHECK(gentl.DSAllocAndAnnounceBuffer(stream, payload, NULL, &buffer));
        CHECK(gentl.DSQueueBuffer(stream, buffer));
    }
    CHECK(gentl.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &new_buffer));
    CHECK(gentl.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE));
    CHECK(write_feature(port, start, (uint64_t)start.command_value));
    for (int frame = 0; frame < 10; ++frame) {
        EVENT_NEW_BUFFER_DATA data;
        uint64_t frame_id = 0;
        size_t filled = 0;
        size = sizeof data;
        CHECK(gentl.EventGetData(new_buffer, &data, &size, 5000));
        size = sizeof frame_id;
        CHECK(gentl.DSGetBufferInfo(stream, data.BufferHandle, BUFFER_INFO_FRAMEID, &type, &frame_id, &size));
        size = sizeof filled;
        CHECK(gentl.DSGetBufferInfo(stream, data.BufferHandle, BUFFER_INFO_SIZE_FILLED, &type, &filled, &size));
        printf("frame %" PRIu64 ": %zu bytes\n", frame_id, filled);
        CHECK(gentl.DSQueueBuffer(stream, data.BufferHandle));
    }
    CHECK(write_feature(port, stop, (uint64_t)stop.command_value));
    CHECK(gentl.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT));
    return 0;
}

/* A 64-bit consumer finds producers through GENICAM_GENTL64_PATH, a 32-bit one through GENICAM_GENTL32_PATH. */
static const char* path_variable(void)
{
    return sizeof(void*) == 4 ? "GENICAM_GENTL32_PATH" : "GENICAM_GENTL64_PATH";
}

/* Keeps the path of a file whose name ends in ".cti" when it comes first by name. */
static void keep_first_producer(const char* folder, const char* name, void* context)
{
    char** first = context;
    const size_t name_length = strlen(name);
    if (name_length <= 4 || strcmp(name + name_length - 4, ".cti") != 0)
        return;
    const size_t size = strlen(folder) + name_length + 2;
    char* path = malloc(size);
    if (path == NULL)
        return;
    snprintf(path, size, "%s/%s", folder, name);
    if (*first == NULL || strcmp(path, *first) < 0) {
        free(*first);
        *first = path;
    } else {
        free(path);
    }
}

/* The folder's regular file ending in ".cti" that comes first by name, or NULL; to free. */
static char* first_producer_in(const char* folder, size_t length)
{
    char* dir_name = strndup(folder, length);
    char* first = NULL;
    if (dir_name != NULL)
        for_each_file(dir_name, keep_first_producer, &first);
    free(dir_name);
    return first;
}

/* The first producer in the folders the path variable lists (separated by ':', on Windows by ';'), in their order;
   or NULL. */
static char* find_producer(void)
{
    const char* folders = getenv(path_variable());
    char* found = NULL;
    while (folders != NULL && found == NULL) {
        const char* end = strchr(folders, PATH_LIST_SEPARATOR);
        const size_t length = end != NULL ? (size_t)(end - folders) : strlen(folders);
        if (length > 0)
            found = first_producer_in(folders, length);
        folders = end != NULL ? end + 1 : NULL;
    }
    return found;
}

int main(int argc, char** argv)
{
    if (argc > 2) {
        fprintf(stderr, "usage: %s [producer.cti]\n", argv[0]);
        return 2;
    }
    char* path = argc == 2 ? strdup(argv[1]) : find_producer();
    if (path == NULL) {
        fprintf(stderr, "no producer given, and no .cti file in the folders of %s\n", path_variable());
        return 1;
    }
    library producer = load_library(path);
    if (producer == NULL) {
        print_load_failure(path);
        free(path);
        return 1;
    }
    int complete = 1;
#define LOAD(name) complete &= (gentl.name = (P##name)find_symbol(producer, #name)) != NULL;
    GENTL_FUNCTIONS(LOAD)
    if (!complete || gentl.GCInitLib() != GC_ERR_SUCCESS) {
        fprintf(stderr, "%s is not a GenTL producer\n", path);
        free(path);
        return 1;
    }
    free(path);
    const int status = grab();
    gentl.GCCloseLib(); /* closes whatever the run left open */
    close_library(producer);
    return status;
}
