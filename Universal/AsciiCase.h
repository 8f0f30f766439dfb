// ASCII letter case: the letter and digit tests, the case mappings and the case-blind equality and
// suffix tests of the product, written once. Only the 52 ASCII letters have case here; every other
// byte or unit (a code page's upper half, a UTF-8 lead or continuation byte, a UTF-16 unit above
// 0x7F) stands for itself, which is what comparing names "without regard to ASCII case" means in
// every encoding. Header only and free of dependencies; the templates take any character type
// (char, unsigned char, wchar_t, 32-bit units) and return the type they were given.
#pragma once

#include <cstddef>
#include <string_view>

template <typename C>
constexpr bool IsAsciiUpper(C c)
{
    return c >= 'A' && c <= 'Z';
}

template <typename C>
constexpr bool IsAsciiLower(C c)
{
    return c >= 'a' && c <= 'z';
}

template <typename C>
constexpr bool IsAsciiLetter(C c)
{
    return IsAsciiUpper(c) || IsAsciiLower(c);
}

template <typename C>
constexpr bool IsAsciiDigit(C c)
{
    return c >= '0' && c <= '9';
}

template <typename C>
constexpr C AsciiLower(C c)
{
    return IsAsciiUpper(c) ? static_cast<C>(c - 'A' + 'a') : c;
}

template <typename C>
constexpr C AsciiUpper(C c)
{
    return IsAsciiLower(c) ? static_cast<C>(c - 'a' + 'A') : c;
}

// Whether a and b are the same text once ASCII letters are folded; a null pointer reads as "".
inline bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(static_cast<unsigned char>(*a)) != AsciiLower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Whether text ends with suffix once ASCII letters are folded, unit for unit.
template <typename C>
constexpr bool EndsWithIgnoringAsciiCase(std::basic_string_view<C> text, std::basic_string_view<C> suffix)
{
    if (text.size() < suffix.size())
        return false;
    const std::size_t start = text.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (AsciiLower(text[start + i]) != AsciiLower(suffix[i]))
            return false;
    return true;
}

constexpr bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix)
{
    return EndsWithIgnoringAsciiCase<char>(text, suffix);
}

constexpr bool EndsWithIgnoringAsciiCase(std::wstring_view text, std::wstring_view suffix)
{
    return EndsWithIgnoringAsciiCase<wchar_t>(text, suffix);
}
