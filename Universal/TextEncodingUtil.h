// Text encoding conversion for EncodedString: encoding tags to and from Windows code pages, and
// conversion between encodings. Byte encodings go through UTF-16 with MultiByteToWideChar and
// WideCharToMultiByte (unrepresentable characters become the code page's default character, as
// Windows does with no flags); UTF-16 byte order, UTF-32 and the Japanese EUC-JP and ISO-2022-JP
// forms are converted here. Code pages 900000 (EUC-JP) and 900001 (ISO-2022-JP) are this
// library's pseudo pages for the latter two.
//
// ConvertEncoding keeps a one-entry cache (the last source object and its result, each held by a
// reference until replaced or process exit), so converting the same string object to the same
// target again is free. Every string result is a new reference; an empty result means the
// conversion failed or had nothing to produce. Main thread only: the cache is not locked.
#pragma once
#include <cstdint>
#include "TULEstring.h"

struct CodePageLookup {
    uint32_t codePage;  // 0 when the tag has no code page
    bool valid;
};

CodePageLookup TagToCodePage(uint32_t tag);
// Pages with no tag of their own give kEncodingCodePageBase + page.
uint32_t CodePageToTag(uint32_t codePage);
// The tag of the ANSI code page, computed once.
uint32_t SystemEncoding();

// s in the target encoding: s itself when the target is kEncodingUnknown, s is empty, tagged
// kEncodingUnknown or already tagged target. ASCII going to UTF-8 or an 8-bit encoding is copied
// and retagged without conversion.
EncodedString ConvertEncoding(const EncodedString& s, uint32_t target);
// The general conversion of s's bytes read as encoding from, into encoding to (no cache).
EncodedString Convert(const EncodedString& s, uint32_t from, uint32_t to);
// s tagged kEncodingUTF8; an unknown-tagged s comes back unchanged.
EncodedString ToUTF8(const EncodedString& s);
// s tagged kEncodingUTF16 (or kEncodingUTF16LE); an unknown-tagged s is read in the system
// encoding. Empty when the conversion fails.
EncodedString ToUTF16(const EncodedString& s);

// A tag that texts in both a and b can be expressed in, or kEncodingUnknown. With widen, a
// Unicode form is chosen when no narrower one exists.
uint32_t CommonEncoding(uint32_t a, uint32_t b, bool widen);
// Brings both strings to one encoding, replacing either by a converted copy where needed, and
// returns that tag; kEncodingUnknown when either side is unknown or a conversion gave nothing.
// Both pointers must be given ("s1 and s2" is reported otherwise; a missing one counts as empty).
uint32_t MakeSameEncoding(EncodedString* s1, EncodedString* s2);

// The bytes as they are, with every byte other than A-Z a-z 0-9 - . _ written as %XX.
EncodedString PercentEncode(const EncodedString& s);

// The building steps of Convert, usable alone.
// Every 2-byte (SwapBytes16) or 4-byte (SwapBytes32) group reversed, tagged tag; a trailing
// partial group is copied unchanged.
EncodedString SwapBytes16(const EncodedString& s, uint32_t tag);
EncodedString SwapBytes32(const EncodedString& s, uint32_t tag);
// Machine-order UTF-32 (a leading mark 0000FEFF is skipped; a swapped mark FFFE0000 is skipped and
// swaps every unit) to UTF-16 tagged kEncodingUTF16. Surrogate values and units above 0x10FFFF
// are dropped.
EncodedString UTF32ToUTF16(const EncodedString& s);
// UTF-16 to UTF-32 tagged kEncodingUTF32LE; unpaired surrogates become U+FFFD.
EncodedString UTF16ToUTF32(const EncodedString& s);
