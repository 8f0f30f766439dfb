// EncodedString: an immutable, reference-counted run of bytes carrying an encoding tag
// (EncodingTags.h). A handle is one pointer; the null handle is the empty string, so the empty
// string costs no allocation, and every operation accepts it as length 0, tag kEncodingASCII,
// text "" and wide text L"".
//
// A string is one malloc'd block of exactly length + 30 bytes (EncodedStringBlock, then one or two
// pad bytes, a length byte clamped to 255, the text on an even address, four zero bytes), so the
// text is terminated for 8-, 16- and 32-bit readers and reachable without a second indirection.
//
// A handle variable owns one reference: copying retains, destruction releases, assignment is
// Assign. Strings are never changed while shared: every "changing" operation builds a new block
// and assigns it, and MutableByteAt first makes the string unshared. Counts are not atomic; use on
// one thread. All lengths and positions are bytes, 0-based.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "EncodingTags.h"

struct EncodedStringBlock {
    int32_t usageCount;     // 1 when created
    unsigned char* buffer;  // the length byte inside this block; the text starts right after it
    uint32_t reserved1;     // 0, never read
    uint32_t length;        // text length in bytes
    uint32_t mEncoding;     // encoding tag; kEncodingUnknown when first allocated
    uint32_t reserved2;     // 0, never read
    // length + 6 bytes of storage follow here.
};
static_assert(offsetof(EncodedStringBlock, usageCount) == 0);
static_assert(offsetof(EncodedStringBlock, buffer) == 4);
static_assert(offsetof(EncodedStringBlock, reserved1) == 8);
static_assert(offsetof(EncodedStringBlock, length) == 12);
static_assert(offsetof(EncodedStringBlock, mEncoding) == 16);
static_assert(offsetof(EncodedStringBlock, reserved2) == 20);
static_assert(sizeof(EncodedStringBlock) == 24);

class EncodedString {
public:
    EncodedString() = default;
    EncodedString(const EncodedString& other);
    EncodedString(EncodedString&& other) noexcept;
    EncodedString& operator=(const EncodedString& other);  // Assign
    EncodedString& operator=(EncodedString&& other) noexcept;
    ~EncodedString();

    // A new string of length bytes copied from bytes (left uninitialised when bytes is null; the
    // creator fills them through MutableByteAt(0)), tagged encoding. A negative length takes
    // strlen(bytes). Length 0 gives the empty string.
    static EncodedString Create(const void* bytes, uint32_t encoding, int32_t length);
    // The bytes of a zero-terminated string, tagged kEncodingASCII; null or "" give empty.
    static EncodedString CreateFromCString(const char* text);
    // 2 x count bytes of UTF-16 units tagged kEncodingUTF16; count 0 gives empty.
    static EncodedString CreateUTF16(const wchar_t* units, uint32_t count);
    static EncodedString FromInteger(int32_t value);       // signed decimal, kEncodingASCII
    static EncodedString FromShortCode(uint16_t code);     // low byte first
    static EncodedString FromFourCharCode(uint32_t code);  // most significant byte first
    // The bytes of first and then of second in one new string tagged encoding; nothing is
    // converted. Both empty give the empty string.
    static EncodedString JoinBytes(const EncodedString& first, const EncodedString& second,
                                   uint32_t encoding);

    // The reference-count primitives on raw blocks (null: nothing). Release reports "usageCount"
    // when the count is already 0 and then frees nothing.
    static void Retain(EncodedStringBlock* block);
    static void Release(EncodedStringBlock* block);
    // Stores source into target with one reference; nothing when target already holds it.
    static void Assign(EncodedString& target, const EncodedString& source);
    EncodedStringBlock* Block() const { return mBlock; }

    bool IsEmpty() const { return mBlock == nullptr; }
    uint32_t Length() const;
    uint32_t Encoding() const;
    const char* Data() const;
    // The text as UTF-16 units; a tag other than kEncodingUTF16 or kEncodingUTF16LE reports "0"
    // and gives L"".
    const wchar_t* WideData() const;
    // True when the text reads as 7-bit ASCII (always false for the UTF-16 family unless empty).
    bool IsASCII() const;
    // Writable pointer to the byte at position, after replacing a shared string by a private copy
    // tagged kEncodingUnknown (a sole owner keeps its tag). The empty string gives a scratch byte.
    char* MutableByteAt(int32_t position);

    // This string followed by the bytes of text, keeping this string's tag (kEncodingUnknown when
    // this string was empty); no conversion.
    void Append(const char* text);
    // This string followed by addition: joined as bytes under equal tags, else as Concat.
    void Append(const EncodedString& addition);
    // This string followed by one byte. A byte below 0x80 keeps this string's tag (kEncodingASCII
    // when this string was empty, kEncodingUnknown for the UTF-16 family); any other byte leaves
    // the result kEncodingUnknown.
    void AppendByte(uint8_t byte);

    // Byte slices keeping the tag; a selection of the whole text is this very object, an empty
    // selection is the empty string.
    EncodedString LeftBytes(int32_t count) const;
    EncodedString RightBytes(int32_t count) const;
    EncodedString MidBytes(int32_t start) const;
    EncodedString MidBytes(int32_t start, int32_t count) const;

    // Without leading, trailing or both kinds of spaces and tabs (nothing else).
    EncodedString TrimLeadingBlanks() const;
    EncodedString TrimTrailingBlanks() const;
    EncodedString TrimBlanks() const;

private:
    explicit EncodedString(EncodedStringBlock* adopted) : mBlock(adopted) {}
    void Unshare();

    EncodedStringBlock* mBlock = nullptr;
};

// Whether text's last characters are asciiSuffix, ASCII letters folded, read in the text's own
// units (16-bit units under a UTF-16 tag, 32-bit under a UTF-32 tag, bytes otherwise) in the tag's
// byte order; nothing is converted.
bool EndsWithIgnoringAsciiCase(const EncodedString& text, std::string_view asciiSuffix);

// The operations below take two strings whose tags may differ, so they convert; they are defined
// in MixedEncodings.cpp, above the converter (TextEncodingUtil.h).

// a followed by b; an empty side gives the other side itself. Different tags are first brought
// to a common encoding (MakeSameEncoding); the result then carries that tag.
EncodedString Concat(const EncodedString& a, const EncodedString& b);

// Negative, 0 or positive. Differently tagged texts (neither kEncodingUnknown) are compared after
// MakeSameEncoding. Equal lengths compare as C strings limited to that length (stopping at a
// common zero byte); different lengths compare bytes as signed 8-bit values, then the shorter is
// less. CompareNoCase folds ASCII letters at equal lengths, and ASCII plus Mac OS Roman letters
// at different lengths.
int Compare(const EncodedString& a, const EncodedString& b);
int CompareNoCase(const EncodedString& a, const EncodedString& b);
