#include "EntryNames.h"

#include <string>

#include "TextEncodingUtil.h"

namespace {

wchar_t UpperASCII(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; }

// The digits Windows takes after COM and LPT: 1 to 9 and the superscripts one, two and three.
bool IsDevicePortDigit(wchar_t c) { return (c >= L'1' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

// Windows opens these as devices in every folder, whatever extension follows. The name is taken
// as the UTF-16 text its UTF-8 form becomes in a path.
bool IsReservedDeviceName(const std::string& utf8)
{
    const EncodedString wide = ToUTF16(
        EncodedString::Create(utf8.data(), kEncodingUTF8, static_cast<int32_t>(utf8.size())));
    std::wstring stem(wide.WideData(), wide.Length() / sizeof(wchar_t));
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t& c : stem)
        c = UpperASCII(c);
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           IsDevicePortDigit(stem[3]);
}

}  // namespace

bool IsWritableEntryName(const EncodedString& name)
{
    const EncodedString utf8 = name.IsEmpty() ? name : ToUTF8(name);
    const std::string text(utf8.Data(), utf8.Length());
    if (text.empty() || text == "." || text == "..")
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':')
            return false;
    if (text.back() == '.' || text.back() == ' ')
        return false;
    return !IsReservedDeviceName(text);
}
