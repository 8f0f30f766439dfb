/*
 * Stores tagged byte strings in single heap blocks shared by counted handles, and builds the
 * creating, joining, slicing, trimming and suffix-matching operations on them. New text passes
 * through Create, which obtains a block from AllocateBlock; joins ask it for an unfilled block and
 * write the bytes through MutableByteAt. Slices end in the two-argument MidBytes, which shares the
 * block when the whole text is selected and copies otherwise. A handle without a block is the
 * empty string, so code that reaches into a block tests for null first. Writers must hold the only
 * reference, which Unshare arranges by moving the handle to a private copy.
 */
#include "TULEstring.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include "AsciiCase.h"
#include "PluginRuntimeError.h"
#include "SystemCalls.h"
#include "UniversalReportSources.h"

namespace {
constexpr const char* kSource = kTULEstringSource;
// The 6 extra bytes are one possible pad byte, the length byte and four terminating zeros. The
// text therefore ends exactly at the end of the block when the pad is used.
constexpr uint32_t kBlockOverhead = sizeof(EncodedStringBlock) + 6;

// Four zero bytes, like the terminator of a real block, so a reader of 8-, 16- or 32-bit units
// finds an end in the empty string too.
const char kEmptyText[4] = {};
const wchar_t kEmptyWide[2] = {};
char sScratchByte;

unsigned char* TextOf(EncodedStringBlock* block) { return block->buffer + 1; }

EncodedStringBlock* AllocateBlock(uint32_t length)
{
    auto* block = static_cast<EncodedStringBlock*>(SystemCall::Allocate(length + kBlockOverhead));
    // Out of memory for a string is out of memory like a new-expression's.
    if (!block)
        throw std::bad_alloc();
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
    // Lengths above 255 are clamped here, so the real length has to come from block->length.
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
    // The new block has a single owner, so MutableByteAt makes no copy and the tag given to Create
    // survives.
    char* text = joined.MutableByteAt(0);
    std::memcpy(text, first, firstLength);
    std::memcpy(text + firstLength, second, secondLength);
    return joined;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

EncodedString::EncodedString(const EncodedString& other) : mBlock(other.mBlock) { Retain(mBlock); }

EncodedString::EncodedString(EncodedString&& other) noexcept : mBlock(other.mBlock)
{
    // The reference moves with the pointer and the count stays as it was; the source becomes the
    // empty string.
    other.mBlock = nullptr;
}

EncodedString& EncodedString::operator=(const EncodedString& other)
{
    Assign(*this, other);
    return *this;
}

EncodedString& EncodedString::operator=(EncodedString&& other) noexcept
{
    // Without this test a self-move would clear the handle and then release its own text.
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
    // No block is made for zero bytes, which lets IsEmpty be a plain pointer test.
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
    // The length is passed explicitly because strlen would stop at the zero high byte of the first
    // ASCII character.
    return Create(units, kEncodingUTF16, static_cast<int32_t>(count * 2));
}

EncodedString EncodedString::FromInteger(int32_t value)
{
    // The longest result, "-2147483648", takes 11 characters and a terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return CreateFromCString(text);
}

EncodedString EncodedString::JoinBytes(const EncodedString& first, const EncodedString& second,
                                       uint32_t encoding)
{
    return Join(first.Data(), first.Length(), second.Data(), second.Length(), encoding);
}

EncodedString EncodedString::FromShortCode(uint16_t code)
{
    // Code 0x4142 gives the bytes 42 41, the text "BA". The fixed length of 2 keeps a zero byte as
    // part of the text.
    const char bytes[2] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
    return Create(bytes, kEncodingASCII, 2);
}

EncodedString EncodedString::FromFourCharCode(uint32_t code)
{
    // Code 0x41424344 gives "ABCD", the reverse of the byte order FromShortCode uses.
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
    // The test sees the count before the decrement: 1 frees the block, while 0 becomes -1 and
    // frees nothing.
    if (block->usageCount-- == 1)
        SystemCall::Free(block);
}

void EncodedString::Assign(EncodedString& target, const EncodedString& source)
{
    // Both handles already own a reference to this block, so the count is right. Self-assignment
    // and two empty strings end here as well.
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
    // Must come before the tag check: an empty string reports kEncodingASCII and would otherwise
    // raise a runtime error.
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
    // The byte test below can't decide this, since UTF-16 units such as 41 00 have no high bit set
    // either.
    if (IsUtf16FamilyTag(mBlock->mEncoding))
        return false;
    const unsigned char* text = TextOf(mBlock);
    return std::none_of(text, text + mBlock->length, [](unsigned char c) { return c & 0x80; });
}

void EncodedString::Unshare()
{
    // Other handles keep the old block and its text. Pointers taken earlier from Data() still
    // refer to that old block, not to the copy.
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
    // Done after the range check, so a rejected position costs no copy, and before TextOf, because
    // mBlock may change here. Copying the handle later shares the block again, and writes through
    // the returned pointer would then show in both strings.
    Unshare();
    return reinterpret_cast<char*>(TextOf(mBlock)) + position;
}

void EncodedString::Append(const char* text)
{
    if (!text || !*text)
        return;
    const auto addedLength = static_cast<uint32_t>(std::strlen(text));
    // Handled apart because Encoding() gives kEncodingASCII for an empty string, while the result
    // here must be kEncodingUnknown.
    if (!mBlock) {
        *this = Create(text, kEncodingUnknown, static_cast<int32_t>(addedLength));
        return;
    }
    *this = Join(Data(), Length(), text, addedLength, Encoding());
}

void EncodedString::AppendByte(uint8_t byte)
{
    const char added = static_cast<char>(byte);
    EncodedString longer = Join(Data(), Length(), &added, 1, kEncodingUnknown);
    // longer is the sole handle on its new block, so the tag can be set in place. Adding 0x65 to
    // ASCII text keeps the ASCII tag; adding 0xE9 leaves kEncodingUnknown from the join.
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
    // For "abcdef" and count 2 this is MidBytes(4, 2), which is "ef".
    return count >= length ? *this : MidBytes(static_cast<int32_t>(length - count), count);
}

EncodedString EncodedString::MidBytes(int32_t start) const
{
    // The start is clamped first because the other overload charges a negative start against the
    // count: -2 on six bytes would lose the last two. The full length as count is cut there to
    // what remains.
    return MidBytes(std::max(start, 0), static_cast<int32_t>(Length()));
}

EncodedString EncodedString::MidBytes(int32_t start, int32_t count) const
{
    // 64-bit arithmetic keeps extreme starts and counts from overflowing.
    int64_t first = start, wanted = count;
    if (first < 0) {
        // The part before the text uses up count: MidBytes(-2, 5) on "abcdef" leaves 3 bytes from
        // 0, "abc".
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
    // With nothing trimmed this shares the original block; with only blanks, first equals the
    // length and the result is empty.
    return MidBytes(static_cast<int32_t>(first));
}

EncodedString EncodedString::TrimTrailingBlanks() const
{
    uint32_t end = Length();
    while (end > 0 && IsBlank(Data()[end - 1]))
        --end;
    return LeftBytes(static_cast<int32_t>(end));
}

// Text made up only of blanks is already empty after the first step, so the leading scan stops at
// once.
EncodedString EncodedString::TrimBlanks() const { return TrimTrailingBlanks().TrimLeadingBlanks(); }

bool EndsWithIgnoringAsciiCase(const EncodedString& text, std::string_view asciiSuffix)
{
    const uint32_t tag = text.Encoding();
    const uint32_t width = IsUtf32AnyOrderTag(tag)                            ? 4
                           : IsUtf16AnyOrderTag(tag) || IsUtf16FamilyTag(tag) ? 2
                                                                              : 1;
    if (width == 1)
        return EndsWithIgnoringAsciiCase(std::string_view(text.Data(), text.Length()), asciiSuffix);
    const bool bigEndian = tag == kEncodingUTF16BE || tag == kEncodingUTF32BE;
    // The division drops an incomplete last unit, so 11 bytes of UTF-16 count as 5 units.
    const uint32_t units = text.Length() / width;
    if (units < asciiSuffix.size())
        return false;
    // For "a.TXT" in UTF-16 and the suffix ".txt", 5 - 4 = 1 unit is skipped and reading starts at
    // byte 2. An empty suffix starts at the end, skips the loop and matches.
    const auto* unit =
        reinterpret_cast<const unsigned char*>(text.Data()) + (units - asciiSuffix.size()) * width;
    for (const char wanted : asciiSuffix) {
        uint32_t value = 0;
        // Big-endian 00 41 and little-endian 41 00 both give 0x41. The whole unit is compared, so
        // 0x0141 does not pass for "A".
        for (uint32_t i = 0; i < width; ++i)
            value |= uint32_t{unit[i]} << (8 * (bigEndian ? width - 1 - i : i));
        if (AsciiLower(value) != AsciiLower(uint32_t{static_cast<unsigned char>(wanted)}))
            return false;
        unit += width;
    }
    return true;
}
