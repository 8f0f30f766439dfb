// The UTF-8 test the validator applies to texts a plug-in registered (conversions to and from
// UTF-16 are in WideText.h).
#pragma once

#include <string>

#include "WideText.h"

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(const std::string& text);
// text with every ill-formed sequence replaced by U+FFFD, so that it can be quoted in a message.
std::string WithReplacements(const std::string& text);
// text in double quotes for a message, WithReplacements.
std::string Quoted(const std::string& text);
// text for XML or HTML: WithReplacements, the control characters but tab, line feed and carriage
// return (which XML 1.0 does not take) as U+FFFD too, and the five markup characters as references.
std::string MarkupEscaped(const std::string& text);
