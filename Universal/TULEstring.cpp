#include "TULEstring.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "PluginRuntimeError.h"
#include "TextEncodingUtil.h"

namespace {
constexpr const char* kSource = "Universal\\TULEstring";
constexpr uint32_t kBlockOverhead = sizeof(EncodedStringBlock) + 6;

const char kEmptyText[4] = {};
const wchar_t kEmptyWide[2] = {};
char sScratchByte;

unsigned char* TextOf(EncodedStringBlock* block) { return block->buffer + 1; }

EncodedStringBlock* AllocateBlock(uint32_t length)
{
    auto* block = static_cast<EncodedStringBlock*>(std::malloc(length + kBlockOverhead));
    block->usageCount = 1;
    block->reserved1 = 0;
    block->length = length;
    block->mEncoding = kEncodingUnknown;
    block->reserved2 = 0;
    unsigned char* storage = reinterpret_cast<unsigned char*>(block) + sizeof(EncodedStringBlock);
    storage[0] = 0;
    storage[1] = 0;
    // The length byte sits where the text after it starts on an even address.
    block->buffer = (reinterpret_cast<uintptr_t>(storage + 1) & 1) ? storage + 1 : storage;
    block->buffer[0] = static_cast<unsigned char>(std::min<uint32_t>(length, 255));
    std::memset(TextOf(block) + length, 0, 4);
    return block;
}

// Two byte runs joined into one new string (empty when both are empty).
EncodedString Join(const char* first, uint32_t firstLength, const char* second, uint32_t secondLength,
                   uint32_t encoding)
{
    EncodedString joined =
        EncodedString::Create(nullptr, encoding, static_cast<int32_t>(firstLength + secondLength));
    if (joined.IsEmpty())
        return joined;
    char* text = joined.MutableByteAt(0);
    std::memcpy(text, first, firstLength);
    std::memcpy(text + firstLength, second, secondLength);
    return joined;
}

// ASCII letters and the Mac OS Roman small letters to their capitals.
unsigned char FoldByte(unsigned char byte)
{
    static const unsigned char kUpperHalf[128] = {
        // 0x80-0x8F
        0x80,
        0x81,
        0x82,
        0x83,
        0x84,
        0x85,
        0x86,
        0xE7,
        0xCB,
        0xE5,
        0x80,
        0xCC,
        0x81,
        0x82,
        0x83,
        0xE9,
        // 0x90-0x9F
        0xE6,
        0xE8,
        0xEA,
        0xED,
        0xEB,
        0xEC,
        0x84,
        0xEE,
        0xF1,
        0xEF,
        0x85,
        0xCD,
        0xF2,
        0xF4,
        0xF3,
        0x86,
        // 0xA0-0xAF
        0xA0,
        0xA1,
        0xA2,
        0xA3,
        0xA4,
        0xA5,
        0xA6,
        0xA7,
        0xA8,
        0xA9,
        0xAA,
        0xAB,
        0xAC,
        0xAD,
        0xAE,
        0xAF,
        // 0xB0-0xBF
        0xB0,
        0xB1,
        0xB2,
        0xB3,
        0xB4,
        0xB5,
        0xB6,
        0xB7,
        0xB8,
        0xB9,
        0xBA,
        0xBB,
        0xBC,
        0xBD,
        0xAE,
        0xAF,
        // 0xC0-0xCF
        0xC0,
        0xC1,
        0xC2,
        0xC3,
        0xC4,
        0xC5,
        0xC6,
        0xC7,
        0xC8,
        0xC9,
        0xCA,
        0xCB,
        0xCC,
        0xCD,
        0xCE,
        0xCE,
        // 0xD0-0xDF
        0xD0,
        0xD1,
        0xD2,
        0xD3,
        0xD4,
        0xD5,
        0xD6,
        0xD7,
        0xD9,
        0xD9,
        0xDA,
        0xDB,
        0xDC,
        0xDD,
        0xDE,
        0xDF,
        // 0xE0-0xEF
        0xE0,
        0xE1,
        0xE2,
        0xE3,
        0xE4,
        0xE5,
        0xE6,
        0xE7,
        0xE8,
        0xE9,
        0xEA,
        0xEB,
        0xEC,
        0xED,
        0xEE,
        0xEF,
        // 0xF0-0xFF
        0xF0,
        0xF1,
        0xF2,
        0xF3,
        0xF4,
        0x49,
        0xF6,
        0xF7,
        0xF8,
        0xF9,
        0xFA,
        0xFB,
        0xFC,
        0xFD,
        0xFE,
        0xFF,
    };
    if (byte >= 'a' && byte <= 'z')
        return static_cast<unsigned char>(byte - 'a' + 'A');
    return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

// Equal lengths: C-string order over that many bytes, unsigned, stopping at a common zero byte.
// Different lengths: signed bytes up to the shorter length, then the shorter is less.
int CompareBytes(const EncodedString& a, const EncodedString& b, bool foldCase)
{
    const uint32_t m = a.Length(), n = b.Length();
    if (m == n)
        return foldCase ? _strnicmp(a.Data(), b.Data(), m) : std::strncmp(a.Data(), b.Data(), m);
    const uint32_t shorter = std::min(m, n);
    for (uint32_t i = 0; i < shorter; ++i) {
        auto x = static_cast<unsigned char>(a.Data()[i]);
        auto y = static_cast<unsigned char>(b.Data()[i]);
        if (foldCase) {
            x = FoldByte(x);
            y = FoldByte(y);
        }
        const auto sx = static_cast<signed char>(x), sy = static_cast<signed char>(y);
        if (sx != sy)
            return sx < sy ? -1 : 1;
    }
    return m < n ? -1 : 1;
}

int CompareTexts(const EncodedString& a, const EncodedString& b, bool foldCase)
{
    if (a.Block() == b.Block())
        return 0;
    if (a.Encoding() == b.Encoding() || a.Encoding() == kEncodingUnknown || b.Encoding() == kEncodingUnknown)
        return CompareBytes(a, b, foldCase);
    EncodedString x = a, y = b;
    MakeSameEncoding(&x, &y);
    return CompareBytes(x, y, foldCase);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

EncodedString::EncodedString(const EncodedString& other) : mBlock(other.mBlock) { Retain(mBlock); }

EncodedString::EncodedString(EncodedString&& other) noexcept : mBlock(other.mBlock)
{
    other.mBlock = nullptr;
}

EncodedString& EncodedString::operator=(const EncodedString& other)
{
    Assign(*this, other);
    return *this;
}

EncodedString& EncodedString::operator=(EncodedString&& other) noexcept
{
    if (&other != this) {
        EncodedStringBlock* old = mBlock;
        mBlock = other.mBlock;
        other.mBlock = nullptr;
        Release(old);
    }
    return *this;
}

EncodedString::~EncodedString() { Release(mBlock); }

EncodedString EncodedString::Create(const void* bytes, uint32_t encoding, int32_t length)
{
    if (length < 0)
        length = bytes ? static_cast<int32_t>(std::strlen(static_cast<const char*>(bytes))) : 0;
    if (length == 0)
        return EncodedString();
    EncodedStringBlock* block = AllocateBlock(static_cast<uint32_t>(length));
    block->mEncoding = encoding;
    if (bytes)
        std::memcpy(TextOf(block), bytes, static_cast<uint32_t>(length));
    return EncodedString(block);
}

EncodedString EncodedString::CreateFromCString(const char* text) { return Create(text, kEncodingASCII, -1); }

EncodedString EncodedString::CreateUTF16(const wchar_t* units, uint32_t count)
{
    return Create(units, kEncodingUTF16, static_cast<int32_t>(count * 2));
}

EncodedString EncodedString::FromInteger(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return CreateFromCString(text);
}

EncodedString EncodedString::FromShortCode(uint16_t code)
{
    const char bytes[2] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
    return Create(bytes, kEncodingASCII, 2);
}

EncodedString EncodedString::FromFourCharCode(uint32_t code)
{
    const char bytes[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                           static_cast<char>(code >> 8), static_cast<char>(code)};
    return Create(bytes, kEncodingASCII, 4);
}

void EncodedString::Retain(EncodedStringBlock* block)
{
    if (block)
        ++block->usageCount;
}

void EncodedString::Release(EncodedStringBlock* block)
{
    if (!block)
        return;
    if (block->usageCount == 0)
        PluginRuntimeError(kSource, __LINE__, "usageCount");
    if (block->usageCount-- == 1)
        std::free(block);
}

void EncodedString::Assign(EncodedString& target, const EncodedString& source)
{
    if (target.mBlock == source.mBlock)
        return;
    EncodedStringBlock* old = target.mBlock;
    target.mBlock = source.mBlock;
    Retain(target.mBlock);
    Release(old);
}

uint32_t EncodedString::Length() const { return mBlock ? mBlock->length : 0; }

uint32_t EncodedString::Encoding() const { return mBlock ? mBlock->mEncoding : kEncodingASCII; }

const char* EncodedString::Data() const
{
    return mBlock ? reinterpret_cast<const char*>(TextOf(mBlock)) : kEmptyText;
}

const wchar_t* EncodedString::WideData() const
{
    if (!mBlock)
        return kEmptyWide;
    if (!IsUtf16NativeTag(mBlock->mEncoding)) {
        PluginRuntimeError(kSource, __LINE__, "0");
        return kEmptyWide;
    }
    return reinterpret_cast<const wchar_t*>(TextOf(mBlock));
}

bool EncodedString::IsASCII() const
{
    if (!mBlock)
        return true;
    if (IsUtf16FamilyTag(mBlock->mEncoding))
        return false;
    const unsigned char* text = TextOf(mBlock);
    return std::none_of(text, text + mBlock->length, [](unsigned char c) { return c & 0x80; });
}

void EncodedString::Unshare()
{
    if (mBlock && mBlock->usageCount != 1)
        *this = Create(Data(), kEncodingUnknown, static_cast<int32_t>(Length()));
}

char* EncodedString::MutableByteAt(int32_t position)
{
    if (!mBlock) {
        if (position != 0)
            PluginRuntimeError(kSource, __LINE__, "!pos");
        return &sScratchByte;
    }
    if (position < 0 || static_cast<uint32_t>(position) >= Length()) {
        // Writing there would land outside the text (or on its terminator): hand out scratch.
        PluginRuntimeError(kSource, __LINE__, "not (pos < 0 || pos >= Length())");
        return &sScratchByte;
    }
    Unshare();
    return reinterpret_cast<char*>(TextOf(mBlock)) + position;
}

void EncodedString::Append(const char* text)
{
    if (!text || !*text)
        return;
    const auto addedLength = static_cast<uint32_t>(std::strlen(text));
    if (!mBlock) {
        *this = Create(text, kEncodingUnknown, static_cast<int32_t>(addedLength));
        return;
    }
    *this = Join(Data(), Length(), text, addedLength, Encoding());
}

void EncodedString::Append(const EncodedString& addition)
{
    if (addition.IsEmpty())
        return;
    if (!mBlock)
        *this = Create(addition.Data(), addition.Encoding(), static_cast<int32_t>(addition.Length()));
    else if (Encoding() == addition.Encoding())
        *this = Join(Data(), Length(), addition.Data(), addition.Length(), Encoding());
    else
        *this = Concat(*this, addition);
}

void EncodedString::AppendByte(uint8_t byte)
{
    const char added = static_cast<char>(byte);
    EncodedString longer = Join(Data(), Length(), &added, 1, kEncodingUnknown);
    if (byte < 0x80) {
        if (!mBlock)
            longer.mBlock->mEncoding = kEncodingASCII;
        else if (!IsUtf16FamilyTag(Encoding()))
            longer.mBlock->mEncoding = Encoding();
    }
    *this = std::move(longer);
}

EncodedString EncodedString::LeftBytes(int32_t count) const { return MidBytes(0, count); }

EncodedString EncodedString::RightBytes(int32_t count) const
{
    if (count <= 0)
        return EncodedString();
    const int64_t length = Length();
    return count >= length ? *this : MidBytes(static_cast<int32_t>(length - count), count);
}

EncodedString EncodedString::MidBytes(int32_t start) const
{
    return MidBytes(std::max(start, 0), static_cast<int32_t>(Length()));
}

EncodedString EncodedString::MidBytes(int32_t start, int32_t count) const
{
    int64_t first = start, wanted = count;
    if (first < 0) {
        wanted += first;
        first = 0;
    }
    const int64_t length = Length();
    if (wanted <= 0 || first >= length)
        return EncodedString();
    const int64_t taken = std::min(wanted, length - first);
    if (taken == length)
        return *this;
    return Create(Data() + first, Encoding(), static_cast<int32_t>(taken));
}

EncodedString EncodedString::TrimLeadingBlanks() const
{
    uint32_t first = 0;
    while (first < Length() && IsBlank(Data()[first]))
        ++first;
    return MidBytes(static_cast<int32_t>(first));
}

EncodedString EncodedString::TrimTrailingBlanks() const
{
    uint32_t end = Length();
    while (end > 0 && IsBlank(Data()[end - 1]))
        --end;
    return LeftBytes(static_cast<int32_t>(end));
}

EncodedString EncodedString::TrimBlanks() const { return TrimTrailingBlanks().TrimLeadingBlanks(); }

EncodedString Concat(const EncodedString& a, const EncodedString& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    if (a.Encoding() == b.Encoding())
        return Join(a.Data(), a.Length(), b.Data(), b.Length(), a.Encoding());
    EncodedString x = a, y = b;
    const uint32_t common = MakeSameEncoding(&x, &y);
    return Join(x.Data(), x.Length(), y.Data(), y.Length(), common);
}

int Compare(const EncodedString& a, const EncodedString& b) { return CompareTexts(a, b, false); }

int CompareNoCase(const EncodedString& a, const EncodedString& b) { return CompareTexts(a, b, true); }
