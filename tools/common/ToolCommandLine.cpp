/*
 * Turns a tool's wide arguments into a parsed CLI11 app, or into one answer to print and exit
 * with. PrepareCommandLine sets the flags, help layout and option defaults; ParseCommandLine then
 * runs the app and maps CLI11's exceptions, or a missing command, to a CommandLineAnswer. Answer
 * writes that text and hands back the status, so parsing itself prints nothing.
 */
#include "ToolCommandLine.h"

#include "ToolVersion.h"
#include "WideText.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Wide enough for the longest option name with its value type, so no description is pushed to a
// line of its own.
constexpr size_t kHelpColumn = 36;

// Help with one line per option: its name and value type, then what it does and its default.
class OneLineFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* option) const override
    {
        std::string text;
        // A flag takes no value, so its type size is 0 and no value type is shown for it.
        if (option->nonpositional() && option->get_type_size() != 0 && !option->get_type_name().empty())
            text += " " + option->get_type_name();
        if (option->get_required())
            text += " REQUIRED";
        return text;
    }
    std::string make_option_desc(const CLI::Option* option) const override
    {
        std::string text = option->get_description();
        if (option->get_type_size() != 0 && !option->get_default_str().empty())
            text += " (default " + option->get_default_str() + ")";
        return text;
    }
};

void Write(const std::string& text, FILE* stream)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

CommandLineAnswer UsageError(const CLI::App& app, const std::string& what)
{
    return {kUsageStatus,
            app.get_name() + ": " + what + "\nRun " + app.get_name() + " --help for the usage.\n"};
}

}  // namespace

// The app's name must be set before this call, because the version text is built from it here.
// Options must be added after it, because CLI11 copies the option defaults into an option when it
// is added.
void PrepareCommandLine(CLI::App& app)
{
    app.set_version_flag("--version", app.get_name() + " " + kToolVersion, "print the version and exit");
    app.set_help_flag("-h,--help", "print this help and exit");
    auto formatter = std::make_shared<OneLineFormatter>();
    formatter->column_width(kHelpColumn);
    app.formatter(formatter);
    app.option_defaults()->always_capture_default();
}

CLI::Validator DecimalFrom(long long low, long long high)
{
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            // At most 18 digits, leading zeros included, keeps strtoll clear of overflow, as a
            // long long holds any 18-digit number. A sign is no digit, so negative numbers are
            // refused whatever low is.
            const bool digits = !text.empty() && text.size() <= 18 &&
                                text.find_first_not_of("0123456789") == std::string::npos;
            const long long value = digits ? std::strtoll(text.c_str(), nullptr, 10) : -1;
            if (!digits || value < low || value > high)
                return "Value " + text + " is no whole number from " + range;
            // Rewrites the text CLI11 goes on to convert: "010" becomes "10", so it is read as ten
            // and not as octal eight.
            text = std::to_string(value);
            return std::string();
        },
        "");
}

// The const overload of get_subcommands lists the subcommands the app defines, the other one those
// found on the command line; a command is missing when the first list has entries and the second
// has none.
std::optional<CommandLineAnswer> ParseCommandLine(CLI::App& app, int argc, const wchar_t* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(Utf8Of(argv[i]));
    // Pointers are taken once arguments is complete, since a growing vector moves its strings and
    // would leave earlier pointers dangling.
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    // The help and version exceptions derive from ParseError, so they must be caught before it or
    // they would end as usage errors.
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp&) {
        return CommandLineAnswer{0, app.help()};
    } catch (const CLI::CallForVersion& version) {
        return CommandLineAnswer{0, std::string(version.what()) + "\n"};
    } catch (const CLI::ParseError& error) {
        return UsageError(app, error.what());
    }
    // An unknown command is named as an unexpected argument, so CLI11 is not asked to require one.
    if (!std::as_const(app).get_subcommands(nullptr).empty() && app.get_subcommands().empty())
        return UsageError(app, "a command is required");
    return std::nullopt;
}

int Answer(const CommandLineAnswer& answer)
{
    Write(answer.text, answer.status == 0 ? stdout : stderr);
    return answer.status;
}
