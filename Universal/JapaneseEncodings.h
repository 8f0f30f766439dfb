// Byte-by-byte converters between Shift-JIS and the EUC-JP and ISO-2022-JP forms of the JIS X 0208
// and half-width katakana repertoire. They check nothing beyond the byte ranges that select each
// rule; bytes outside those ranges are copied. Results are tagged kEncodingASCII when every byte
// is below 0x80 and kEncodingUnknown otherwise (the caller tags them with what it asked for).
// A two-byte sequence cut off by the end of the input is copied as its lone byte.
#pragma once
#include "TULEstring.h"

EncodedString ShiftJISToEUCJP(const EncodedString& s);
EncodedString EUCJPToShiftJIS(const EncodedString& s);
// Two-byte runs open with ESC $ B, katakana runs with ESC ( I; ASCII is restored with ESC ( J.
EncodedString ShiftJISToISO2022JP(const EncodedString& s);
// Accepts any ESC $ x, ESC K (two-byte), ESC ( I (katakana) and other ESC ( x or ESC x (ASCII);
// CR and LF also return to ASCII.
EncodedString ISO2022JPToShiftJIS(const EncodedString& s);
