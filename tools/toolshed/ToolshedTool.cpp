// toolshed: runs Toolshed.dll's utilities from the command line through the stand-in host.
//
//   toolshed escape     standard input, as bytes, to its backslash-escaped form
//   toolshed unescape   an escaped text back to its bytes
//   toolshed render --out FILE.png [options]
//                       a window frame drawn by WindowRenderer, written as a PNG file
//
// escape and unescape read all of standard input and write the result to standard output, byte
// for byte; a decoding error prints the exception's message on standard error and exits with
// status 1. render takes the content size (--width, --height, 320 × 200 by default), --title
// TEXT, --frame KIND (0 a document window, 3 or 7 a tool window), --minimize, --maximize,
// --close (the buttons, all off by default), --background RRGGBB (the content colour; the system
// face colour by default) and --backdrop FILE.bmp (drawn over the content); it prints the file
// written and its size, and exits with status 1 when the frame cannot be rendered or written.
// A bad command line exits with status 2.
#include "PngFile.h"
#include "TarnHost.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;

int Usage()
{
    std::fputs("usage: toolshed escape|unescape < input > output\n"
               "       toolshed render --out FILE.png [--width N] [--height N] [--title TEXT]\n"
               "                       [--frame KIND] [--minimize] [--maximize] [--close]\n"
               "                       [--background RRGGBB] [--backdrop FILE.bmp]\n",
               stderr);
    return kUsageError;
}

std::string ReadAll(FILE* in)
{
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, got);
    return bytes;
}

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

bool LoadToolshed()
{
    std::string error;
    if (tarnhost::LoadPlugin(tarnhost::BesideProgram(L"Toolshed.dll"), &error))
        return true;
    std::fprintf(stderr, "toolshed: %s\n", error.c_str());
    return false;
}

// The message of the first exception the plug-in raised; false when it raised none.
bool RaisedMessage(std::string* message)
{
    std::vector<TULEobject> raised = tarnhost::RaisedExceptions();
    if (raised.empty())
        return false;
    if (!tarnhost::GetString(raised.front(), "Message", message))
        message->clear();
    return true;
}

int RunCodec(const char* declaration)
{
    if (!LoadToolshed())
        return 1;
    tarnhost::AnyFunction method = tarnhost::FindModuleMethod("Toolshed", declaration);
    if (!method) {
        std::fprintf(stderr, "toolshed: Toolshed.dll has no \"%s\"\n", declaration);
        return 1;
    }
    TULEstring input = tarnhost::NewString(ReadAll(stdin));
    TULEstring output = tarnhost::Call<TULEstring>(method, input);
    std::string message;
    int status = 0;
    if (RaisedMessage(&message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        status = 1;
    } else {
        std::string bytes = tarnhost::Bytes(output);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
    tarnhost::ReleaseString(output);
    tarnhost::ReleaseString(input);
    tarnhost::ReleaseRaisedExceptions();
    return status;
}

struct RenderOptions {
    int32_t width = 320;
    int32_t height = 200;
    std::wstring title;
    int32_t frame = 0;
    bool minimize = false;
    bool maximize = false;
    bool close = false;
    std::optional<uint32_t> background;
    std::wstring backdrop;
    std::wstring out;
};

bool ParseInt(const wchar_t* text, int base, int64_t low, int64_t high, int64_t* value)
{
    wchar_t* end = nullptr;
    errno = 0;
    const long long parsed = std::wcstoll(text, &end, base);
    if (!*text || *end || errno || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

// False, with a message, for an unknown option, a missing value or a value out of range.
bool ParseRenderOptions(int argc, wchar_t** argv, RenderOptions* options)
{
    for (int i = 2; i < argc; ++i) {
        const std::wstring option = argv[i];
        bool* flag = option == L"--minimize"   ? &options->minimize
                     : option == L"--maximize" ? &options->maximize
                     : option == L"--close"    ? &options->close
                                               : nullptr;
        if (flag) {
            *flag = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "toolshed: %s needs a value\n", Utf8(option).c_str());
            return false;
        }
        const wchar_t* value = argv[++i];
        int64_t number = 0;
        bool good = true;
        if (option == L"--width" || option == L"--height") {
            good = ParseInt(value, 10, 1, 8192, &number);
            (option == L"--width" ? options->width : options->height) = static_cast<int32_t>(number);
        } else if (option == L"--frame") {
            good = ParseInt(value, 10, 0, 255, &number);
            options->frame = static_cast<int32_t>(number);
        } else if (option == L"--background") {
            good = std::wcslen(value) == 6 && ParseInt(value, 16, 0, 0xFFFFFF, &number);
            options->background = static_cast<uint32_t>(number);
        } else if (option == L"--title") {
            options->title = value;
        } else if (option == L"--backdrop") {
            options->backdrop = value;
        } else if (option == L"--out") {
            options->out = value;
        } else {
            std::fprintf(stderr, "toolshed: unknown option %s\n", Utf8(option).c_str());
            return false;
        }
        if (!good) {
            std::fprintf(stderr, "toolshed: bad value for %s: %s\n", Utf8(option).c_str(),
                         Utf8(value).c_str());
            return false;
        }
    }
    if (options->out.empty()) {
        std::fputs("toolshed: render needs --out FILE.png\n", stderr);
        return false;
    }
    return true;
}

// A host picture of a bitmap file, owned by the caller; null when the file cannot be read.
TULEobject LoadBitmapPicture(const std::wstring& path)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap)
        return nullptr;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof info, &info);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    const int32_t rowBytes = (info.bmWidth * 3 + 3) & ~3;
    std::vector<uint8_t> bgr(static_cast<size_t>(rowBytes) * static_cast<size_t>(info.bmHeight));
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, info.bmHeight, bgr.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    if (rows != info.bmHeight)
        return nullptr;
    for (size_t row = 0; row < static_cast<size_t>(info.bmHeight); ++row)
        for (size_t x = 0; x < static_cast<size_t>(info.bmWidth); ++x)
            std::swap(bgr[row * rowBytes + x * 3], bgr[row * rowBytes + x * 3 + 2]);
    using BuildPicture = TULEobject (*)(int32_t, int32_t, int32_t, const void*, int32_t);
    auto build = reinterpret_cast<BuildPicture>(tarnhost::HostResolver()("TULEBuildPictureFromBuffer"));
    return build(info.bmWidth, info.bmHeight, 1, bgr.data(), rowBytes);
}

int RenderWithRenderer(TULEobject renderer, const RenderOptions& options)
{
    tarnhost::SetInt(renderer, "Frame", options.frame);
    tarnhost::SetString(renderer, "Title", Utf8(options.title));
    tarnhost::SetBool(renderer, "MinimizeButton", options.minimize);
    tarnhost::SetBool(renderer, "MaximizeButton", options.maximize);
    tarnhost::SetBool(renderer, "CloseButton", options.close);
    tarnhost::SetBool(renderer, "HasBackgroundColor", options.background.has_value());
    tarnhost::SetInt(renderer, "BackgroundColor", static_cast<int32_t>(options.background.value_or(0)));
    if (!options.backdrop.empty()) {
        TULEobject backdrop = LoadBitmapPicture(options.backdrop);
        if (!backdrop) {
            std::fprintf(stderr, "toolshed: cannot read the bitmap %s\n", Utf8(options.backdrop).c_str());
            return 1;
        }
        tarnhost::SetObject(renderer, "Backdrop", backdrop);
        tarnhost::Release(backdrop);
    }
    tarnhost::AnyFunction render =
        tarnhost::FindMethod(renderer, "Render( width as integer, height as integer ) as Picture");
    TULEobject picture =
        render ? tarnhost::Call<TULEobject>(render, renderer, options.width, options.height) : nullptr;
    const tarnhost::PicturePixels* pixels = tarnhost::PictureContents(picture);
    int status = 0;
    if (!pixels) {
        std::fputs("toolshed: WindowRenderer gave no picture\n", stderr);
        status = 1;
    } else if (!WritePng(options.out, pixels->width, pixels->height, pixels->rgb)) {
        std::fprintf(stderr, "toolshed: cannot write %s\n", Utf8(options.out).c_str());
        status = 1;
    } else {
        std::printf("%s: %d x %d\n", Utf8(options.out).c_str(), pixels->width, pixels->height);
    }
    tarnhost::Release(picture);
    return status;
}

int RunRender(const RenderOptions& options)
{
    if (!LoadToolshed())
        return 1;
    TULEobject renderer = tarnhost::NewObject("WindowRenderer");
    if (!renderer) {
        std::fputs("toolshed: Toolshed.dll registered no WindowRenderer\n", stderr);
        return 1;
    }
    const int status = RenderWithRenderer(renderer, options);
    tarnhost::Release(renderer);
    return status;
}

struct Codec {
    const wchar_t* name;
    const char* declaration;
};

const Codec kCodecs[] = {
    {L"escape", "EncodeBackslashEscapeVCP(s As String) As String"},
    {L"unescape", "DecodeBackslashEscapeVCP(s As String) As String"},
};

int Run(int argc, wchar_t** argv)
{
    if (argc >= 2 && std::wcscmp(argv[1], L"render") == 0) {
        RenderOptions options;
        return ParseRenderOptions(argc, argv, &options) ? RunRender(options) : Usage();
    }
    for (const Codec& codec : kCodecs)
        if (argc == 2 && std::wcscmp(argv[1], codec.name) == 0)
            return RunCodec(codec.declaration);
    return Usage();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    tarnhost::Install();
    const int status = Run(argc, argv);
    std::fflush(stdout);
    tarnhost::Reset();
    return status;
}
