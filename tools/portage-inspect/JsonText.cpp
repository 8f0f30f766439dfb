/*
 * Converts between JSON values and text, turning the library's parse exceptions into a false
 * return with a message.
 */
#include "JsonText.h"

std::string JsonLine(const Json& value)
{
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

bool ParseJson(const std::string& text, Json* value, std::string* error)
{
    try {
        *value = Json::parse(text);
        return true;
    } catch (const Json::exception& failure) {
        // Without the library's "[json.exception.parse_error.101] " tag.
        const std::string what = failure.what();
        // Searching back from the first space finds the tag's own bracket, not a later one in the
        // message.
        const size_t tag = what.rfind("] ", what.find(' '));
        *error = what[0] == '[' && tag != std::string::npos ? what.substr(tag + 2) : what;
        return false;
    }
}
