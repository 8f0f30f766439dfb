// The methods of Toolshed.dll's modules, called through the host: the escape codec with its host
// strings and exceptions, and the fixed answers of the phone-tools and crash-reporter methods.
#include "ToolshedDll.h"

#include <gmock/gmock.h>

namespace {

using ToolshedModule = ToolshedDll;

// These declarations are the lookup keys for the methods, so they must match the registered texts
// exactly.
constexpr char kEncode[] = "EncodeBackslashEscapeVCP(s As String) As String";
constexpr char kDecode[] = "DecodeBackslashEscapeVCP(s As String) As String";

// Calls a codec method; the result string is released after its bytes and tag are read.
struct CodecResult {
    // Kept apart from bytes because a nil result and an empty string would otherwise look the
    // same.
    bool isNil;
    std::string bytes;
    uint32_t encoding;
};

// A method that can't be found comes back as nil with an explanatory text in bytes, so a
// comparison of the bytes shows the cause.
CodecResult CallCodec(const char* declaration, TULEstring argument)
{
    tarnhost::AnyFunction method = tarnhost::FindModuleMethod("Toolshed", declaration);
    if (!method)
        return {true, "(no such method)", 0};
    TULEstring result = tarnhost::Call<TULEstring>(method, argument);
    // Everything is copied out before the release, after which result must not be used.
    CodecResult out{result == nullptr, tarnhost::Bytes(result), tarnhost::Encoding(result)};
    tarnhost::ReleaseString(result);
    return out;
}

// Creates the argument string, lends it to the call and releases it, so a test using this overload
// has no host strings to look after.
CodecResult CallCodec(const char* declaration, const std::string& bytes,
                      uint32_t encoding = tarnhost::kEncodingUTF8)
{
    TULEstring argument = tarnhost::NewString(bytes, encoding);
    CodecResult result = CallCodec(declaration, argument);
    tarnhost::ReleaseString(argument);
    return result;
}

TEST_F(ToolshedModule, EncodingGivesAsciiAndDecodingGivesUtf8)
{
    // The comma and equals sign become \x2C and \x3D, the tab its short form \t, and the two bytes
    // of the accented letter one upper-case hex escape each. The plain letters stay as they are.
    CodecResult encoded = CallCodec(kEncode, "a,b=c\t\xC3\xA9");
    EXPECT_FALSE(encoded.isNil);
    EXPECT_EQ(encoded.bytes, "a\\x2Cb\\x3Dc\\t\\xC3\\xA9");
    EXPECT_EQ(encoded.encoding, tarnhost::kEncodingASCII);

    // Decoding also takes lower-case hex digits: \x4a is the byte 0x4A, the letter J.
    CodecResult decoded = CallCodec(kDecode, "\\xC3\\xA9\\x4a", tarnhost::kEncodingASCII);
    EXPECT_FALSE(decoded.isNil);
    EXPECT_EQ(decoded.bytes, "\xC3\xA9J");
    EXPECT_EQ(decoded.encoding, tarnhost::kEncodingUTF8);
    EXPECT_TRUE(tarnhost::RaisedExceptions().empty());
}

TEST_F(ToolshedModule, EveryByteRoundTripsWhateverTheStringsEncoding)
{
    std::string all;
    // The bytes include zero, so the round trip also fails if either direction treats the text as
    // ending at the first null.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    CodecResult encoded = CallCodec(kEncode, all, tarnhost::kEncodingUnknown);
    ASSERT_FALSE(encoded.isNil);
    CodecResult decoded = CallCodec(kDecode, encoded.bytes, tarnhost::kEncodingASCII);
    EXPECT_EQ(decoded.bytes, all);
}

TEST_F(ToolshedModule, NilInGivesNilOutWithoutAnException)
{
    // The cast picks the overload that takes a host string, so the codec itself receives nil.
    EXPECT_TRUE(CallCodec(kEncode, static_cast<TULEstring>(nullptr)).isNil);
    EXPECT_TRUE(CallCodec(kDecode, static_cast<TULEstring>(nullptr)).isNil);
    EXPECT_TRUE(tarnhost::RaisedExceptions().empty());
}

TEST_F(ToolshedModule, UndefinedEscapesRaiseUnsupportedFormatWithANilResult)
{
    // One case has an unknown letter after the backslash, the other has nothing after it; both
    // must give the same exception.
    for (const char* text : {"ab\\q", "trailing\\"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(CallCodec(kDecode, text).isNil);
        EXPECT_EQ(OnlyRaisedClass(), "UnsupportedFormatException");
        EXPECT_EQ(OnlyRaisedMessage(), "Undefined escape sequence");
        // Clears the list for the next pass, since OnlyRaisedClass and OnlyRaisedMessage expect
        // exactly one exception.
        tarnhost::ReleaseRaisedExceptions();
    }
}

TEST_F(ToolshedModule, TextThatCannotBeHadAsBytesFailsEachWayAsDocumented)
{
    // The string is made while the host is still complete; the two services that hand out its
    // bytes are withheld afterwards.
    TULEstring argument = tarnhost::NewString("abc");
    for (const char* service : {"PluginGetStringData", "StringGetCString"})
        tarnhost::Withhold(service);
    // Encoding fails quietly with nil, while decoding the same argument below also raises an
    // exception.
    EXPECT_TRUE(CallCodec(kEncode, argument).isNil);
    EXPECT_TRUE(tarnhost::RaisedExceptions().empty());

    EXPECT_TRUE(CallCodec(kDecode, argument).isNil);
    EXPECT_EQ(OnlyRaisedClass(), "UnsupportedFormatException");
    EXPECT_EQ(OnlyRaisedMessage(), "Input text encoding is not UTF8");
    tarnhost::WithholdNothing();
    tarnhost::ReleaseString(argument);
}

// The bytes 0xC3 and 0xA9 are both 128 or above, so each is reported once, giving two reports.
// They still reach the output unchanged, and the \n after them is decoded as usual.
TEST_F(ToolshedModule, HighBytesInEscapedTextAreReportedAndKept)
{
    CodecResult decoded = CallCodec(kDecode, "\xC3\xA9\\n");
    EXPECT_EQ(decoded.bytes, "\xC3\xA9\n");
    std::vector<std::string> reports;
    for (const tarnhost::AssertReport& report : tarnhost::AssertReports())
        reports.push_back(report.source + ": " + report.condition);
    EXPECT_THAT(reports, testing::ElementsAre("Toolshed: *src < 128", "Toolshed: *src < 128"));
}

TEST_F(ToolshedModule, PhoneToolsAndCrashReportsGiveFixedAnswers)
{
    tarnhost::AnyFunction agreed =
        tarnhost::FindModuleMethod("Toolshed", "HasAgreedToXcodeEULA() As Boolean");
    tarnhost::AnyFunction hasReport = tarnhost::FindModuleMethod("CrashReporter", "HasReport() As Boolean");
    tarnhost::AnyFunction reportData =
        tarnhost::FindModuleMethod("CrashReporter", "GetReportData() As MemoryBlock");
    tarnhost::AnyFunction extract = tarnhost::FindModuleMethod(
        "CrashReporter",
        "ExtractInformation( report As MemoryBlock, ByRef frameName As String, ByRef isTarnThread "
        "As Boolean, ByRef isAssertion As Boolean ) As Boolean");
    ASSERT_TRUE(agreed && hasReport && reportData && extract);
    EXPECT_FALSE(tarnhost::Call<bool>(agreed));
    EXPECT_FALSE(tarnhost::Call<bool>(hasReport));
    EXPECT_EQ(tarnhost::Call<TULEobject>(reportData), nullptr);

    // An arbitrary marker that is only compared and never used as a string. With both flags
    // starting as true, any write by the method to the three ByRef arguments would show.
    TULEstring frameName = reinterpret_cast<TULEstring>(0x5EAB);
    bool isTarnThread = true;
    bool isAssertion = true;
    EXPECT_FALSE(tarnhost::Call<bool>(extract, static_cast<TULEobject>(nullptr), &frameName, &isTarnThread,
                                      &isAssertion));
    EXPECT_EQ(frameName, reinterpret_cast<TULEstring>(0x5EAB));
    EXPECT_TRUE(isTarnThread);
    EXPECT_TRUE(isAssertion);
}

}  // namespace
