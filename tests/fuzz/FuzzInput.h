// The fuzz input read as a script of choices: bytes, 16-bit numbers, encoding tags and texts are
// taken from the front one after another, and a choice past the end reads as 0, so every input
// is a valid script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "EncodingTags.h"
#include "TULEstring.h"

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool AtEnd() const { return mAt >= mSize; }

    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }

    uint16_t Number() { return static_cast<uint16_t>(Byte() | Byte() << 8); }

    // A tag of one of the listed families most of the time; otherwise any 32-bit value, which
    // reaches every tag the product knows and many it does not.
    uint32_t Tag()
    {
        static const uint32_t kTags[] = {
            kEncodingUTF8,     kEncodingUTF16,    kEncodingUTF16BE,       kEncodingUTF16LE, kEncodingUTF32,
            kEncodingUTF32BE,  kEncodingUTF32LE,  kEncodingWindowsLatin1, 0x0000 /* Mac Roman */,
            kEncodingShiftJIS, kEncodingEUCJP,    kEncodingISO2022JP,     kEncodingASCII,   kEncodingUnknown,
            0x0201 /* Latin-1 */, kEncodingCodePageBase + 1252,
        };
        const uint8_t choice = Byte();
        if (choice < 2 * std::size(kTags))
            return kTags[choice % std::size(kTags)];
        return static_cast<uint32_t>(Number()) | static_cast<uint32_t>(Number()) << 16;
    }

    // A text of up to length bytes tagged tag (fewer when the input ends).
    EncodedString Text(uint32_t tag, size_t length)
    {
        if (length > mSize - mAt || mAt > mSize)
            length = mAt < mSize ? mSize - mAt : 0;
        const auto* bytes = reinterpret_cast<const char*>(mData + mAt);
        mAt += length;
        return EncodedString::Create(bytes, tag, static_cast<int32_t>(length));
    }

    // A text whose length is the next byte.
    EncodedString ShortText(uint32_t tag) { return Text(tag, Byte()); }

    // The rest of the input as a text.
    EncodedString Rest(uint32_t tag) { return Text(tag, mSize - (mAt < mSize ? mAt : mSize)); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};
