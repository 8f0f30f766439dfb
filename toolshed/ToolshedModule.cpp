/*
 * Offers the host two phone-tool methods with fixed behaviour and a pair of string codec methods
 * through one static module record. Each codec method copies the host string into bytes, converts
 * them and builds a new host string from the result. Decoding raises its failures through
 * sUnsupportedFormatException, which start-up looks up before it registers this module.
 */
#include "ToolshedModule.h"

#include "BackslashEscape.h"
#include "HostErrors.h"
#include "HostMessageException.h"
#include "HostStringCopy.h"
#include "HostText.h"
#include "ToolshedCatalogue.h"
#include "ToolshedHostClasses.h"

namespace {

void InitializePhoneTools(TULEobject overrideLibrary) {}

bool HasAgreedToXcodeEULA() { return false; }

// Both codec methods return a new string owned by the caller, or null: for a null argument, when
// the bytes cannot be had (encoding silently; decoding with an "UnsupportedFormatException") and
// for an undefined escape (with the same exception).
TULEstring EncodeBackslashEscapeVCP(TULEstring s)
{
    if (!s)
        return nullptr;
    HostStringCopy bytes(s, kEncodingUnknown);
    if (!bytes.HasBytes())
        return nullptr;
    std::string encoded = EncodeBackslashEscapes({bytes.Bytes(), bytes.Length()});
    // The ASCII label holds because the encoder's output is printable ASCII only. The explicit
    // length means that no terminating zero is relied on.
    return HostStringFromBytes(encoded.data(), static_cast<uint32_t>(encoded.size()), kEncodingASCII);
}

TULEstring DecodeBackslashEscapeVCP(TULEstring s)
{
    if (!s)
        return nullptr;
    HostStringCopy text(s, kEncodingUTF8);
    if (!text.HasBytes()) {
        RaiseHostExceptionWithMessage(sUnsupportedFormatException, "Input text encoding is not UTF8");
        // Raising is followed by an explicit return, so the decoder below runs only when there are
        // bytes to read.
        return nullptr;
    }
    BackslashDecodeResult decoded = DecodeBackslashEscapes({text.Bytes(), text.Length()}, ReportToTarnAssert);
    // Any status other than kDecoded discards the whole result, so a caller never receives a
    // partly decoded string.
    if (decoded.status != BackslashDecodeStatus::kDecoded) {
        RaiseHostExceptionWithMessage(sUnsupportedFormatException, "Undefined escape sequence");
        return nullptr;
    }
    // The escaped text doesn't record the encoding of the string it came from, so a round trip
    // returns the bytes labelled as UTF-8.
    return HostStringFromBytes(decoded.bytes.data(), static_cast<uint32_t>(decoded.bytes.size()),
                               kEncodingUTF8);
}

MethodEntry sToolshedMethods[] = {
    Method(HostEntryAddress<InitializePhoneTools>(), "InitializePhoneTools(overrideLibrary As FolderItem)",
           kScopeProtected),
    Method(HostEntryAddress<HasAgreedToXcodeEULA>(), "HasAgreedToXcodeEULA() As Boolean", kScopeProtected),
    Method(HostEntryAddress<DecodeBackslashEscapeVCP>(), "DecodeBackslashEscapeVCP(s As String) As String"),
    Method(HostEntryAddress<EncodeBackslashEscapeVCP>(), "EncodeBackslashEscapeVCP(s As String) As String"),
};

ModuleRecord sToolshedModule = {
    .version = kToolshedRecordVersion,
    .name = "Toolshed",
    .methods = sToolshedMethods,
    .methodCount = std::size(sToolshedMethods),
};

}  // namespace

ModuleRecord* ToolshedModuleRecord() { return &sToolshedModule; }
