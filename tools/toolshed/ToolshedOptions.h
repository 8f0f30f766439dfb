// ToolshedOptions: the toolshed tool's command line, one command and, for render, what the frame
// drawn looks like and where it goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ToolCommandLine.h"

enum class ToolshedCommand { kEscape, kUnescape, kRender };

struct RenderOptions {
    int32_t width = 320;  // the content's size, 1 to 8192 pixels each way
    int32_t height = 200;
    std::string title;
    int32_t frame = 0;  // 0 to 255
    bool minimize = false;
    bool maximize = false;
    bool close = false;
    std::optional<uint32_t> background;  // 0xRRGGBB; none: the system face colour
    std::wstring backdrop;               // a bitmap file drawn over the content; empty: none
    std::wstring out;                    // the PNG file written
};

struct ToolshedOptions {
    ToolshedCommand command = ToolshedCommand::kRender;
    RenderOptions render;  // as given for render, as it starts for the other commands
};

// Reads the tool's arguments into options. No value when the tool goes on with them; otherwise
// the help, the version or the error, with the status to exit with.
std::optional<CommandLineAnswer> ParseToolshedCommandLine(int argc, const wchar_t* const* argv,
                                                          ToolshedOptions& options);
