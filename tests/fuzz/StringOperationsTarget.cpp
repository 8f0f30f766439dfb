// Random string operations on texts of random tags, checked against what holds for any input:
// InStr and InStrB give 0 or a position at or after start where find occurs, and a search
// restarted after each match ends; Len is the number of characters the iterator yields; Split
// then Join with the same delimiter gives the text back; case mapping keeps the length of
// ASCII-only text. The sanitizers catch any read past a string.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EncodingByteTables.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "StringOps.h"
#include "TextEncodingUtil.h"

namespace {

std::string Bytes(const EncodedString& s) { return std::string(s.Data(), s.Length()); }

// Text whose InStr answers byte positions.
bool IsDoubleByte(uint32_t tag)
{
    if (IsUtf16AnyOrderTag(tag) || IsUtf32AnyOrderTag(tag) || tag == kEncodingUTF8 || tag == kEncodingASCII || tag == kEncodingUnknown)
        return false;
    const EncodingByteTables* tables = TablesForEncoding(tag);
    return tables && tables->doubleByte;
}

// Text whose every character is below 0x80 in a tag where that is its own byte (or unit).
bool IsASCIIOnly(const EncodedString& s)
{
    const uint32_t tag = s.Encoding();
    const std::string bytes = Bytes(s);
    const size_t unit = IsUtf16AnyOrderTag(tag) ? 2 : IsUtf32AnyOrderTag(tag) ? 4 : 1;
    const bool byteFamily = tag == kEncodingUTF8 || tag == kEncodingWindowsLatin1 || tag == 0x0000 ||
                            tag == kEncodingShiftJIS || tag == kEncodingASCII || tag == kEncodingUnknown;
    if (unit == 1 && !byteFamily)
        return false;
    if (bytes.size() % unit != 0)
        return false;
    const bool bigEndian = tag == kEncodingUTF16BE || tag == kEncodingUTF32BE;
    for (size_t i = 0; i < bytes.size(); i += unit) {
        for (size_t k = 0; k < unit; ++k) {
            const auto b = static_cast<uint8_t>(bytes[i + k]);
            const bool low = bigEndian ? k == unit - 1 : k == 0;
            if (low ? b >= 0x80 : b != 0)
                return false;
        }
    }
    return true;
}

int32_t Len(StringOps& ops, const EncodedString& s, int32_t skip)
{
    auto iterator = ops.NewCharIterator(s, skip, -1);
    int32_t count = 0;
    uint32_t c;
    while (iterator->Next(c))
        ++count;
    return count;
}

struct Pieces {
    std::vector<EncodedString> items;
    static void Receive(void* context, const EncodedString& piece)
    {
        static_cast<Pieces*>(context)->items.push_back(piece);
    }
    static EncodedString Item(void* context, int32_t index)
    {
        return static_cast<Pieces*>(context)->items[static_cast<size_t>(index)];
    }
};

// Split (or SplitB) then Join with the same delimiter: the same bytes.
void SplitAndJoin(StringOps& ops, const EncodedString& s, const EncodedString& delimiter, bool bytes)
{
    Pieces pieces;
    if (bytes)
        ops.SplitB(s, delimiter, Pieces::Receive, &pieces);
    else
        ops.Split(s, delimiter, Pieces::Receive, &pieces);
    if (s.IsEmpty()) {
        FuzzCheck(pieces.items.empty());
        return;
    }
    FuzzCheck(!pieces.items.empty() && pieces.items.size() <= s.Length() + 1);
    const EncodedString joined =
        ops.Join(Pieces::Item, &pieces, static_cast<int32_t>(pieces.items.size()) - 1, delimiter);
    FuzzCheck(Bytes(joined) == Bytes(s));
}

// A delimiter no case mapping changes, so that a case-insensitive split finds only its own bytes.
bool Caseless(StringOps& ops, const EncodedString& s)
{
    return Bytes(ops.Uppercase(s)) == Bytes(s) && Bytes(ops.Lowercase(s)) == Bytes(s);
}

}  // namespace

TARN_FUZZ_TARGET(string_operations)
{
    StringOps& ops = TheStringOps();
    FuzzInput input(data, size);
    const uint32_t tag = input.Tag();
    const uint8_t findChoice = input.Byte();
    const EncodedString find = input.ShortText(findChoice & 1 ? input.Tag() : tag);
    const EncodedString other = input.ShortText(tag);
    const EncodedString s = input.Text(tag, input.Number() % 160);
    const int32_t length = ops.LenB(s);
    FuzzCheck(length == static_cast<int32_t>(s.Length()));

    for (int step = 0; step < 16 && !input.AtEnd(); ++step) {
        const int32_t start = static_cast<int8_t>(input.Byte());
        switch (input.Byte() % 14) {
        case 0: {
            const int32_t at = ops.InStrB(s, find, start);
            if (find.IsEmpty()) {
                FuzzCheck(s.IsEmpty() ? at == 0 : at == start);
                break;
            }
            const std::string text = Bytes(s), pattern = Bytes(find);
            const size_t from = static_cast<size_t>(std::max(start, 1) - 1);
            const size_t expected = from > text.size() ? std::string::npos : text.find(pattern, from);
            FuzzCheck(at == (expected == std::string::npos ? 0 : static_cast<int32_t>(expected + 1)));
            break;
        }
        case 1: {
            if (find.IsEmpty())
                break;
            const int32_t at = ops.InStr(s, find, start);
            FuzzCheck(at == 0 || (at >= std::max(start, 1) && at <= length));
            // The match is where it was said to be: searching from there finds it again.
            if (at > 0 && !IsDoubleByte(tag))
                FuzzCheck(ops.InStr(s, find, at) == at);
            // A search restarted after each match ends.
            int32_t steps = 0;
            for (int32_t next = ops.InStr(s, find, 1); next != 0; next = ops.InStr(s, find, next + 1))
                FuzzCheck(++steps <= length + 1);
            break;
        }
        case 2:
            FuzzCheck(ops.Len(s) == Len(ops, s, 0));
            FuzzCheck(Len(ops, s, std::max(start, 0)) == std::max(ops.Len(s) - std::max(start, 0), 0));
            break;
        case 3:
            SplitAndJoin(ops, s, other, true);
            break;
        case 4:
            if (Caseless(ops, other))
                SplitAndJoin(ops, s, other, false);
            break;
        case 5: {
            const EncodedString upper = ops.Uppercase(s), lower = ops.Lowercase(s), title = ops.Titlecase(s);
            if (IsASCIIOnly(s)) {
                FuzzCheck(upper.Length() == s.Length() && lower.Length() == s.Length());
                FuzzCheck(title.Length() == s.Length());
            }
            break;
        }
        case 6:
            ops.Mid(s, start, static_cast<int8_t>(input.Byte()));
            ops.MidB(s, start, static_cast<int8_t>(input.Byte()));
            ops.Left(s, start);
            ops.Right(s, start);
            ops.MidFrom(s, start);
            break;
        case 7:
            ops.CountFields(s, find);
            ops.CountFieldsB(s, find);
            ops.NthField(s, find, start);
            ops.NthFieldB(s, find, start);
            break;
        case 8: {
            const EncodedString all = ops.ReplaceAll(s, find, other);
            const EncodedString allB = ops.ReplaceAllB(s, find, other);
            const EncodedString joined = ops.StringOps::ReplaceAllB(s, find, other);
            FuzzCheck(Bytes(allB) == Bytes(joined) &&
                      (allB.IsEmpty() || allB.Encoding() == joined.Encoding()));
            ops.Replace(s, find, other);
            ops.ReplaceB(s, find, other);
            (void)all;
            break;
        }
        case 9:
            ops.Trim(s, start & 1, start & 2);
            break;
        case 10: {
            const int32_t order = ops.StrComp(s, other, start & 1);
            FuzzCheck(order >= -1 && order <= 1);
            FuzzCheck(ops.StrCompB(s, other) == -ops.StrCompB(other, s) || s.Block() == other.Block());
            break;
        }
        case 11: {
            const int32_t boundary = ops.CharBoundary(s, start);
            FuzzCheck(boundary >= 0 && boundary <= length && boundary <= std::max(start, 0));
            ops.AscAt(s, start);
            ops.Asc(s);
            ops.AscB(s);
            break;
        }
        case 12: {
            char buffer[64];
            const uint32_t copied = ops.CopyToBuffer(s, buffer, sizeof buffer, input.Tag());
            FuzzCheck(copied <= sizeof buffer);
            break;
        }
        case 13: {
            SimpleVector<EncodedString> vector;
            SplitToVector(s, static_cast<uint8_t>(start), vector);
            ops.Chr(start * 1000, tag);
            break;
        }
        }
    }
}
