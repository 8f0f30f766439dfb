#include "HostInternal.h"

#include <cstdlib>
#include <cstring>

namespace tarnhost::detail {
namespace {

constexpr uint32_t kStringMagic = 0x52545354;  // "TSTR"
constexpr uint32_t kEncodingCodePageBase = 0xFFFF0000;

// Windows code page of an encoding tag; 0 when Windows cannot convert it.
UINT CodePageOf(uint32_t encoding)
{
    if ((encoding & 0xFFFF0000) == kEncodingCodePageBase && encoding != kEncodingCodePageBase)
        return encoding & 0xFFFF;
    switch (encoding) {
    case kEncodingUTF8:
        return CP_UTF8;
    case kEncodingASCII:
        return 20127;
    case 0x0000:
        return 10000;  // Mac Roman
    case 0x0201:
        return 28591;  // ISO Latin 1
    case kEncodingWindowsLatin1:
        return 1252;
    case 0x0400:
        return 437;  // DOS Latin US
    case 0x0A01:
        return 932;  // Shift-JIS
    default:
        return 0;
    }
}

bool Decode(const char* bytes, uint32_t length, uint32_t encoding, std::wstring* out)
{
    out->clear();
    if (length == 0)
        return true;
    if (encoding == kEncodingUTF16) {
        out->assign(reinterpret_cast<const wchar_t*>(bytes), length / 2);
        return true;
    }
    UINT codePage = CodePageOf(encoding);
    if (!codePage)
        return false;
    int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (n <= 0)
        return false;
    out->resize(static_cast<size_t>(n));
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(length), out->data(), n);
    return true;
}

bool Encode(const std::wstring& text, uint32_t encoding, std::string* out)
{
    out->clear();
    if (text.empty())
        return true;
    if (encoding == kEncodingUTF16) {
        out->assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        return true;
    }
    UINT codePage = CodePageOf(encoding);
    if (!codePage)
        return false;
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0)
        return false;
    out->resize(static_cast<size_t>(n));
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out->data(), n, nullptr,
                        nullptr);
    return true;
}

TULEstring ServiceBuildString(const char* bytes, uint32_t length)
{
    return MakeString(bytes, length, kEncodingUnknown);
}

uint32_t ServiceGetStringEncoding(TULEstring s)
{
    HostString* string = StringOf(s);
    return string ? string->encoding : 0;
}

const char* ServiceStringGetCString(TULEstring s)
{
    HostString* string = StringOf(s);
    return string ? string->bytes : "";
}

bool ServicePluginGetStringData(TULEstring s, uint32_t encoding, PluginStringDataWords* out);

}  // namespace

HostString* StringOf(TULEstring s)
{
    auto* string = reinterpret_cast<HostString*>(s);
    if (!string || !State().strings.count(string))
        return nullptr;
    return string;
}

TULEstring MakeString(const char* bytes, uint32_t length, uint32_t encoding)
{
    if (length == 0)
        return nullptr;
    auto* string = static_cast<HostString*>(std::malloc(sizeof(HostString) + length));
    if (!string)
        return nullptr;
    string->magic = kStringMagic;
    string->references = 1;
    string->encoding = encoding;
    string->length = length;
    if (bytes)
        std::memcpy(string->bytes, bytes, length);
    else
        std::memset(string->bytes, 0, length);
    std::memset(string->bytes + length, 0, 4);
    State().strings.insert(string);
    return reinterpret_cast<TULEstring>(string);
}

void LockString(TULEstring s)
{
    if (HostString* string = StringOf(s))
        ++string->references;
    else if (s)
        ReportMisuse("TULELockString of a string that is not alive");
}

void UnlockString(TULEstring s)
{
    HostString* string = StringOf(s);
    if (!string && s)
        ReportMisuse("TULEUnlockString of a string that is not alive");
    if (!string || --string->references > 0)
        return;
    State().strings.erase(string);
    string->magic = 0;
    std::free(string);
}

TULEstring ConvertString(TULEstring s, uint32_t encoding)
{
    HostString* string = StringOf(s);
    if (!string)
        return nullptr;
    if (string->encoding == encoding)
        return MakeString(string->bytes, string->length, encoding);
    std::wstring wide;
    std::string converted;
    if (!Decode(string->bytes, string->length, string->encoding, &wide) ||
        !Encode(wide, encoding, &converted))
        return nullptr;
    return MakeString(converted.data(), static_cast<uint32_t>(converted.size()), encoding);
}

std::wstring Wide(TULEstring s)
{
    HostString* string = StringOf(s);
    std::wstring wide;
    if (string && !Decode(string->bytes, string->length, string->encoding, &wide))
        Decode(string->bytes, string->length, kEncodingCodePageBase + 1252, &wide);
    return wide;
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string utf8;
    Encode(text, kEncodingUTF8, &utf8);
    return utf8;
}

namespace {

bool ServicePluginGetStringData(TULEstring s, uint32_t encoding, PluginStringDataWords* out)
{
    HostString* string = StringOf(s);
    if (!string || !out)
        return false;
    TULEstring source = s;
    bool converted = encoding != kEncodingUnknown && encoding != string->encoding;
    if (converted && !(source = ConvertString(s, encoding)))
        return false;
    HostString* bytes = StringOf(source);
    uint32_t length = bytes ? bytes->length : 0;
    auto* copy = static_cast<char*>(std::malloc(length + 4));
    if (copy) {
        if (length)
            std::memcpy(copy, bytes->bytes, length);
        std::memset(copy + length, 0, 4);
        *out = {copy, length, encoding, {0x54415248, 0}};
    }
    if (converted)
        UnlockString(source);
    return copy != nullptr;
}

void ServicePluginDisposeStringData(PluginStringDataWords* data)
{
    if (!data)
        return;
    std::free(data->bytes);
    *data = {};
}

}  // namespace

void AddStringServices(ServiceTable& table)
{
    table["TULELockString"] = reinterpret_cast<void*>(LockString);
    table["TULEUnlockString"] = reinterpret_cast<void*>(UnlockString);
    table["TULEBuildString"] = reinterpret_cast<void*>(ServiceBuildString);
    table["TULEBuildStringWithEncoding"] = reinterpret_cast<void*>(MakeString);
    table["TULEGetStringEncoding"] = reinterpret_cast<void*>(ServiceGetStringEncoding);
    table["TULEConvertString"] = reinterpret_cast<void*>(ConvertString);
    table["StringGetCString"] = reinterpret_cast<void*>(ServiceStringGetCString);
    table["PluginGetStringData"] = reinterpret_cast<void*>(ServicePluginGetStringData);
    table["PluginDisposeStringData"] = reinterpret_cast<void*>(ServicePluginDisposeStringData);
}

}  // namespace tarnhost::detail

namespace tarnhost {

using namespace detail;

TULEstring NewString(const std::string& bytes, uint32_t encoding)
{
    return MakeString(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
}

void RetainString(TULEstring s) { LockString(s); }
void ReleaseString(TULEstring s) { UnlockString(s); }

std::string Bytes(TULEstring s)
{
    HostString* string = StringOf(s);
    return string ? std::string(string->bytes, string->length) : std::string();
}

uint32_t Encoding(TULEstring s) { return ServiceGetStringEncoding(s); }

// Every string goes through UTF-16 with Windows' conversions, UTF-8 ones too: that turns each
// ill-formed sequence of a string tagged UTF-8 into U+FFFD, so what is read is always UTF-8.
std::string Utf8(TULEstring s) { return WideToUtf8(Wide(s)); }

int32_t StringReferenceCount(TULEstring s)
{
    HostString* string = StringOf(s);
    return string ? string->references : 0;
}

}  // namespace tarnhost
