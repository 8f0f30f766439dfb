#include "JsonText.h"

#include "Utf8Text.h"

namespace {

std::string Scalar(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "nil";
    case Json::value_t::string:
        return "\"" + WithReplacements(value.get<std::string>()) + "\"";
    case Json::value_t::array:
        return value.empty() ? "(none)" : "";
    case Json::value_t::object:
        return value.empty() ? "{}" : "";
    default:
        return value.dump();
    }
}

void WriteText(const Json& value, std::string& out, int indent)
{
    size_t index = 0;
    for (const auto& [key, item] : value.items()) {
        out.append(static_cast<size_t>(indent) * 2, ' ');
        out += (value.is_array() ? "[" + std::to_string(index++) + "]" : WithReplacements(key)) + ":";
        const std::string scalar = Scalar(item);
        out += scalar.empty() ? "\n" : " " + scalar + "\n";
        if (scalar.empty())
            WriteText(item, out, indent + 1);
    }
}

}  // namespace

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
        const size_t tag = what.rfind("] ", what.find(' '));
        *error = what[0] == '[' && tag != std::string::npos ? what.substr(tag + 2) : what;
        return false;
    }
}

std::string IndentedText(const Json& value)
{
    std::string out;
    WriteText(value, out, 0);
    return out;
}
