// Every text conversion on any bytes: ConvertEncoding and Convert between two tags the input
// chooses (any pair of known tags, and unknown ones), ToUTF8 and ToUTF16, the building steps of
// Convert, the Japanese converters and MakeSameEncoding, each result converted on once more.
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "JapaneseEncodings.h"
#include "TextEncodingUtil.h"

namespace {

// A result that is not empty holds at least one byte to be read.
void Touch(const EncodedString& s)
{
    if (!s.IsEmpty() && s.Length() > 0) {
        volatile char first = s.Data()[0], last = s.Data()[s.Length() - 1];
        (void)first;
        (void)last;
    }
}

}  // namespace

TARN_FUZZ_TARGET(text_conversions)
{
    FuzzInput input(data, size);
    const uint32_t from = input.Tag(), to = input.Tag();
    const EncodedString other = input.ShortText(input.Tag());
    const EncodedString text = input.Rest(from);

    const EncodedString converted = ConvertEncoding(text, to);
    Touch(converted);
    Touch(ConvertEncoding(converted, from));
    Touch(ConvertEncoding(text, to));  // the cached result
    Touch(Convert(text, from, to));
    Touch(Convert(text, to, from));
    const EncodedString wide = ToUTF16(text);
    Touch(wide);
    Touch(ToUTF8(wide));
    Touch(ToUTF8(text));
    Touch(SwapBytes16(text, kEncodingUTF16BE));
    Touch(SwapBytes32(text, kEncodingUTF32BE));
    const EncodedString utf32 = UTF16ToUTF32(text);
    if (utf32.Length() % 4 != 0)
        __builtin_trap();
    Touch(UTF32ToUTF16(text));
    Touch(UTF32ToUTF16(utf32));
    Touch(EUCJPToShiftJIS(text));
    Touch(ISO2022JPToShiftJIS(text));
    Touch(ShiftJISToISO2022JP(ShiftJISToEUCJP(text)));
    Touch(PercentEncode(text));

    EncodedString a = text, b = other;
    const uint32_t common = MakeSameEncoding(&a, &b);
    Touch(a);
    Touch(b);
    // Strings MakeSameEncoding converted carry the tag it answers.
    if (common != kEncodingUnknown && a.Block() != text.Block() && !a.IsEmpty() && a.Encoding() != common &&
        !(IsUtf16FamilyTag(common) && IsUtf16FamilyTag(a.Encoding())))
        __builtin_trap();
    CommonEncoding(from, to, (input.Byte() & 1) != 0);
}
