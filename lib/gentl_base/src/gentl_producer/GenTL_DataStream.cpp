/*
 * Carries the C data-stream and buffer calls over to the IDataStream object behind the stream
 * handle. An export hands run_export its name, a lambda that renders the arguments for the trace,
 * a lambda that does the work and, in some cases, a third that renders the outputs. The work goes
 * through with_data_stream, or with_data_stream_and_buffer where a buffer handle is taken too, so
 * a bad handle ends the call before a stream method is reached. No state is kept here: queues,
 * buffers and acquisition belong to the stream. Composite-buffer, flow, part and segment calls
 * check their handles and end in not_implemented.
 */
#include "gentl_producer/ExportFrame.h"
#include "gentl_producer/ForceLink.h"

#include <GenTL/GenTL.h>

// Does nothing when run. A reference to it from another object file makes the linker pull this one
// out of a static library, exports included; an object file that nothing refers to can be left out
// of the link.
void GenTL::Producer::force_link_data_stream() {}

// The data-stream and buffer exports. Every argument beyond the handles is the stream's to check.
namespace GenTL {

using namespace Producer;

namespace {

// The interface type selects what the handle must resolve to, and the string passes on the
// argument's name. Success yields a shared_ptr, so whoever holds the result shares ownership of
// the stream while using it.
Expected<std::shared_ptr<IDataStream>> lookup_data_stream(DS_HANDLE hDataStream)
{
    return lookup_module<IDataStream>(hDataStream, "hDataStream");
}

// The buffer handle is only tested for null here; the stream knows its buffers.
Expected<std::shared_ptr<IDataStream>> lookup_data_stream_and_buffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    // Tested ahead of the buffer so that a call with both handles null is answered with
    // "hDataStream == nullptr". Without this test the same call would name hBuffer instead.
    if (hDataStream == nullptr)
        return Error(GC_ERR_INVALID_HANDLE, "hDataStream == nullptr");
    // Comes before the lookup, so a null buffer is reported even when the non-null stream handle
    // would not resolve.
    if (hBuffer == nullptr)
        return Error(GC_ERR_INVALID_HANDLE, "hBuffer == nullptr");
    return lookup_data_stream(hDataStream);
}

// Call is a template parameter so that capturing lambdas and the plain function not_implemented
// can both be passed without a wrapper. It has to accept an IDataStream&.
template <typename Call>
Error with_data_stream(DS_HANDLE hDataStream, Call&& call)
{
    return with_module(lookup_data_stream(hDataStream), std::forward<Call>(call));
}

// The buffer handle is checked here but not given to call, which receives only the stream. A
// lambda that needs the buffer must capture hBuffer itself, as the one in DSQueueBuffer does.
template <typename Call>
Error with_data_stream_and_buffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, Call&& call)
{
    return with_module(lookup_data_stream_and_buffer(hDataStream, hBuffer), std::forward<Call>(call));
}

// Serves as the work of the unsupported calls. It sees only the stream, so the consumer's output
// pointers stay unwritten, and because the lookup runs first a bad handle is reported as such
// rather than as GC_ERR_NOT_IMPLEMENTED.
Error not_implemented(IDataStream&) { return Error(GC_ERR_NOT_IMPLEMENTED); }

// Renders the two handles as one string, used alone or as the first element of a longer
// TraceArg::join, so the buffer exports show the pair with the same labels and order.
std::string stream_and_buffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    return TraceArg::join({TraceArg::address("hDataStream", hDataStream), TraceArg::address("hBuffer", hBuffer)});
}

} // namespace

// The consumer supplies the memory here, iSize bytes at pBuffer. Null pointers and a zero size are
// not filtered; they reach the stream as given, and its Error is the answer.
GC_API DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return run_export(
        {"GenTL::DSAnnounceBuffer"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream), TraceArg::address("pBuffer", pBuffer),
                                   TraceArg::value("iSize", iSize), TraceArg::address("pPrivate", pPrivate),
                                   TraceArg::pointee_address("phBuffer", phBuffer)});
        },
        [&] {
            return with_data_stream(hDataStream, [&](IDataStream& stream) {
                return stream.AnnounceBuffer(pBuffer, iSize, pPrivate, phBuffer);
            });
        });
}

// Takes no pBuffer because the stream provides the memory. The interface method is spelt
// AllocAndAnnouceBuffer, so a search for the export's full name does not lead to it.
GC_API DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return run_export(
        {"GenTL::DSAllocAndAnnounceBuffer"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream), TraceArg::value("iSize", iSize),
                                   TraceArg::address("pPrivate", pPrivate),
                                   TraceArg::pointee_address("phBuffer", phBuffer)});
        },
        [&] {
            return with_data_stream(hDataStream, [&](IDataStream& stream) {
                return stream.AllocAndAnnouceBuffer(iSize, pPrivate, phBuffer);
            });
        });
}

// acq_queue_type_name serves the trace only. A value outside the enumeration still arrives at
// FlushQueue unchanged, which has to decide what to do with it.
GC_API DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
    return run_export(
        {"GenTL::DSFlushQueue"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream),
                                   TraceArg::enumerated("iOperation", iOperation, acq_queue_type_name)});
        },
        [&] {
            return with_data_stream(hDataStream, [&](IDataStream& stream) { return stream.FlushQueue(iOperation); });
        });
}

// The flags and the full 64-bit count go to the stream unexamined, so a count of zero, too few
// buffers or a start while already running are for StartAcquisition to settle.
GC_API DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    return run_export(
        {"GenTL::DSStartAcquisition"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream),
                                   TraceArg::enumerated("iStartFlags", iStartFlags, acq_start_flags_name),
                                   TraceArg::value("iNumToAcquire", iNumToAcquire)});
        },
        [&] {
            return with_data_stream(hDataStream, [&](IDataStream& stream) {
                return stream.StartAcquisition(iStartFlags, iNumToAcquire);
            });
        });
}

GC_API DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags)
{
    return run_export(
        {"GenTL::DSStopAcquisition"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream),
                                   TraceArg::enumerated("iStopFlags", iStopFlags, acq_stop_flags_name)});
        },
        [&] {
            return with_data_stream(hDataStream,
                                    [&](IDataStream& stream) { return stream.StopAcquisition(iStopFlags); });
        });
}

// The same three pointers are rendered twice: info_query shows them as the consumer passed them,
// and info_answer shows what the call left behind. The lambdas capture by reference, so the answer
// needs no copy of the results.
GC_API DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                 size_t* piSize)
{
    return run_export(
        {"GenTL::DSGetInfo"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, stream_info_cmd_name, piType, pBuffer,
                                                        piSize)});
        },
        [&] {
            return with_data_stream(hDataStream, [&](IDataStream& stream) {
                return stream.GetInfo(iInfoCmd, piType, pBuffer, piSize);
            });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

// iIndex is not compared with the number of announced buffers here; the range check is the
// stream's. The handle written to phBuffer is what the buffer exports below take as hBuffer.
GC_API DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    return run_export(
        {"GenTL::DSGetBufferID"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream), TraceArg::value("iIndex", iIndex),
                                   TraceArg::pointee_address("phBuffer", phBuffer)});
        },
        [&] {
            return with_data_stream(hDataStream,
                                    [&](IDataStream& stream) { return stream.GetBufferID(iIndex, phBuffer); });
        },
        [&] { return TraceArg::pointee_address("phBuffer", phBuffer); });
}

GC_API DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice)
{
    return run_export(
        {"GenTL::DSGetParentDev"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream),
                                   TraceArg::pointee_address("phDevice", phDevice)});
        },
        [&] {
            return with_data_stream(hDataStream, [&](IDataStream& stream) { return stream.GetParentDev(phDevice); });
        });
}

// Only the handle goes to the stream, so the buffer must be one that this stream knows. A handle
// from another stream passes the null test above and is left to QueueBuffer.
GC_API DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    return run_export(
        {"GenTL::DSQueueBuffer"}, [&] { return stream_and_buffer(hDataStream, hBuffer); },
        [&] {
            return with_data_stream_and_buffer(hDataStream, hBuffer,
                                               [&](IDataStream& stream) { return stream.QueueBuffer(hBuffer); });
        });
}

// The two output pointers let the consumer get back its memory address and its private pointer.
// The answer trace covers ppBuffer alone; ppPrivate appears only among the arguments.
GC_API DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** ppBuffer, void** ppPrivate)
{
    return run_export(
        {"GenTL::DSRevokeBuffer"},
        [&] {
            return TraceArg::join({stream_and_buffer(hDataStream, hBuffer),
                                   TraceArg::pointee_address("ppBuffer", ppBuffer),
                                   TraceArg::pointee_address("ppPrivate", ppPrivate)});
        },
        [&] {
            return with_data_stream_and_buffer(hDataStream, hBuffer, [&](IDataStream& stream) {
                return stream.RevokeBuffer(hBuffer, ppBuffer, ppPrivate);
            });
        },
        [&] { return TraceArg::pointee_address("ppBuffer", ppBuffer); });
}

GC_API DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                       void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::DSGetBufferInfo"},
        [&] {
            return TraceArg::join({stream_and_buffer(hDataStream, hBuffer),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, buffer_info_cmd_name, piType, pBuffer,
                                                        piSize)});
        },
        [&] {
            return with_data_stream_and_buffer(hDataStream, hBuffer, [&](IDataStream& stream) {
                return stream.GetBufferInfo(hBuffer, iInfoCmd, piType, pBuffer, piSize);
            });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

// Answers several queries on one buffer in a single call, with the consumer's array serving as
// both input and output.
GC_API DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED* pInfoStacked,
                              size_t iNumInfos)
{
    return run_export(
        {"GenTL::DSGetBufferInfoStacked"},
        [&] {
            return TraceArg::join({stream_and_buffer(hDataStream, hBuffer),
                                   TraceArg::address("static_cast<void*>(pInfoStacked)", pInfoStacked),
                                   TraceArg::value("iNumInfos", iNumInfos)});
        },
        [&] {
            return with_data_stream_and_buffer(hDataStream, hBuffer, [&](IDataStream& stream) {
                return stream.GetBufferInfoStacked(hBuffer, pInfoStacked, iNumInfos);
            });
        },
        [&] { return QRV_DUMP_BUFFER(pInfoStacked, iNumInfos * sizeof(DS_BUFFER_INFO_STACKED)); });
}

// piNumChunks is traced through its pointee because the value it holds on entry matters to the
// call, while pChunkData is shown as a bare address since its entries are still to be filled.
GC_API DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData,
                            size_t* piNumChunks)
{
    return run_export(
        {"GenTL::DSGetBufferChunkData"},
        [&] {
            return TraceArg::join({stream_and_buffer(hDataStream, hBuffer),
                                   TraceArg::address("static_cast<void*>(pChunkData)", pChunkData),
                                   TraceArg::pointee("piNumChunks", piNumChunks)});
        },
        [&] {
            return with_data_stream_and_buffer(hDataStream, hBuffer, [&](IDataStream& stream) {
                return stream.GetBufferChunkData(hBuffer, pChunkData, piNumChunks);
            });
        });
}

GC_API DSClose(DS_HANDLE hDataStream)
{
    return run_export(
        {"GenTL::DSClose"}, [&] { return TraceArg::address("hDataStream", hDataStream); },
        [&] {
            // Closing goes through the parent, which gets the chance to drop the stream from its
            // own records. Should the parent release its reference, the shared_ptr from the lookup
            // still keeps the stream alive for the call.
            return with_data_stream(hDataStream,
                                    [](IDataStream& stream) { return stream.GetParent().OnDataStreamClosed(stream); });
        });
}

// Composite buffers, flows, parts and segments are not supported.

GC_API DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments, size_t* piSizes,
                                 void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return run_export(
        {"GenTL::DSAnnounceCompositeBuffer"},
        [&] {
            // Only the first segment is shown, and only when the consumer declares one.
            const bool any = iNumSegments > 0;
            // The conditional evaluates just the chosen arm, so with iNumSegments 0 neither array
            // is read and only the pointers are shown. With 3 segments the first element of each
            // array is read, and the other two are not.
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream),
                                   TraceArg::value("iNumSegments", iNumSegments),
                                   any ? TraceArg::pointee_address("ppSegments", ppSegments)
                                       : TraceArg::address("ppSegments", ppSegments),
                                   any ? TraceArg::pointee("piSizes", piSizes) : TraceArg::address("piSizes", piSizes),
                                   TraceArg::address("pPrivate", pPrivate),
                                   TraceArg::pointee_address("phBuffer", phBuffer)});
        },
        [&] { return with_data_stream(hDataStream, not_implemented); });
}

GC_API DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                     void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::DSGetFlowInfo"},
        [&] {
            return TraceArg::join({TraceArg::address("hDataStream", hDataStream),
                                   TraceArg::value("iFlowIndex", iFlowIndex),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, flow_info_cmd_name, piType, pBuffer,
                                                        piSize)});
        },
        [&] { return with_data_stream(hDataStream, not_implemented); });
}

// piNumFlows is not set to zero or to any other count, so the consumer has to go by the returned
// error and not by the variable.
GC_API DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows)
{
    return run_export(
        {"GenTL::DSGetNumFlows"},
        [&] {
            return TraceArg::join(
                {TraceArg::address("hDataStream", hDataStream), TraceArg::pointee("piNumFlows", piNumFlows)});
        },
        [&] { return with_data_stream(hDataStream, not_implemented); });
}

// Both handles are tested before the refusal: a null hBuffer gives GC_ERR_INVALID_HANDLE, and a
// resolved stream with a non-null buffer gives GC_ERR_NOT_IMPLEMENTED. The part index and the
// command play no role beyond the trace.
GC_API DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                           BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::DSGetBufferPartInfo"},
        [&] {
            return TraceArg::join({stream_and_buffer(hDataStream, hBuffer), TraceArg::value("iPartIndex", iPartIndex),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, buffer_part_info_cmd_name, piType,
                                                        pBuffer, piSize)});
        },
        [&] { return with_data_stream_and_buffer(hDataStream, hBuffer, not_implemented); });
}

GC_API DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                  DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    return run_export(
        {"GenTL::DSGetBufferPartInfoStacked"},
        [&] {
            return TraceArg::join({stream_and_buffer(hDataStream, hBuffer),
                                   TraceArg::address("static_cast<void*>(pInfoStacked)", pInfoStacked),
                                   TraceArg::value("iNumInfos", iNumInfos)});
        },
        [&] { return with_data_stream_and_buffer(hDataStream, hBuffer, not_implemented); });
}

GC_API DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                              SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::DSGetBufferSegmentInfo"},
        [&] {
            return TraceArg::join({stream_and_buffer(hDataStream, hBuffer),
                                   TraceArg::value("iSegmentIndex", iSegmentIndex),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, segment_info_cmd_name, piType, pBuffer,
                                                        piSize)});
        },
        [&] { return with_data_stream_and_buffer(hDataStream, hBuffer, not_implemented); });
}

// The buffer handle is not matched against the stream's buffers, since not_implemented never looks
// at it. A stale but non-null handle therefore gets the same refusal as a current one.
GC_API DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
    return run_export(
        {"GenTL::DSGetNumBufferParts"},
        [&] {
            return TraceArg::join(
                {stream_and_buffer(hDataStream, hBuffer), TraceArg::pointee("piNumParts", piNumParts)});
        },
        [&] { return with_data_stream_and_buffer(hDataStream, hBuffer, not_implemented); });
}

GC_API DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments)
{
    return run_export(
        {"GenTL::DSGetNumBufferSegments"},
        [&] {
            return TraceArg::join(
                {stream_and_buffer(hDataStream, hBuffer), TraceArg::pointee("piNumSegments", piNumSegments)});
        },
        [&] { return with_data_stream_and_buffer(hDataStream, hBuffer, not_implemented); });
}

} // namespace GenTL
