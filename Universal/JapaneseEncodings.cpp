/*
 * Converts text one character at a time, using the JIS row and cell pair as the common form:
 * EUC-JP is that pair with 0x80 added to each byte, and ISO-2022-JP is the bare pair between
 * escape sequences. Each converter walks its input with a ByteReader, collects bytes in a
 * std::string and ends in Finish. The ISO-2022-JP converters also carry a mode from one character
 * to the next.
 */
#include "JapaneseEncodings.h"
#include <algorithm>
#include <string>

namespace {
constexpr unsigned char kEscape = 0x1B;

struct Pair {
    unsigned char first, second;
};

// JIS X 0208 row and cell (0x21-0x7E each) to the Shift-JIS lead and trail bytes.
Pair JISToShiftJIS(unsigned j1, unsigned j2)
{
    // Two rows share one lead byte: the odd row takes trails 0x40-0x9E, skipping 0x7F, and the
    // even row 0x9F-0xFC. Leads jump from 0x9F to 0xE0 at row 0x5F, leaving room for half-width
    // katakana. Row 0x24, cell 0x22 gives 0x12 + 0x70 = 0x82 and 0x22 + 0x7E = 0xA0.
    const unsigned s1 = ((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0);
    const unsigned s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
    return {static_cast<unsigned char>(s1), static_cast<unsigned char>(s2)};
}

// Inverse of JISToShiftJIS: a trail below 0x9F means the odd row of the two. 0x83 0x41 gives row 2
// * 0x13 - 1 = 0x25 and cell 0x41 - 0x1F = 0x22.
Pair ShiftJISToJIS(unsigned s1, unsigned s2)
{
    const unsigned j1 = 2 * (s1 - (s1 < 0xA0 ? 0x70 : 0xB0)) - (s2 < 0x9F ? 1 : 0);
    const unsigned j2 = s2 - (s2 >= 0x9F ? 0x7E : s2 >= 0x80 ? 0x20 : 0x1F);
    return {static_cast<unsigned char>(j1), static_cast<unsigned char>(j2)};
}

bool IsShiftJISLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }
bool IsShiftJISTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC; }
bool IsHalfWidthKatakana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }
bool IsEUCByte(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

// The collected bytes as a string, tagged as byte-wise appending would leave them.
EncodedString Finish(const std::string& bytes)
{
    // Empty text counts as ASCII, and so does well-formed ISO-2022-JP, whose escapes and pairs are
    // all below 0x80.
    const bool ascii = std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
    return EncodedString::Create(bytes.data(), ascii ? kEncodingASCII : kEncodingUnknown,
                                 static_cast<int32_t>(bytes.size()));
}

// Keeps a pointer into the string, which must outlive it. Peek checks nothing, so AtEnd or Has
// comes first; Skip stops at the end, so a cut-off escape sequence cannot overrun.
class ByteReader {
public:
    explicit ByteReader(const EncodedString& s)
        : mText(reinterpret_cast<const unsigned char*>(s.Data())), mLength(s.Length())
    {}
    bool AtEnd() const { return mPosition >= mLength; }
    bool Has(uint32_t ahead) const { return mPosition + ahead < mLength; }
    unsigned char Peek(uint32_t ahead = 0) const { return mText[mPosition + ahead]; }
    void Skip(uint32_t count) { mPosition = std::min(mPosition + count, mLength); }

private:
    const unsigned char* mText;
    uint32_t mLength;
    uint32_t mPosition = 0;
};

void Put(std::string& out, Pair pair)
{
    out += static_cast<char>(pair.first);
    out += static_cast<char>(pair.second);
}
}  // namespace

EncodedString ShiftJISToEUCJP(const EncodedString& s)
{
    std::string out;
    for (ByteReader in(s); !in.AtEnd();) {
        const unsigned char b = in.Peek();
        if (IsShiftJISLead(b) && in.Has(1)) {
            const unsigned char trail = in.Peek(1);
            if (IsShiftJISTrail(trail)) {
                const Pair jis = ShiftJISToJIS(b, trail);
                Put(out, {static_cast<unsigned char>(jis.first + 0x80),
                          static_cast<unsigned char>(jis.second + 0x80)});
            } else {
                Put(out, {b, trail});
            }
            in.Skip(2);
            continue;
        }
        // EUC-JP marks half-width katakana with a 0x8E prefix: 0xB1 becomes 0x8E 0xB1.
        if (IsHalfWidthKatakana(b))
            out += static_cast<char>(0x8E);
        out += static_cast<char>(b);
        in.Skip(1);
    }
    return Finish(out);
}

EncodedString EUCJPToShiftJIS(const EncodedString& s)
{
    std::string out;
    for (ByteReader in(s); !in.AtEnd();) {
        const unsigned char b = in.Peek();
        if ((IsEUCByte(b) || b == 0x8E) && in.Has(1)) {
            const unsigned char next = in.Peek(1);
            // The prefix is dropped, as Shift-JIS holds half-width katakana in one byte: 0x8E 0xB1
            // becomes 0xB1.
            if (b == 0x8E && IsHalfWidthKatakana(next))
                out += static_cast<char>(next);
            else if (b != 0x8E && IsEUCByte(next))
                Put(out, JISToShiftJIS(b - 0x80, next - 0x80));
            else
                Put(out, {b, next});
            in.Skip(2);
            continue;
        }
        out += static_cast<char>(b);
        in.Skip(1);
    }
    return Finish(out);
}

EncodedString ShiftJISToISO2022JP(const EncodedString& s)
{
    enum class Mode { ASCII, TwoByte, Katakana };
    Mode mode = Mode::ASCII;
    std::string out;
    // Writes an escape only when the mode changes, so a run of characters shares one. The letter A
    // followed by 0x82 0xA0 comes out as A, ESC $ B, 0x24 0x22, ESC ( J.
    auto enter = [&](Mode wanted, const char* escape) {
        if (mode != wanted) {
            out += escape;
            mode = wanted;
        }
    };
    for (ByteReader in(s); !in.AtEnd();) {
        const unsigned char b = in.Peek();
        if (IsShiftJISLead(b) && in.Has(1)) {
            const unsigned char trail = in.Peek(1);
            if (IsShiftJISTrail(trail)) {
                enter(Mode::TwoByte, "\x1B$B");
                Put(out, ShiftJISToJIS(b, trail));
            } else {
                Put(out, {b, trail});
            }
            in.Skip(2);
            continue;
        }
        if (IsHalfWidthKatakana(b)) {
            enter(Mode::Katakana, "\x1B(I");
            out += static_cast<char>(b - 0x80);
        } else if (IsShiftJISLead(b)) {
            out += static_cast<char>(b);
        } else {
            // CR and LF come through here too, so an open two-byte or katakana run is closed
            // before the line break.
            enter(Mode::ASCII, "\x1B(J");
            out += static_cast<char>(b);
        }
        in.Skip(1);
    }
    // Ends the text in ASCII, so that plain text appended later reads correctly; adds nothing when
    // already in that mode.
    enter(Mode::ASCII, "\x1B(J");
    return Finish(out);
}

EncodedString ISO2022JPToShiftJIS(const EncodedString& s)
{
    enum class Mode { ASCII, TwoByte, Katakana };
    Mode mode = Mode::ASCII;
    std::string out;
    for (ByteReader in(s); !in.AtEnd();) {
        const unsigned char b = in.Peek();
        // Escapes are tested before anything else, in every mode, and set the mode without
        // reaching the output.
        if (b == kEscape) {
            if (!in.Has(1)) {
                mode = Mode::ASCII;
                in.Skip(1);
            } else if (in.Peek(1) == '$') {
                mode = Mode::TwoByte;
                in.Skip(3);
            } else if (in.Peek(1) == 'K') {
                mode = Mode::TwoByte;
                in.Skip(2);
            } else if (in.Peek(1) == '(') {
                mode = in.Has(2) && in.Peek(2) == 'I' ? Mode::Katakana : Mode::ASCII;
                in.Skip(3);
            } else {
                mode = Mode::ASCII;
                in.Skip(2);
            }
            continue;
        }
        if (b == '\r' || b == '\n') {
            mode = Mode::ASCII;
            out += static_cast<char>(b);
            in.Skip(1);
            continue;
        }
        if (mode == Mode::TwoByte && in.Has(1)) {
            Put(out, JISToShiftJIS(b, in.Peek(1)));
            in.Skip(2);
            continue;
        }
        // Katakana regain their high bit: 0x31 becomes 0xB1.
        out += static_cast<char>(mode == Mode::Katakana ? b + 0x80 : b);
        in.Skip(1);
    }
    return Finish(out);
}
