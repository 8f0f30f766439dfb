/*
 * Cuts a declaration into name, parameter list, return type and parameter types by scanning its
 * bytes, without a full parse. The range functions return a pointer and a length into the given
 * text, so a range is good only while that text lives. The exported functions turn ranges into
 * host strings or EncodedString values.
 */
#include "DeclarationTexts.h"

#include <cstring>

#include "AsciiCase.h"
#include "EncodedHostString.h"

namespace {
struct TextRange {
    const char* start;
    uint32_t length;
};

// Bytes from 0x80 let multi-byte UTF-8 letters through. The argument must be cast to unsigned
// char, since a plain char may be negative there and fail the comparison.
bool IsNameByte(unsigned char c, bool first)
{
    return IsAsciiLetter(c) || c == '_' || c == '~' || c >= 0x80 || (!first && IsAsciiDigit(c));
}

// The parameter list's text; length 0 when there is none.
TextRange ParameterList(const char* d)
{
    const char* open = std::strchr(d, '(');
    if (!open)
        return {d, 0};
    const char* p = open + 1;
    // Depth starts at 1 for the opening parenthesis already passed, so inner pairs do not end the
    // list: "F(a() as Integer) as String" gives "a() as Integer".
    for (int depth = 1; *p; ++p) {
        if (*p == '(')
            ++depth;
        else if (*p == ')' && --depth == 0)
            break;
    }
    return {open + 1, static_cast<uint32_t>(p - (open + 1))};
}

TextRange NameRange(const char* declaration)
{
    const char* d = declaration ? declaration : "";
    uint32_t length = 0;
    while (d[length] && IsNameByte(static_cast<unsigned char>(d[length]), length == 0))
        ++length;
    return {d, length};
}

// Length 0 when there is no return type.
TextRange ReturnTypeRange(const char* declaration)
{
    const char* d = declaration ? declaration : "";
    const auto length = static_cast<int32_t>(std::strlen(d));
    int depth = 0;
    // Runs backwards, so depth is negative inside parentheses and a parameter's " as " is ignored.
    // In "F() as X" the match is at i = 6, giving start 7 and length 1. The bound keeps d[i - 3]
    // inside the text.
    for (int32_t i = length - 1; i > 3; --i) {
        if (d[i] == ')')
            --depth;
        else if (d[i] == '(')
            ++depth;
        if (depth == 0 && d[i - 3] == ' ' && AsciiLower(d[i - 2]) == 'a' && AsciiLower(d[i - 1]) == 's' &&
            d[i] == ' ')
            return {d + i + 1, static_cast<uint32_t>(length - i - 1)};
    }
    return {d, 0};
}

EncodedString UTF8Text(TextRange range)
{
    return EncodedString::Create(range.start, kEncodingUTF8, static_cast<int32_t>(range.length));
}

TULEstring UTF8HostString(TextRange range)
{
    return range.length ? HostStringFromBytes(range.start, range.length, kEncodingUTF8) : nullptr;
}

void AppendType(const TextRange& list, uint32_t start, uint32_t end, bool hadParentheses, int innerCommas,
                SimpleVector<EncodedString>* types)
{
    EncodedString item =
        EncodedString::Create(list.start + start, kEncodingUTF8, static_cast<int32_t>(end - start));
    // The comma count is written as a single digit, hence the limit of 9; beyond it the type goes
    // in without a suffix. "a(,) as Double" gives "Double(1)".
    if (hadParentheses && innerCommas <= 9) {
        const char dimensions[] = {'(', static_cast<char>('0' + innerCommas), ')', 0};
        item.Append(dimensions);
    }
    types->Append(item.TrimBlanks());
}
}  // namespace

TULEstring DeclarationName(const char* declaration)
{
    const TextRange name = NameRange(declaration);
    return HostStringFromBytes(name.start, name.length, kEncodingUTF8);
}

EncodedString DeclarationNameText(const char* declaration) { return UTF8Text(NameRange(declaration)); }

TULEstring DeclarationParameters(const char* declaration)
{
    return UTF8HostString(ParameterList(declaration ? declaration : ""));
}

TULEstring DeclarationReturnType(const char* declaration)
{
    return UTF8HostString(ReturnTypeRange(declaration));
}

EncodedString DeclarationReturnTypeText(const char* declaration)
{
    return UTF8Text(ReturnTypeRange(declaration));
}

// wordStart follows the start of the latest word, so when a comma or the end closes an item it
// marks the type: in "x as Integer" it moves from 0 to 2 to 5.
void ParameterTypes(const char* declaration, SimpleVector<EncodedString>* types)
{
    types->SetAllocSize(0);
    const TextRange list = ParameterList(declaration ? declaration : "");
    bool atBlank = true, insideParentheses = false, hadParentheses = false;
    uint32_t wordStart = 0;
    int innerCommas = 0;
    for (uint32_t i = 0; i < list.length; ++i) {
        const char c = list.start[i];
        if (c == ' ' || c == '\t') {
            atBlank = true;
        } else if (c == '(') {
            insideParentheses = hadParentheses = true;
        } else if (c == ')') {
            insideParentheses = false;
        } else if (c == ',') {
            if (insideParentheses) {
                ++innerCommas;
                continue;
            }
            AppendType(list, wordStart, i, hadParentheses, innerCommas, types);
            // Needed when no blank follows the comma, as in "x as Integer,y as String": atBlank is
            // still false there, so "y" would not set the start itself.
            wordStart = i + 1;
            innerCommas = 0;
            hadParentheses = false;
        } else if (atBlank) {
            atBlank = false;
            wordStart = i;
        }
    }
    // Nothing is added for an empty list or after a trailing comma, where wordStart equals the
    // length.
    if (wordStart < list.length)
        AppendType(list, wordStart, list.length, hadParentheses, innerCommas, types);
}
