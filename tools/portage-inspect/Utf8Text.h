// Conversions between the inspector's UTF-8 texts and Windows' UTF-16, and the UTF-8 test the
// validator applies to texts a plug-in registered.
#pragma once

#include <string>

std::string Utf8Of(const std::wstring& text);
std::wstring WideOf(const std::string& utf8);
// True when text is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(const std::string& text);
// text with every ill-formed sequence replaced by U+FFFD, so that it can be quoted in a message.
std::string WithReplacements(const std::string& text);
