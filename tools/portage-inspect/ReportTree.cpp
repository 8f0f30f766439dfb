/*
 * Builds a tree of JSON values, writes it as JSON or as indented text, and reads JSON back into
 * the same kind of tree. The factory functions set a node's type and value; Add then fills arrays
 * and objects, and WriteJson and WriteText walk them recursively, appending to one string. Parse
 * runs a JsonReader once over the text, whose methods share a position and the first error: a
 * false result passes straight up to ReadDocument, which makes the message. Strings are kept as
 * the bytes given, and ill-formed UTF-8 is replaced only on output.
 */
#include "ReportTree.h"

#include <cmath>
#include <cstdio>

#include <cstdint>
#include <cstdio>

#include "Utf8Text.h"

ReportNode ReportNode::Boolean(bool value)
{
    ReportNode node;
    node.mType = Type::Boolean;
    node.mBoolean = value;
    return node;
}

ReportNode ReportNode::Integer(int64_t value)
{
    ReportNode node;
    node.mType = Type::Integer;
    node.mInteger = value;
    return node;
}

ReportNode ReportNode::String(std::string utf8)
{
    ReportNode node;
    node.mType = Type::String;
    node.mString = std::move(utf8);
    return node;
}

ReportNode ReportNode::Array()
{
    ReportNode node;
    node.mType = Type::Array;
    return node;
}

ReportNode ReportNode::Object()
{
    ReportNode node;
    node.mType = Type::Object;
    return node;
}

// Items keep the order they were added in, and a repeated key is stored again, not replaced. The
// returned reference is to the stored item, so a nested node can be filled in place. Both writers
// ignore the key when this node is an array.
ReportNode& ReportNode::Add(const std::string& key, ReportNode value)
{
    mItems.emplace_back(key, std::move(value));
    return mItems.back().second;
}

namespace {

// Texts that are not UTF-8 (names from a package are its bytes as stored) are written with U+FFFD
// in place of each ill-formed sequence, so the report is always valid UTF-8 and nothing is dropped.
void WriteJsonString(std::string& out, const std::string& text)
{
    out += '"';
    // The type must be unsigned: as negative chars, the bytes of a multi-byte character would pass
    // the c < 0x20 test below and be escaped one by one.
    for (unsigned char c : WithReplacements(text)) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

}  // namespace

std::string ReportNode::Json() const
{
    std::string out;
    WriteJson(out);
    // This is the only raw line break in the output, as those inside strings are escaped, so a
    // document takes exactly one line.
    out += '\n';
    return out;
}

ReportNode ReportNode::Number(double value)
{
    // JSON has no way to write NaN or infinity, so they become null.
    if (!std::isfinite(value))
        return ReportNode();
    // Below 9e15, which is under 2^53, a whole double converts to int64_t exactly: 3.0 is stored
    // and written as the integer 3.
    if (value == std::trunc(value) && std::fabs(value) < 9e15)
        return Integer(static_cast<int64_t>(value));
    ReportNode node;
    node.mType = Type::Number;
    char text[32];
    // Seventeen significant digits are enough to get the same double back; 0.1 is kept as
    // 0.10000000000000001. The digits go into mString, which WriteJson writes without quotes for
    // this type.
    std::snprintf(text, sizeof text, "%.17g", value);
    node.mString = text;
    return node;
}

void ReportNode::WriteJson(std::string& out) const
{
    switch (mType) {
    case Type::Null:
        out += "null";
        return;
    case Type::Boolean:
        out += mBoolean ? "true" : "false";
        return;
    case Type::Integer:
        out += std::to_string(mInteger);
        return;
    case Type::Number:
        out += mString;
        return;
    case Type::String:
        WriteJsonString(out, mString);
        return;
    case Type::Array:
    case Type::Object:
        break;
    }
    bool object = mType == Type::Object;
    out += object ? '{' : '[';
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (i)
            out += ',';
        if (object) {
            WriteJsonString(out, mItems[i].first);
            out += ':';
        }
        mItems[i].second.WriteJson(out);
    }
    out += object ? '}' : ']';
}

// An empty result tells WriteText that the node has items to print below its label. Empty
// containers and empty strings must therefore return something visible: "(none)", "{}" or a pair
// of quotes.
std::string ReportNode::Scalar() const
{
    switch (mType) {
    case Type::Null:
        return "nil";
    case Type::Boolean:
        return mBoolean ? "true" : "false";
    case Type::Integer:
        return std::to_string(mInteger);
    case Type::Number:
        return mString;
    case Type::String:
        return "\"" + WithReplacements(mString) + "\"";
    case Type::Array:
        return mItems.empty() ? "(none)" : "";
    case Type::Object:
        return mItems.empty() ? "{}" : "";
    }
    return "";
}

std::string ReportNode::Text() const
{
    std::string out;
    WriteText(out, 0);
    return out;
}

// One line per scalar member; arrays and objects open an indented block, array elements are
// numbered.
void ReportNode::WriteText(std::string& out, int indent) const
{
    // An object with a = 1 and b = ["x"] gives the line "a: 1", then "b:", then "[0]:" with the
    // quoted x, indented by two spaces. A root that is a scalar has no items and gives no text.
    for (size_t i = 0; i < mItems.size(); ++i) {
        const ReportNode& item = mItems[i].second;
        std::string label =
            mType == Type::Array ? "[" + std::to_string(i) + "]" : WithReplacements(mItems[i].first);
        out.append(static_cast<size_t>(indent) * 2, ' ');
        out += label + ":";
        std::string scalar = item.Scalar();
        if (!scalar.empty())
            out += " " + scalar;
        out += '\n';
        if (scalar.empty())
            item.WriteText(out, indent + 1);
    }
}

// Searches from the front, so of several members with the same key the first is found. The pointer
// is into this node's own items and null when there is no match.
const ReportNode* ReportNode::Find(const std::string& key) const
{
    if (mType != Type::Object)
        return nullptr;
    for (const auto& [name, value] : mItems)
        if (name == key)
            return &value;
    return nullptr;
}

std::string ReportNode::StringOf(const std::string& key) const
{
    const ReportNode* value = Find(key);
    // The type is tested because a Number node keeps its digits in mString too. A missing key, a
    // value of another type and an empty string all give "".
    return value && value->mType == Type::String ? value->mString : std::string();
}

namespace {

// A recursive-descent JSON reader with a depth limit, so that a hostile file cannot exhaust the
// stack.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : mText(text) {}

    // Reads one value and allows only blanks after it: "1 2" fails at byte 2, counted from 0. On
    // failure *out may already hold part of the tree, so callers must go by the result; error may
    // be null.
    bool ReadDocument(ReportNode* out, std::string* error)
    {
        bool good = Value(*out, 0);
        SkipBlanks();
        if (good && mPosition != mText.size())
            good = Fail("text after the value");
        if (!good && error)
            *error = mError + " at byte " + std::to_string(mPosition);
        return good;
    }

private:
    static constexpr int kDepthLimit = 256;

    // Returns false so that a caller can give the reason and leave in one statement. Only the
    // first reason is kept.
    bool Fail(const char* what)
    {
        if (mError.empty())
            mError = what;
        return false;
    }
    void SkipBlanks()
    {
        while (mPosition < mText.size() && std::string(" \t\r\n").find(mText[mPosition]) != std::string::npos)
            ++mPosition;
    }
    bool Literal(const char* word)
    {
        const std::string text = word;
        // Compares just the word's own length; in "nullx" the x is left over for the caller to
        // refuse.
        if (mText.compare(mPosition, text.size(), text) != 0)
            return Fail("an unknown word");
        mPosition += text.size();
        return true;
    }
    bool Hex4(uint32_t& value)
    {
        if (mPosition + 4 > mText.size())
            return Fail("a cut-short \\u escape");
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = mText[mPosition++];
            // Each digit moves the earlier ones up by four bits, so "00e9" ends as 0xE9.
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return Fail("a bad \\u escape");
        }
        return true;
    }
    // Spreads the code over one to four bytes, six bits in each byte after the first: 0x20AC
    // becomes E2 82 AC. The caller has already replaced surrogates, which UTF-8 does not allow.
    static void AppendUtf8(std::string& out, uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // Expects the position to be on the opening quote and leaves it after the closing one. Bytes
    // from 0x80 up are copied unchecked.
    bool String(std::string& out)
    {
        ++mPosition;  // the opening quote
        while (mPosition < mText.size()) {
            const char c = mText[mPosition++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (mPosition >= mText.size())
                break;
            const char escape = mText[mPosition++];
            switch (escape) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00 && mText.compare(mPosition, 2, "\\u") == 0) {
                    mPosition += 2;
                    uint32_t low = 0;
                    if (!Hex4(low))
                        return false;
                    code = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
                                                         : 0xFFFD;
                } else if (code >= 0xD800 && code < 0xE000) {
                    // Half a pair standing alone is no character, so it is replaced instead of
                    // failing the whole document.
                    code = 0xFFFD;
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return Fail("an unknown escape");
            }
        }
        return Fail("a string without its closing quote");
    }
    bool Number(ReportNode& out)
    {
        const size_t start = mPosition;
        if (mText[mPosition] == '-')
            ++mPosition;
        int64_t value = 0;
        size_t digits = 0;
        while (mPosition < mText.size() && mText[mPosition] >= '0' && mText[mPosition] <= '9') {
            // Tested before the multiplication, so that neither it nor adding a digit of up to 9
            // can overflow.
            if (value > (INT64_MAX - 9) / 10)
                return Fail("a number too large");
            value = value * 10 + (mText[mPosition++] - '0');
            ++digits;
        }
        // Digits are counted apart from the value, because "0" is a number and a lone "-" is not.
        if (digits == 0)
            return Fail("a bad number");
        // Only integers are read; a fraction or an exponent is refused instead of being cut off.
        if (mPosition < mText.size() && std::string(".eE").find(mText[mPosition]) != std::string::npos)
            return Fail("a number that is not an integer");
        out = ReportNode::Integer(mText[start] == '-' ? -value : value);
        return true;
    }
    bool Value(ReportNode& out, int depth)
    {
        // The outermost value has depth 0 and each container adds one, so a value at depth 257 is
        // refused.
        if (depth > kDepthLimit)
            return Fail("nesting too deep");
        SkipBlanks();
        if (mPosition >= mText.size())
            return Fail("a missing value");
        const char c = mText[mPosition];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            out = object ? ReportNode::Object() : ReportNode::Array();
            ++mPosition;
            SkipBlanks();
            // Empty containers end here. Inside the loop a comma must be followed by another item,
            // so "[1,]" fails on the bracket.
            if (mPosition < mText.size() && mText[mPosition] == (object ? '}' : ']')) {
                ++mPosition;
                return true;
            }
            for (;;) {
                std::string key;
                if (object) {
                    SkipBlanks();
                    if (mPosition >= mText.size() || mText[mPosition] != '"')
                        return Fail("a member without a quoted name");
                    if (!String(key))
                        return false;
                    SkipBlanks();
                    if (mPosition >= mText.size() || mText[mPosition] != ':')
                        return Fail("a member name without \":\"");
                    ++mPosition;
                }
                ReportNode item;
                if (!Value(item, depth + 1))
                    return false;
                // For an array the key is still empty here.
                out.Add(key, std::move(item));
                SkipBlanks();
                if (mPosition < mText.size() && mText[mPosition] == ',') {
                    ++mPosition;
                    continue;
                }
                if (mPosition < mText.size() && mText[mPosition] == (object ? '}' : ']')) {
                    ++mPosition;
                    return true;
                }
                return Fail(object ? "an object without its closing \"}\""
                                   : "an array without its closing \"]\"");
            }
        }
        if (c == '"') {
            std::string text;
            if (!String(text))
                return false;
            out = ReportNode::String(std::move(text));
            return true;
        }
        if (c == 't' || c == 'f') {
            // The first letter picks the node and Literal then checks the whole word, so "tru"
            // fails although out is already set.
            out = ReportNode::Boolean(c == 't');
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out = ReportNode();
            return Literal("null");
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return Number(out);
        return Fail("an unexpected character");
    }

    // Held by reference: the text must outlive the reader, which Parse ensures by using a
    // temporary reader within one statement.
    const std::string& mText;
    size_t mPosition = 0;
    std::string mError;
};

}  // namespace

bool ReportNode::Parse(const std::string& json, ReportNode* out, std::string* error)
{
    return JsonReader(json).ReadDocument(out, error);
}
