/*
 * Converts bytes to printable ASCII text with backslash escapes, and such text back to bytes. The
 * encoder tries a short escape first, then a two-digit hexadecimal one, and otherwise copies the
 * byte. The decoder walks the text once, undoing both kinds, and gives up with an empty result at
 * the first escape it does not know.
 */
#include "BackslashEscape.h"

namespace {

// The escape character for each byte that has a short escape; 0 for bytes without one.
char ShortEscapeFor(unsigned char byte)
{
    // This switch and the one in ByteForShortEscape must stay inverses, or encoded text would not
    // decode to the same bytes. Byte 0 also yields 0 here and so ends up as \x00.
    switch (byte) {
    case 0x07:
        return 'a';
    case 0x08:
        return 'b';
    case 0x09:
        return 't';
    case 0x0A:
        return 'n';
    case 0x0B:
        return 'v';
    case 0x0C:
        return 'f';
    case 0x0D:
        return 'r';
    case '"':
        return '"';
    case '\'':
        return '\'';
    case '?':
        return '?';
    case '\\':
        return '\\';
    default:
        return 0;
    }
}

// The byte a short escape character stands for; -1 when the character is not one.
int ByteForShortEscape(unsigned char escape)
{
    // The result is an int so that -1 stays distinct from every byte value.
    switch (escape) {
    case 'a':
        return 0x07;
    case 'b':
        return 0x08;
    case 't':
        return 0x09;
    case 'n':
        return 0x0A;
    case 'v':
        return 0x0B;
    case 'f':
        return 0x0C;
    case 'r':
        return 0x0D;
    case '"':
    case '\'':
    case '?':
    case '\\':
        return escape;
    default:
        return -1;
    }
}

// Comma and equals sign are printable but escaped too, so encoded text never holds either one
// bare: a comma becomes \x2C.
bool NeedsHexEscape(unsigned char byte) { return byte < 0x20 || byte == ',' || byte == '=' || byte >= 0x7F; }

// Shifts the value one hexadecimal place and adds the digit: '4' then '1' gives 4, then 4 * 16 + 1
// = 65. A character that is neither digit nor letter leaves the value as it was.
unsigned AccumulateHexDigit(unsigned value, unsigned char c)
{
    if (c >= '0' && c <= '9')
        return value * 16 + (c - '0');
    if (c >= 'A' && c <= 'Z')
        return value * 16 + (c - 'A' + 10);
    if (c >= 'a' && c <= 'z')
        return value * 16 + (c - 'a' + 10);
    return value;
}

}  // namespace

std::string EncodeBackslashEscapes(std::string_view bytes)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    // The bytes must be read as unsigned: a negative char would break the range tests and the
    // index into kHexDigits.
    for (unsigned char byte : bytes) {
        if (char escape = ShortEscapeFor(byte)) {
            out += '\\';
            out += escape;
        } else if (NeedsHexEscape(byte)) {
            out += '\\';
            out += 'x';
            // High half first: 0xE9 splits into 14 and 9 and is written as \xE9.
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

BackslashDecodeResult DecodeBackslashEscapes(std::string_view text, HighByteReporter report)
{
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The report does not stop decoding; the byte is still copied below.
        if (c >= 128 && report)
            report("Toolshed", __LINE__, "*src < 128");
        if (c != '\\') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A backslash that ends the text has nothing to escape. What was decoded so far is
        // dropped.
        if (i + 1 >= n)
            return {BackslashDecodeStatus::kUndefinedEscape, {}};
        const unsigned char escape = static_cast<unsigned char>(text[i + 1]);
        if (escape == 'x') {
            unsigned value = 0;
            // The test against n keeps an escape cut short by the end of the text from being read
            // past it; i may then step beyond n, which ends the outer loop.
            for (size_t d = i + 2; d < i + 4 && d < n; ++d)
                value = AccumulateHexDigit(value, static_cast<unsigned char>(text[d]));
            out += static_cast<char>(value & 0xFF);
            i += 4;
            continue;
        }
        const int byte = ByteForShortEscape(escape);
        if (byte < 0)
            return {BackslashDecodeStatus::kUndefinedEscape, {}};
        out += static_cast<char>(byte);
        i += 2;
    }
    return {BackslashDecodeStatus::kDecoded, std::move(out)};
}
