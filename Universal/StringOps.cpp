// The base implementations of StringOps, written only in terms of the other operations.
#include "StringOps.h"
#include <algorithm>
#include "TextEncodingUtil.h"

namespace {

// The pieces of a text around its occurrences, and Join's item source over them.
struct Pieces {
    SimpleVector<EncodedString> items;

    static EncodedString Item(void* context, int32_t index)
    {
        // Returns a new reference and leaves the list unchanged, so Join may ask for the same
        // index more than once.
        return static_cast<Pieces*>(context)->items.ElementAt(static_cast<uint32_t>(index));
    }
};

// Only the upper bound can be passed: a start far below 1 makes the 64-bit count exceed int32_t,
// while the lowest count still fits.
int32_t ClampedCount(int64_t count) { return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)); }

}  // namespace

bool StringOps::IsEmpty(const EncodedString& s) { return LenB(s) < 1; }

EncodedString StringOps::Left(const EncodedString& s, int32_t n) { return Mid(s, 1, n); }

EncodedString StringOps::LeftB(const EncodedString& s, int32_t n) { return MidB(s, 1, n); }

EncodedString StringOps::Right(const EncodedString& s, int32_t n)
{
    // Leaves before length - n + 1, which could overflow for a very negative n.
    if (n < 1)
        return EncodedString();
    const int32_t length = Len(s);
    // With 5 characters, n = 2 starts at 4; n = 8 starts at 1 and gives the whole string.
    return Mid(s, n >= length ? 1 : length - n + 1, n);
}

EncodedString StringOps::RightB(const EncodedString& s, int32_t n)
{
    if (n < 1)
        return EncodedString();
    const int32_t length = LenB(s);
    return MidB(s, n >= length ? 1 : length - n + 1, n);
}

// A start below 1 is moved to 1 by Mid and MidB, which shorten the count by the same amount.
EncodedString StringOps::MidFrom(const EncodedString& s, int32_t start)
{
    // With 5 characters, start 3 asks for 3. Start -2 asks for 8, which Mid cuts back to 5.
    return Mid(s, start, ClampedCount(int64_t{Len(s)} - start + 1));
}

EncodedString StringOps::MidFromB(const EncodedString& s, int32_t start)
{
    return MidB(s, start, ClampedCount(int64_t{LenB(s)} - start + 1));
}

int32_t StringOps::CountFieldsB(const EncodedString& s, const EncodedString& delimiter)
{
    if (IsEmpty(s))
        return 0;
    const int32_t step = LenB(delimiter);
    // InStrB finds an empty delimiter at every start, so the loop below would never end with a
    // step of 0.
    if (step < 1)
        return 1;
    int32_t count = 1;
    // Resumes after the whole delimiter, so matches never overlap: "aaa" split by "aa" counts 2
    // fields.
    for (int32_t at = InStrB(s, delimiter, 1); at > 0; at = InStrB(s, delimiter, at + step))
        ++count;
    return count;
}

EncodedString StringOps::NthFieldB(const EncodedString& s, const EncodedString& delimiter, int32_t n)
{
    const int32_t step = LenB(delimiter);
    if (n < 1 || IsEmpty(s))
        return EncodedString();
    if (step < 1)
        return n == 1 ? s : EncodedString();
    int32_t start = 1;
    // Each pass skips one field. For "a,b,c" and n = 3, start goes 1, 3, 5.
    for (int32_t field = 1; field < n; ++field) {
        const int32_t at = InStrB(s, delimiter, start);
        if (at < 1)
            return EncodedString();
        start = at + step;
    }
    const int32_t end = InStrB(s, delimiter, start);
    // The last field has no delimiter after it and runs to LenB + 1: in "a,b,c" that is 6 - 5 = 1
    // byte.
    return MidB(s, start, (end > 0 ? end : LenB(s) + 1) - start);
}

EncodedString StringOps::ReplaceB(const EncodedString& s, const EncodedString& find,
                                  const EncodedString& replacement)
{
    const int32_t at = InStrB(s, find, 1);
    // An empty find is tested separately because InStrB reports it at 1, not 0.
    if (IsEmpty(find) || at < 1)
        return s;
    Pieces pieces;
    pieces.items.Append(LeftB(s, at - 1));
    pieces.items.Append(MidFromB(s, at + LenB(find)));
    // Two pieces have one gap, so Join inserts the replacement once. Join also picks the encoding,
    // which may differ from that of s.
    return Join(Pieces::Item, &pieces, 1, replacement);
}

EncodedString StringOps::ReplaceAllB(const EncodedString& s, const EncodedString& find,
                                     const EncodedString& replacement)
{
    if (IsEmpty(s) || IsEmpty(find))
        return s;
    Pieces pieces;
    int32_t start = 1;
    for (int32_t at = InStrB(s, find, 1); at > 0; at = InStrB(s, find, start)) {
        // A match at the very start adds an empty piece, which must stay so that Join still puts a
        // replacement there.
        pieces.items.Append(MidB(s, start, at - start));
        start = at + LenB(find);
    }
    if (pieces.items.Count() == 0)
        return s;
    // The tail is added even when empty: k matches need k + 1 pieces to give k replacements.
    pieces.items.Append(MidFromB(s, start));
    return Join(Pieces::Item, &pieces, static_cast<int32_t>(pieces.items.Count()) - 1, replacement);
}

void StringOps::SplitB(const EncodedString& s, const EncodedString& delimiter, SplitReceiver receiver,
                       void* context)
{
    const int32_t length = LenB(s);
    const int32_t step = LenB(delimiter);
    if (length < 1)
        return;
    if (step < 1) {
        // Pieces are single bytes, so a multi-byte character is divided among several calls.
        for (int32_t i = 1; i <= length; ++i)
            receiver(context, MidB(s, i, 1));
        return;
    }
    int32_t start = 1;
    for (int32_t at = InStrB(s, delimiter, 1); at > 0; at = InStrB(s, delimiter, start)) {
        receiver(context, MidB(s, start, at - start));
        start = at + step;
    }
    receiver(context, MidFromB(s, start));
}

uint32_t StringOps::Asc(const EncodedString& s) { return AscAt(s, 1); }

const char* StringOps::DataIfEncoding(const EncodedString& s, uint32_t tag, int32_t& length)
{
    // The tag must match exactly; nothing is converted, and length is set on both paths.
    if (s.Encoding() != tag) {
        length = 0;
        return nullptr;
    }
    length = LenB(s);
    return Data(s);
}
