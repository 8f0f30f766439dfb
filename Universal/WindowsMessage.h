// WindowsMessage: the system's text for a Windows error code with its inserts filled in. Windows
// writes many of these texts around a placeholder ("%1 is not a valid Win32 application."), which
// FormatMessage leaves in place when it is told to ignore inserts and reads from an argument list
// otherwise; here %1 becomes the thing the call was about and every other insert is left out.
#pragma once

#include <cstdint>
#include <string>

// The text for error, %1 replaced by subject, the escapes %n, %r, %t and %<char> by what they
// stand for, the text ending at %0; empty when Windows has no text for the code. The text's own
// line ending is kept.
std::wstring WindowsMessage(uint32_t error, const std::wstring& subject);

// The same text as UTF-8 for a message of one's own, its line break and final full stop left out,
// followed by the code: "Access denied (Windows error 5)"; "Windows error N" alone when Windows
// has no text for it.
std::string WindowsReason(uint32_t error, const std::wstring& subject);

// The filling alone, on a text as FormatMessage gives it when told to ignore inserts.
std::wstring FillInserts(const std::wstring& text, const std::wstring& subject);
