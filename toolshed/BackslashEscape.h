// Backslash-escape codec: turns any byte string into a single-line, printable ASCII text and back.
// The encoded form uses C-style escapes (\n, \t, \\, \" ...) and \xHH with upper-case digits for
// control bytes, bytes from 0x7F up, the comma and the equals sign, so the result can sit in
// comma- and equals-separated lists. One pass, one output buffer; decoding the encoder's output
// gives back the original bytes.
#pragma once

#include <string>
#include <string_view>

std::string EncodeBackslashEscapes(std::string_view bytes);

enum class BackslashDecodeStatus {
    kDecoded,
    kUndefinedEscape,  // a backslash followed by a character outside the escape alphabet, or by nothing
};

struct BackslashDecodeResult {
    BackslashDecodeStatus status;
    std::string bytes;  // empty unless status is kDecoded
};

// Receives one report per input byte with the top bit set (such a byte is decoded as itself).
using HighByteReporter = void (*)(const char* source, int line, const char* condition);

// Two characters after \x give a value digit by digit (letters count from 10 up to 35, anything
// else, including the end of the text, adds nothing); its low 8 bits are the byte.
BackslashDecodeResult DecodeBackslashEscapes(std::string_view text, HighByteReporter report);
