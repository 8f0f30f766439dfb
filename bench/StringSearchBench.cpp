// Prints, measured in this run: InStrB of a 32-byte pattern over 16 MiB (the long-pattern search)
// against the same search done directly, with the C library's memchr and memcmp in the manner of
// memmem and with std::string_view::find; and ReplaceAll and ReplaceAllB over a 4 MiB text
// against the same replacement done by hand on std::string (case-insensitive and exact).
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include "AsciiCase.h"
#include "BenchClock.h"
#include "StringOps.h"

namespace {

// Draws from the caller's generator, so each call carries on the same sequence. Reordering the
// calls in main would change the pattern, the haystack and the word list alike.
std::string RandomLetters(size_t size, std::mt19937& random)
{
    std::string text(size, 'a');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

// memmem done with memchr and memcmp: each occurrence of the first byte is tried in turn.
size_t MemchrSearch(const std::string& text, const std::string& pattern)
{
    const char* at = text.data();
    // The last start at which the whole pattern still fits, so text must be at least as long as
    // pattern, and pattern must not be empty. With 10 bytes of text and a 3-byte pattern it is
    // offset 7.
    const char* const last = text.data() + text.size() - pattern.size();
    while (at <= last) {
        // The count takes in last itself but nothing after it, so the memcmp that follows a hit
        // stays within the text.
        at = static_cast<const char*>(std::memchr(at, pattern[0], static_cast<size_t>(last - at) + 1));
        if (!at)
            return std::string::npos;
        if (std::memcmp(at, pattern.data(), pattern.size()) == 0)
            return static_cast<size_t>(at - text.data());
        ++at;
    }
    return std::string::npos;
}

bool SameIgnoringCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

// Every occurrence of find replaced, the result reserved once, as ReplaceAll does.
std::string ReplaceByHand(const std::string& text, const std::string& find, const std::string& replacement,
                          bool ignoreCase)
{
    std::string out;
    // Enough for the whole result as long as the replacement is no longer than find, as with "pin"
    // for "needle"; a longer one could make the string grow during the loop.
    out.reserve(text.size());
    size_t from = 0;
    // Adding find.size() on the left avoids an unsigned wrap when the text is shorter than find.
    // An empty find must not be passed: it would match everywhere without moving at.
    for (size_t at = 0; at + find.size() <= text.size();) {
        const bool match = ignoreCase ? SameIgnoringCase(text.data() + at, find.data(), find.size())
                                      : std::memcmp(text.data() + at, find.data(), find.size()) == 0;
        if (!match) {
            ++at;
            continue;
        }
        // from is the end of the previous match, so the unmatched run is copied in one piece. In
        // "a needle b" the match at 2 appends "a " and "pin", and both positions move to 8.
        out.append(text, from, at - from);
        out += replacement;
        at += find.size();
        from = at;
    }
    // The tail after the last match, here " b". When the text ends with a match, from equals its
    // size and nothing is added.
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace

int main()
{
    // A fixed seed gives the same texts in every run, which keeps timings comparable.
    std::mt19937 random(2026);
    StringOps& ops = TheStringOps();
    // Volatile, so the compiler can't drop the searches whose results would otherwise go unused.
    volatile size_t sink = 0;

    const std::string pattern = RandomLetters(32, random);
    std::string haystack = RandomLetters(16 << 20, random);
    // Placed at the very end, the pattern makes each search cross the whole haystack.
    haystack.replace(haystack.size() - pattern.size(), pattern.size(), pattern);
    const EncodedString text =
        EncodedString::Create(haystack.data(), kEncodingASCII, static_cast<int32_t>(haystack.size()));
    const EncodedString find =
        EncodedString::Create(pattern.data(), kEncodingASCII, static_cast<int32_t>(pattern.size()));
    // InStrB counts positions from 1 and MemchrSearch from 0: with 16777216 bytes and a 32-byte
    // pattern they must give 16777185 and 16777184.
    if (ops.InStrB(text, find, 1) != static_cast<int32_t>(haystack.size() - pattern.size() + 1) ||
        MemchrSearch(haystack, pattern) != haystack.size() - pattern.size()) {
        std::printf("the searches disagree\n");
        return 1;
    }
    const double inStrB = BestSeconds(5, 4, [&](int) { sink = sink + ops.InStrB(text, find, 1); });
    const double memchrSearch =
        BestSeconds(5, 4, [&](int) { sink = sink + MemchrSearch(haystack, pattern); });
    const double viewFind =
        BestSeconds(5, 4, [&](int) { sink = sink + std::string_view(haystack).find(pattern); });
    std::printf("InStrB, 32-byte pattern over 16 MiB: %.2f ms; memchr and memcmp: %.2f ms (ratio %.2f); "
                "string_view::find: %.2f ms (ratio %.2f)\n",
                inStrB * 1e3, memchrSearch * 1e3, inStrB / memchrSearch, viewFind * 1e3, inStrB / viewFind);

    std::string words;
    const char* const kWords[] = {"plug-in ", "Needle ", "loader ", "NEEDLE ", "needle ", "resolver "};
    // The last word may run past 4 MiB by up to 8 bytes. Three of the six words match "needle"
    // when case is ignored, but only one matches exactly.
    while (words.size() < (4u << 20))
        words += kWords[random() % 6];
    const std::string findText = "needle", replacementText = "pin";
    const EncodedString source =
        EncodedString::Create(words.data(), kEncodingASCII, static_cast<int32_t>(words.size()));
    const EncodedString findString = EncodedString::CreateFromCString(findText.c_str());
    const EncodedString replacement = EncodedString::CreateFromCString(replacementText.c_str());
    const std::string byHand = ReplaceByHand(words, findText, replacementText, true);
    const EncodedString replaced = ops.ReplaceAll(source, findString, replacement);
    if (std::string(replaced.Data(), replaced.Length()) != byHand) {
        std::printf("ReplaceAll and the hand-made replacement disagree\n");
        return 1;
    }
    const auto [replaceAll, handNoCase] = BestSecondsInTurn(
        9, 2, [&](int) { sink = sink + ops.ReplaceAll(source, findString, replacement).Length(); },
        [&](int) { sink = sink + ReplaceByHand(words, findText, replacementText, true).size(); });
    const auto [replaceAllB, handExact] = BestSecondsInTurn(
        9, 2, [&](int) { sink = sink + ops.ReplaceAllB(source, findString, replacement).Length(); },
        [&](int) { sink = sink + ReplaceByHand(words, findText, replacementText, false).size(); });
    std::printf(
        "ReplaceAll over 4 MiB: %.2f ms; by hand on std::string ignoring case: %.2f ms (ratio %.2f)\n",
        replaceAll * 1e3, handNoCase * 1e3, replaceAll / handNoCase);
    std::printf("ReplaceAllB over 4 MiB: %.2f ms; by hand on std::string, exact: %.2f ms (ratio %.2f)\n",
                replaceAllB * 1e3, handExact * 1e3, replaceAllB / handExact);
    return 0;
}
