#include "EntryNames.h"

#include <string>

#include "AsciiCase.h"
#include "TextEncodingUtil.h"

namespace {

// The digits Windows takes after COM and LPT: 1 to 9 and the superscripts one, two and three.
bool IsDevicePortDigit(char16_t c) { return (c >= u'1' && c <= u'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

// Windows opens these as devices in every folder, whatever extension follows. The name is taken
// as the UTF-16 text its UTF-8 form becomes in a path.
bool IsReservedDeviceName(const std::string& utf8)
{
    const EncodedString wide = ToUTF16(
        EncodedString::Create(utf8.data(), kEncodingUTF8, static_cast<int32_t>(utf8.size())));
    std::u16string stem(reinterpret_cast<const char16_t*>(wide.Data()), wide.Length() / 2);
    stem = stem.substr(0, stem.find(u'.'));
    while (!stem.empty() && stem.back() == u' ')
        stem.pop_back();
    for (char16_t& c : stem)
        c = AsciiUpper(c);
    if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, u"COM") == 0 || stem.compare(0, 3, u"LPT") == 0) &&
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
