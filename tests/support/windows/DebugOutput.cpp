#include "DebugOutput.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>

namespace GenTL::Testing {
namespace {

std::mutex captured_mutex;
std::string captured;
void* handler = nullptr;

// OutputDebugStringA raises DBG_PRINTEXCEPTION_C with the text's length (its zero included) and address; the first
// handler of the process sees it before any debugger does, and lets the search go on.
LONG CALLBACK catch_debug_string(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2) {
        const auto length = static_cast<size_t>(record.ExceptionInformation[0]);
        const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
        if (text != nullptr && length > 0) {
            std::lock_guard lock{captured_mutex};
            captured.append(text, length - 1);
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void capture_debug_output()
{
    std::lock_guard lock{captured_mutex};
    captured.clear();
    if (handler == nullptr)
        handler = AddVectoredExceptionHandler(1, catch_debug_string);
}

std::string captured_debug_output()
{
    if (handler != nullptr)
        RemoveVectoredExceptionHandler(handler);
    handler = nullptr;
    std::lock_guard lock{captured_mutex};
    return std::exchange(captured, {});
}

} // namespace GenTL::Testing
