// ToolCommandLine: the tools' command lines through CLI11, read as UTF-8. Every tool answers
// -h/--help (one line per option, with its default) and --version on standard output with exit
// status 0; an unknown option, a bad value or a missing argument is named on standard error with
// exit status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

// The exit status of a bad command line.
constexpr int kUsageStatus = 2;

// Gives app the --version flag ("NAME VERSION") and a help layout that keeps every option on one
// line, with the defaults of its options shown.
void PrepareCommandLine(CLI::App& app);

// Accepts a decimal whole number from low to high and hands it on in its plain form (CLI11 would
// read "010" as octal and "0x10" as hexadecimal); for an option's transform.
CLI::Validator DecimalFrom(long long low, long long high);

// What a command line that does not go on comes to: the status to exit with and the text to print
// first, the help or the version (status 0, for standard output) or the error (kUsageStatus, for
// standard error).
struct CommandLineAnswer {
    int status = 0;
    std::string text;
};

// Parses the program's wide arguments, converted to UTF-8; an app with subcommands needs one of
// them. Prints nothing and throws nothing: no value when the program goes on, otherwise the answer.
std::optional<CommandLineAnswer> ParseCommandLine(CLI::App& app, int argc, const wchar_t* const* argv);

// Prints the answer's text where it belongs and gives its status.
int Answer(const CommandLineAnswer& answer);
