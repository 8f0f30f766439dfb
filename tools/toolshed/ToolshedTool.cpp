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
// Options come in any order; -h/--help and --version answer on standard output with status 0,
// and a bad command line is named on standard error with exit status 2.
#include "PngFile.h"
#include "TarnHost.h"
#include "ToolStreams.h"
#include "ToolshedOptions.h"
#include "WideText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string ReadAll(FILE* in)
{
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, got);
    return bytes;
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
    tarnhost::SetString(renderer, "Title", options.title);
    tarnhost::SetBool(renderer, "MinimizeButton", options.minimize);
    tarnhost::SetBool(renderer, "MaximizeButton", options.maximize);
    tarnhost::SetBool(renderer, "CloseButton", options.close);
    tarnhost::SetBool(renderer, "HasBackgroundColor", options.background.has_value());
    tarnhost::SetInt(renderer, "BackgroundColor", static_cast<int32_t>(options.background.value_or(0)));
    if (!options.backdrop.empty()) {
        TULEobject backdrop = LoadBitmapPicture(options.backdrop);
        if (!backdrop) {
            std::fprintf(stderr, "toolshed: cannot read the bitmap %s\n", Utf8Of(options.backdrop).c_str());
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
        std::fprintf(stderr, "toolshed: cannot write %s\n", Utf8Of(options.out).c_str());
        status = 1;
    } else {
        std::printf("%s: %d x %d\n", Utf8Of(options.out).c_str(), pixels->width, pixels->height);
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

const char kEscape[] = "EncodeBackslashEscapeVCP(s As String) As String";
const char kUnescape[] = "DecodeBackslashEscapeVCP(s As String) As String";

int Run(int argc, wchar_t** argv)
{
    ToolshedOptions options;
    if (const std::optional<CommandLineAnswer> answer = ParseToolshedCommandLine(argc, argv, options))
        return Answer(*answer);
    switch (options.command) {
    case ToolshedCommand::kEscape:
        return RunCodec(kEscape);
    case ToolshedCommand::kUnescape:
        return RunCodec(kUnescape);
    case ToolshedCommand::kRender:
        break;
    }
    return RunRender(options.render);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    UseLfLineEndings();
    _setmode(_fileno(stdin), _O_BINARY);
    tarnhost::Install();
    const int status = Run(argc, argv);
    std::fflush(stdout);
    tarnhost::Reset();
    return status;
}
