// ToolCommandLine: the tools' command lines through CLI11, read as UTF-8. Every tool answers
// -h/--help (one line per option, with its default) and --version on standard output with exit
// status 0; an unknown option, a bad value or a missing argument is named on standard error with
// exit status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

// The exit status of a bad command line.
constexpr int kUsageStatus = 2;

// Gives app the --version flag ("NAME VERSION") and a help layout that keeps every option on one
// line, with the defaults of its options shown.
void PrepareCommandLine(CLI::App& app);

// Accepts a decimal whole number from low to high and hands it on in its plain form (CLI11 would
// read "010" as octal and "0x10" as hexadecimal); for an option's transform.
CLI::Validator DecimalFrom(long long low, long long high);

// Parses the program's wide arguments, converted to UTF-8; an app with subcommands needs one of
// them. No value when the program goes on; otherwise the status to exit with, after the help, the
// version or the error was printed.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, wchar_t** argv);
