// Debugger output of the process: OutputDebugStringA/W raise DBG_PRINTEXCEPTION_C (and, for the
// wide form, DBG_PRINTEXCEPTION_WIDE_C first); a vectored handler sees both and keeps the text.
#include "HostInternal.h"

#include <mutex>

#ifndef DBG_PRINTEXCEPTION_WIDE_C
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000A
#endif

namespace tarnhost::detail {
namespace {

std::mutex sOutputLock;
std::vector<std::string> sOutput;
PVOID sHandler = nullptr;

LONG CALLBACK CaptureDebugOutput(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    bool narrow = record->ExceptionCode == DBG_PRINTEXCEPTION_C;
    bool wide = record->ExceptionCode == DBG_PRINTEXCEPTION_WIDE_C;
    if ((!narrow && !wide) || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    size_t length = record->ExceptionInformation[0];
    std::string text;
    if (wide) {
        auto* chars = reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1]);
        if (chars)
            text = WideToUtf8(std::wstring(chars, length ? length - 1 : 0));
    } else if (auto* chars = reinterpret_cast<const char*>(record->ExceptionInformation[1])) {
        // The narrow form is in the ANSI code page (the wide form may arrive converted to it).
        int n = length > 1 ? static_cast<int>(length - 1) : 0;
        std::wstring converted(static_cast<size_t>(n), L'\0');
        n = MultiByteToWideChar(CP_ACP, 0, chars, n, converted.data(), n);
        converted.resize(n > 0 ? static_cast<size_t>(n) : 0);
        text = WideToUtf8(converted);
    }
    {
        std::lock_guard<std::mutex> guard(sOutputLock);
        sOutput.push_back(text);
    }
    // Handled: the wide form then does not raise its narrow copy as well.
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void InstallDebugOutput()
{
    if (!sHandler)
        sHandler = AddVectoredExceptionHandler(1, CaptureDebugOutput);
}

void RemoveDebugOutput()
{
    if (sHandler)
        RemoveVectoredExceptionHandler(sHandler);
    sHandler = nullptr;
}

}  // namespace tarnhost::detail

namespace tarnhost {

std::vector<std::string> DebugOutput()
{
    std::lock_guard<std::mutex> guard(detail::sOutputLock);
    return detail::sOutput;
}

void ClearDebugOutput()
{
    std::lock_guard<std::mutex> guard(detail::sOutputLock);
    detail::sOutput.clear();
}

}  // namespace tarnhost
