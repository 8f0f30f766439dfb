// Prints, measured in this run: ToUTF16 of a 4 MiB UTF-8 text against one direct
// MultiByteToWideChar call on the same bytes, and a conversion-cache hit against a miss.
// ToUTF16 asks for the size before converting, so it makes two passes over the text; the limit is
// 2.5 times the direct call. Like ToUTF16, the direct call writes a newly allocated buffer: a
// buffer of this size comes fresh from the system each time, and filling fresh pages costs about
// as much as the conversion itself. The same call into a reused, already-touched buffer is
// printed as well, as the floor, and so are the size query alone and the direct route doing
// exactly ToUTF16's work (size query, new buffer of that size, conversion), which together show
// where the distance to the floor goes.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "BenchClock.h"
#include "TextEncodingUtil.h"

namespace {
std::string MixedUTF8(size_t size)
{
    const std::string piece =
        "Plug-in \xC3\xA9l\xC3\xA8ve \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 path\\to\\file.txt\n";
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() + piece.size() <= size)
        text += piece;
    text.append(size - text.size(), 'x');
    return text;
}
}  // namespace

int main()
{
    const std::string bytes = MixedUTF8(4 << 20);
    const EncodedString text =
        EncodedString::Create(bytes.data(), kEncodingUTF8, static_cast<int32_t>(bytes.size()));
    const int length = static_cast<int>(bytes.size());
    std::vector<wchar_t> reused(bytes.size() + 1);
    volatile int sink = 0;

    // UTF-8 never needs more UTF-16 units than it has bytes, so the direct call needs no query.
    const double direct = BestSeconds(5, 4, [&](int) {
        auto* fresh = static_cast<wchar_t*>(std::malloc(bytes.size() * sizeof(wchar_t)));
        sink = sink + MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, fresh, length);
        std::free(fresh);
    });
    const double warm = BestSeconds(5, 4, [&](int) {
        sink = sink + MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, reused.data(), length);
    });
    const double query = BestSeconds(
        5, 4, [&](int) { sink = sink + MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0); });
    const double sameWork = BestSeconds(5, 4, [&](int) {
        const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
        auto* fresh = static_cast<wchar_t*>(std::malloc(static_cast<size_t>(units) * sizeof(wchar_t)));
        sink = sink + MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, fresh, units);
        std::free(fresh);
    });
    const double library = BestSeconds(5, 4, [&](int) { sink = sink + ToUTF16(text).Length(); });
    const double ratio = library / direct;
    std::printf("ToUTF16 of 4 MiB UTF-8: %.2f ms; direct MultiByteToWideChar into a new buffer: "
                "%.2f ms, ratio %.2f (limit 2.5: %s); into a reused buffer: %.2f ms, ratio %.2f\n",
                library * 1e3, direct * 1e3, ratio, ratio <= 2.5 ? "within" : "OVER", warm * 1e3,
                library / warm);
    std::printf("  of which the size query alone: %.2f ms, and fresh memory: %.2f ms; the same "
                "work done directly (query, new buffer, conversion): %.2f ms, ratio %.2f\n",
                query * 1e3, (direct - warm) * 1e3, sameWork * 1e3, library / sameWork);

    const std::string path = "C:\\Users\\Someone\\Projects\\Plug-ins\\Caf\xE9 Tools\\Build Resources";
    const EncodedString paths[2] = {
        EncodedString::Create(path.data(), kEncodingWindowsLatin1, static_cast<int32_t>(path.size())),
        EncodedString::Create(path.data(), kEncodingWindowsLatin1, static_cast<int32_t>(path.size())),
    };
    const double miss = BestSeconds(
        5, 20000, [&](int i) { sink = sink + ConvertEncoding(paths[i & 1], kEncodingUTF16).Length(); });
    const double hit =
        BestSeconds(5, 20000, [&](int) { sink = sink + ConvertEncoding(paths[0], kEncodingUTF16).Length(); });
    std::printf("Conversion cache on a %u-byte path: hit %.3f us, miss %.3f us, hit/miss %.3f\n",
                static_cast<unsigned>(path.size()), hit * 1e6, miss * 1e6, hit / miss);
    return ratio <= 2.5 ? 0 : 1;
}
