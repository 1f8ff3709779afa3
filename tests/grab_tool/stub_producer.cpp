// A library of the GenTL functions, each of which only fails with GC_ERR_NOT_IMPLEMENTED (GCGetLastError too, so
// it gives no reason). Linked with partial_producer.map, it lacks two of them, as a producer of an older GenTL
// version lacks some.
#include <gentl_consumer/ProducerModule.h>

// The C++ names differ from the exports, which <GenTL/GenTL.h> declares with their parameters.
#define QRV_STUB_EXPORT(name)                                                                       \
    extern "C" __attribute__((visibility("default"))) int qrv_stub_##name() asm(#name);             \
    int qrv_stub_##name() { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
QRV_GENTL_STANDARD_EXPORTS(QRV_STUB_EXPORT)
