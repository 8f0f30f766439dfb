/*
 * Turns the toolshed tool's arguments into a ToolshedOptions with CLI11. Numbers, flags and the
 * title go straight into the render options during the parse, while the colour and the two file
 * names wait in local strings and are converted once it has succeeded. The escape and unescape
 * commands take no arguments of their own and return before that conversion.
 */
#include "ToolshedOptions.h"

#include "WideText.h"

#include <cstdlib>

namespace {

// Six hexadecimal digits.
const CLI::Validator kColour(
    [](std::string& text) -> std::string {
        // CLI11 takes an empty result as a pass and any other text as the error to show. "1A2b3C"
        // passes, while "#12345" has the right length but fails on its "#".
        return text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos
                   ? std::string()
                   : "Value " + text + " is no colour of six hexadecimal digits RRGGBB";
    },
    "");

}  // namespace

std::optional<CommandLineAnswer> ParseToolshedCommandLine(int argc, const wchar_t* const* argv,
                                                          ToolshedOptions& options)
{
    CLI::App app("Runs Toolshed.dll's utilities through the stand-in host.", "toolshed");
    PrepareCommandLine(app);
    app.require_subcommand(0, 1);
    CLI::App* escape =
        app.add_subcommand("escape", "write standard input, as bytes, in its backslash-escaped form");
    CLI::App* unescape =
        app.add_subcommand("unescape", "write an escaped text from standard input as its bytes");
    CLI::App* render =
        app.add_subcommand("render", "draw a window frame with WindowRenderer and write it as a PNG file");
    RenderOptions& frame = options.render;
    // These are parsed as narrow text because their final fields have other types: wide strings
    // for the files, an optional number for the colour. They are bound by reference, so they must
    // live until the parse is over.
    std::string out, backdrop, background;
    render->add_option("--out", out, "the PNG file written")->required()->type_name("FILE.png");
    render->add_option("--width", frame.width, "the content's width in pixels, 1 to 8192")
        ->type_name("N")
        ->transform(DecimalFrom(1, 8192));
    render->add_option("--height", frame.height, "the content's height in pixels, 1 to 8192")
        ->type_name("N")
        ->transform(DecimalFrom(1, 8192));
    render->add_option("--title", frame.title, "the caption's text (none by default)")->type_name("TEXT");
    render->add_option("--frame", frame.frame, "the frame: 0 a document window, 3 or 7 a tool window")
        ->type_name("KIND")
        ->transform(DecimalFrom(0, 255));
    render->add_flag("--minimize", frame.minimize, "draw the minimize button (off by default)");
    render->add_flag("--maximize", frame.maximize, "draw the maximize button (off by default)");
    render->add_flag("--close", frame.close, "draw the close button (off by default)");
    render->add_option("--background", background, "the content's colour (the system face colour by default)")
        ->type_name("RRGGBB")
        ->check(kColour);
    render->add_option("--backdrop", backdrop, "a bitmap drawn over the content (none by default)")
        ->type_name("FILE.bmp");
    if (std::optional<CommandLineAnswer> answer = ParseCommandLine(app, argc, argv))
        return answer;

    if (escape->parsed()) {
        options.command = ToolshedCommand::kEscape;
        return std::nullopt;
    }
    if (unescape->parsed()) {
        options.command = ToolshedCommand::kUnescape;
        return std::nullopt;
    }
    // Render is reached by elimination, so another subcommand would need its own branch above this
    // line.
    options.command = ToolshedCommand::kRender;
    // Empty text means the option was not given, and the field then keeps no value, which stands
    // for the system face colour. kColour has already ensured six hexadecimal digits, so strtoul
    // cannot fail or overflow here: "FF8000" gives 0xFF8000.
    if (!background.empty())
        frame.background = static_cast<uint32_t>(std::strtoul(background.c_str(), nullptr, 16));
    frame.out = WideOf(out);
    frame.backdrop = WideOf(backdrop);
    return std::nullopt;
}
