// wchar_t has 16 bits in the native build (-fshort-wchar), as on Windows, while the C library's
// wide-string functions count in 32-bit units. std::wstring and std::wstring_view (through
// std::char_traits<wchar_t>) call these, so the program gets its own, counting 16-bit units; they
// take the place of the C library's (and of the sanitizer's wrappers of them) everywhere.
#include <cstddef>
#include <cstring>

extern "C" {

size_t wcslen(const wchar_t* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

wchar_t* wmemcpy(wchar_t* to, const wchar_t* from, size_t count)
{
    return static_cast<wchar_t*>(std::memcpy(to, from, count * sizeof(wchar_t)));
}

wchar_t* wmemmove(wchar_t* to, const wchar_t* from, size_t count)
{
    return static_cast<wchar_t*>(std::memmove(to, from, count * sizeof(wchar_t)));
}

wchar_t* wmemset(wchar_t* to, wchar_t unit, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        to[i] = unit;
    return to;
}

int wmemcmp(const wchar_t* a, const wchar_t* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

wchar_t* wmemchr(const wchar_t* text, wchar_t unit, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text[i] == unit)
            return const_cast<wchar_t*>(text + i);
    return nullptr;
}
}
