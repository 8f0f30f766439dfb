/*
 * Fetches the system text for an error code and expands its inserts in one pass. WindowsMessage
 * asks FormatMessageW to leave the inserts alone, because no arguments are supplied, and hands the
 * raw text to FillInserts. WindowsReason trims that result, converts it to UTF-8 and appends the
 * code.
 */
#include "WindowsMessage.h"

#include <windows.h>

std::wstring FillInserts(const std::wstring& text, const std::wstring& subject)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end has nothing to escape and is kept as text.
        if (text[i] != L'%' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const wchar_t next = text[++i];
        if (next == L'0')
            break;
        if (next >= L'1' && next <= L'9') {
            // Up to two digits form the number, so %12 is insert 12 and is dropped, not subject
            // followed by 2.
            int number = next - L'0';
            if (i + 1 < text.size() && text[i + 1] >= L'0' && text[i + 1] <= L'9')
                number = number * 10 + (text[++i] - L'0');
            // An insert may carry a printf format between exclamation marks: "%1!s!".
            if (i + 1 < text.size() && text[i + 1] == L'!') {
                // i stops on the closing mark and the loop steps past it. Without a closing mark,
                // the exclamation mark stays as text.
                const size_t close = text.find(L'!', i + 2);
                if (close != std::wstring::npos)
                    i = close;
            }
            if (number == 1)
                out += subject;
            continue;
        }
        out.push_back(next == L'n' ? L'\n' : next == L'r' ? L'\r' : next == L't' ? L'\t' : next);
    }
    return out;
}

std::wstring WindowsMessage(uint32_t error, const std::wstring& subject)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer through this argument, hence the cast,
    // and the buffer must be released with LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
        error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message;
    if (length && text)
        message = FillInserts(std::wstring(text, length), subject);
    if (text)
        LocalFree(text);
    return message;
}

std::string WindowsReason(uint32_t error, const std::wstring& subject)
{
    std::wstring text = WindowsMessage(error, subject);
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' || text.back() == L' '))
        text.pop_back();
    const std::string code = "Windows error " + std::to_string(error);
    // The explicit length means no terminator is counted. An empty text gives size 0, leaving just
    // the code.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return code;
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8 + " (" + code + ")";
}
