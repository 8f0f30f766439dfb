// The rule for names that come from a package: a name is either refused or names an entry inside
// the folder it is made in. The UTF-8 text a folder item joins to its path must then be one path
// component that Windows keeps as it is: not empty, "." or "..", no separator, drive colon or
// control character, no trailing dot or space (which Windows strips, turning ". ." into the folder
// itself); in the Windows build the full path Windows makes of it must lie inside the folder.
#include <string>

#include "EntryNames.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "TextEncodingUtil.h"

#ifdef _WIN32
#include <windows.h>
#endif

TARN_FUZZ_TARGET(help_names)
{
    FuzzInput input(data, size);
    const EncodedString name = input.Rest(input.Tag());
    if (!IsWritableEntryName(name))
        return;
    const EncodedString utf8 = ToUTF8(name);
    const std::string text(utf8.Data(), utf8.Length());
    FuzzCheck(!text.empty() && text != "." && text != "..");
    for (unsigned char c : text)
        FuzzCheck(c >= 0x20 && c != 0x7F && c != '\\' && c != '/' && c != ':');
    FuzzCheck(text.back() != '.' && text.back() != ' ');
#ifdef _WIN32
    const std::string folder = "C:\\help\\";
    const EncodedString path = ToUTF16(EncodedString::Create((folder + text).data(), kEncodingUTF8,
                                                             static_cast<int32_t>(folder.size() + text.size())));
    FuzzCheck(!path.IsEmpty());
    const std::wstring wide(path.WideData(), path.Length() / 2);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD units = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    const std::wstring inside = L"C:\\help\\";
    FuzzCheck(units > inside.size() && units < full.size());
    full.resize(units);
    FuzzCheck(full.compare(0, inside.size(), inside) == 0 &&
              full.find(L'\\', inside.size()) == std::wstring::npos);
#endif
}
