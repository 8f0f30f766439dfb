// WideText: conversions between UTF-8 and Windows' UTF-16, for the tools, their tests and the
// benchmarks. Ill-formed input becomes U+FFFD either way, as Windows' own conversion makes it.
#pragma once

#include <string>
#include <string_view>

std::string Utf8Of(std::wstring_view text);
std::wstring WideOf(std::string_view utf8);
