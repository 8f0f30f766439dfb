// StringOps: the classic string functions (Len, Mid, InStr, Replace, NthField, Split, case mapping,
// StrComp and their byte forms) over EncodedString, aware of each string's encoding. Positions are
// 1-based; the "B" operations count bytes, the others characters of the string's own encoding
// (a UTF-16 or UTF-32 unit, a UTF-8 sequence, a double-byte character or one byte). Searches and
// comparisons without "B" ignore case. Out-of-range positions give 0 or the empty string.
//
// String arguments are borrowed; string results are new references (the empty string for
// nothing). The virtual operations keep a fixed slot order, destructor first; the later ones
// (from IsEmpty on) have base implementations written in terms of the others where that is
// possible. The one implementation is StringOpsClassic, reached through TheStringOps(): created on
// first use, never destroyed, not locked (main thread only).
#pragma once
#include <cstdint>
#include <memory>
#include "SimpleVector.h"
#include "TULEstring.h"

// Yields the code points of a string one character at a time.
class CharIterator {
public:
    virtual ~CharIterator() = default;
    // The next code point, advancing past it; false at the end.
    virtual bool Next(uint32_t& codePoint) = 0;
    // The next code point without advancing; false at the end.
    virtual bool Peek(uint32_t& codePoint) const = 0;
};

// Join's item source: a new reference to item index of context (the empty string for none).
using JoinItemSource = EncodedString (*)(void* context, int32_t index);
// Split's receiver of each piece, borrowed for the call.
using SplitReceiver = void (*)(void* context, const EncodedString& piece);

class StringOps {
public:
    virtual ~StringOps() = default;

    // length < 0 takes strlen(bytes).
    virtual EncodedString Create(const void* bytes, uint32_t encoding, int32_t length) = 0;
    virtual void Retain(EncodedStringBlock* string) = 0;
    virtual void Release(EncodedStringBlock* string) = 0;
    virtual int32_t Len(const EncodedString& s) = 0;
    virtual int32_t LenB(const EncodedString& s) = 0;
    virtual const char* Data(const EncodedString& s) = 0;
    virtual EncodedString Mid(const EncodedString& s, int32_t start, int32_t count) = 0;
    // A start below 1 moves to 1 and shortens count by the difference; the whole string is s itself.
    virtual EncodedString MidB(const EncodedString& s, int32_t start, int32_t count) = 0;
    virtual EncodedString Lowercase(const EncodedString& s) = 0;
    virtual EncodedString Uppercase(const EncodedString& s) = 0;
    // Capital at the start and after white space, small letters elsewhere.
    virtual EncodedString Titlecase(const EncodedString& s) = 0;
    // Exact bytes from byte start; 0 when not found, start when find is empty (and s is not).
    virtual int32_t InStrB(const EncodedString& s, const EncodedString& find, int32_t start) = 0;
    // Case-insensitive from character start. The result counts characters, except for
    // double-byte encodings, where it is the byte position of the match.
    virtual int32_t InStr(const EncodedString& s, const EncodedString& find, int32_t start) = 0;
    // Items 0 to lastIndex with separator between them, in an encoding all of them fit.
    virtual EncodedString Join(JoinItemSource item, void* context, int32_t lastIndex,
                               const EncodedString& separator) = 0;
    virtual EncodedString Trim(const EncodedString& s, bool leading, bool trailing) = 0;
    // Code point in tag (0xFFFF: UTF-8, or ASCII below 128); empty for a negative code point.
    virtual EncodedString Chr(int32_t codePoint, uint32_t tag) = 0;
    // One byte tagged kEncodingUnknown.
    virtual EncodedString ChrB(uint8_t byte) = 0;
    virtual uint32_t AscAt(const EncodedString& s, int32_t position) = 0;
    virtual uint32_t AscB(const EncodedString& s) = 0;
    // -1, 0 or 1; the empty string sorts first.
    virtual int32_t StrComp(const EncodedString& a, const EncodedString& b, bool caseInsensitive) = 0;
    virtual int32_t StrCompB(const EncodedString& a, const EncodedString& b) = 0;
    // byteOffset moved back to the start of the character it falls in.
    virtual int32_t CharBoundary(const EncodedString& s, int32_t byteOffset) = 0;
    // s in tag (0xFFFF: as it is) copied into buffer, at most size bytes, the rest zero-filled;
    // returns the bytes copied.
    virtual uint32_t CopyToBuffer(const EncodedString& s, void* buffer, uint32_t size, uint32_t tag) = 0;
    // An iterator over s that first skips skip characters and then yields at most limit of them
    // (all when limit is negative).
    virtual std::unique_ptr<CharIterator> NewCharIterator(const EncodedString& s, int32_t skip,
                                                          int32_t limit) = 0;
    // A slot with no operation of its own; answers 0.
    virtual int32_t Unassigned() = 0;

    virtual bool IsEmpty(const EncodedString& s);
    virtual EncodedString Left(const EncodedString& s, int32_t n);
    virtual EncodedString LeftB(const EncodedString& s, int32_t n);
    virtual EncodedString Right(const EncodedString& s, int32_t n);
    virtual EncodedString RightB(const EncodedString& s, int32_t n);
    virtual EncodedString MidFrom(const EncodedString& s, int32_t start);
    virtual EncodedString MidFromB(const EncodedString& s, int32_t start);
    // 0 for the empty string, 1 for an empty delimiter, else 1 + the occurrences of delimiter.
    virtual int32_t CountFields(const EncodedString& s, const EncodedString& delimiter) = 0;
    virtual int32_t CountFieldsB(const EncodedString& s, const EncodedString& delimiter);
    // The n-th field (from 1); empty for n below 1 or past the last field.
    virtual EncodedString NthField(const EncodedString& s, const EncodedString& delimiter, int32_t n) = 0;
    virtual EncodedString NthFieldB(const EncodedString& s, const EncodedString& delimiter, int32_t n);
    // The first (Replace, ReplaceB) or every (ReplaceAll, ReplaceAllB) occurrence of find replaced.
    virtual EncodedString Replace(const EncodedString& s, const EncodedString& find,
                                  const EncodedString& replacement) = 0;
    virtual EncodedString ReplaceB(const EncodedString& s, const EncodedString& find,
                                   const EncodedString& replacement);
    virtual EncodedString ReplaceAll(const EncodedString& s, const EncodedString& find,
                                     const EncodedString& replacement) = 0;
    virtual EncodedString ReplaceAllB(const EncodedString& s, const EncodedString& find,
                                      const EncodedString& replacement);
    // Hands each piece between delimiters to receiver, the text after the last one included
    // (possibly empty); an empty delimiter gives one piece per character, an empty s none.
    virtual void Split(const EncodedString& s, const EncodedString& delimiter, SplitReceiver receiver,
                       void* context) = 0;
    virtual void SplitB(const EncodedString& s, const EncodedString& delimiter, SplitReceiver receiver,
                        void* context);
    // The code point of the first character; 0 for the empty string.
    virtual uint32_t Asc(const EncodedString& s);
    // s's text and length when s is tagged tag, else null and 0.
    virtual const char* DataIfEncoding(const EncodedString& s, uint32_t tag, int32_t& length);
};

StringOps& TheStringOps();

// s in UTF-8 split at the character codePoint; vector is emptied and receives the pieces.
void SplitToVector(const EncodedString& s, uint32_t codePoint, SimpleVector<EncodedString>& vector);
