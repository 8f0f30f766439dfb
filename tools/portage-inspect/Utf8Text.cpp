/*
 * Checks UTF-8 and repairs it for messages and markup. SequenceLength alone judges what is well
 * formed: IsValidUtf8 stops at the first sequence it refuses, while WithReplacements substitutes
 * and goes on. Quoted and MarkupEscaped start from the replaced text, so their output is valid
 * UTF-8 whatever the input.
 */
#include "Utf8Text.h"

namespace {

// The length of the well-formed sequence starting at text[i], or 0.
size_t SequenceLength(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 9F BF would be U+07FF, which fits in two bytes.
        if (lead == 0xE0)
            low = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate.
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 8F BF BF would be U+FFFF, which fits in three bytes.
        if (lead == 0xF0)
            low = 0x90;
        // F4 90 80 80 would be U+110000, just past the last code point.
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length test must come first: it keeps the reads here and in the loop below inside text.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

}  // namespace

bool IsValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string WithReplacements(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is passed over, so that good text right after it survives: E2 82 41
            // gives two U+FFFD and then "A".
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

std::string Quoted(const std::string& text) { return "\"" + WithReplacements(text) + "\""; }

std::string MarkupEscaped(const std::string& text)
{
    std::string out;
    for (char c : WithReplacements(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Without the cast, bytes of multi-byte sequences would be negative where char is
            // signed and pass for control characters.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}
