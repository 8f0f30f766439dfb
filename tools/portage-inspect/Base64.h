// Base64: bytes as the base64 text of data: URIs and JSON (RFC 4648, with padding) and back.
#pragma once

#include <string>

std::string Base64Of(const std::string& bytes);
// The bytes of a base64 text; false when it is not one (a character outside the alphabet, a
// length that is not a multiple of four, padding anywhere but at the end).
bool BytesOfBase64(const std::string& text, std::string* bytes);
