/*
 * Converts a path to UTF-8, picks the prefix by its byte length and leading characters, and
 * converts the result to UTF-16 for WidePath.
 */
#include "Win32Path.h"

#include <cstring>

#include "TextEncodingUtil.h"

namespace {
constexpr uint32_t kLongPathThreshold = 260;

bool StartsWith(const EncodedString& s, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return s.Length() >= n && std::memcmp(s.Data(), prefix, n) == 0;
}
}

EncodedString LongPathForm(const EncodedString& path)
{
    EncodedString utf8 = ToUTF8(path);
    if (utf8.Length() < kLongPathThreshold || StartsWith(utf8, "\\\\?\\"))
        return utf8;
    if (StartsWith(utf8, "\\\\")) {
        EncodedString unc = EncodedString::Create("\\\\?\\UNC\\", kEncodingUTF8, -1);
        unc.Append(utf8.MidBytes(2));
        return unc;
    }
    EncodedString prefixed = EncodedString::Create("\\\\?\\", kEncodingUTF8, -1);
    prefixed.Append(utf8);
    return prefixed;
}

EncodedString WidePath(const EncodedString& path, bool plain)
{
    return ToUTF16(plain ? path : LongPathForm(path));
}
