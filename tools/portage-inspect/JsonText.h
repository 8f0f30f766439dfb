// JsonText: JSON values (nlohmann's library, keys in insertion order) as one line of JSON text and
// back.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

using Json = nlohmann::ordered_json;

// A value as one line of JSON ending in a line feed; bytes that are not UTF-8 are written as
// U+FFFD, so the text is UTF-8 whatever the texts hold.
std::string JsonLine(const Json& value);
// Reads text holding one JSON value; false, with what is wrong and where, when it holds none.
bool ParseJson(const std::string& text, Json* value, std::string* error);
