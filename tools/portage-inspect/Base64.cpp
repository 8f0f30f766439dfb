/*
 * Converts between bytes and base64 by packing each group, three bytes or four digits, into a
 * 24-bit word and cutting it up again at the other width.
 */
#include "Base64.h"

#include <cstdint>

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

}  // namespace

std::string Base64Of(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // The cast to unsigned char stops bytes from 0x80 up from being sign-extended into the
        // rest of the word. A lone "M" (0x4D) gives 0x4D0000, whose top two digits are 19 and 16,
        // so the result is "TQ==".
        uint32_t word = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (left > 1)
            word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2)
            word |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[word >> 18];
        out += kDigits[(word >> 12) & 63];
        out += left > 1 ? kDigits[(word >> 6) & 63] : '=';
        out += left > 2 ? kDigits[word & 63] : '=';
    }
    return out;
}

// When this returns false, bytes may already hold the groups decoded before the bad one.
bool BytesOfBase64(const std::string& text, std::string* bytes)
{
    if (text.size() % 4 != 0)
        return false;
    bytes->clear();
    bytes->reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is counted in the last group alone, and a third-place "=" counts only when the
        // fourth is one too. Any other "=" reaches DigitValue, which gives -1 and fails the text.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k) {
            const int value = k >= 4 - padding ? 0 : DigitValue(text[i + k]);
            if (value < 0)
                return false;
            word = word << 6 | static_cast<uint32_t>(value);
        }
        bytes->push_back(static_cast<char>(word >> 16));
        if (padding < 2)
            bytes->push_back(static_cast<char>((word >> 8) & 0xFF));
        if (padding < 1)
            bytes->push_back(static_cast<char>(word & 0xFF));
    }
    return true;
}
