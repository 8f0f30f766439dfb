/*
 * Puts ANSI colours around outcome words and verdict lines, and decides whether standard output
 * should get them.
 */
#include "TextStyle.h"

#include <windows.h>

namespace {

constexpr char kRed[] = "\x1b[31m";
constexpr char kGreen[] = "\x1b[32m";
constexpr char kYellow[] = "\x1b[33m";
constexpr char kPlain[] = "\x1b[0m";

}  // namespace

std::string TextStyle::OutcomeWord(Outcome outcome, int width) const
{
    const std::string word = outcome == Outcome::Fail ? "FAIL" : OutcomeName(outcome);
    // Width 6 pads "FAIL" with two spaces. The test keeps the unsigned subtraction from wrapping
    // when the word is longer than width.
    const std::string padding(word.size() < static_cast<size_t>(width) ? width - word.size() : 0, ' ');
    if (!colour)
        return word + padding;
    const char* tone = outcome == Outcome::Pass ? kGreen : outcome == Outcome::Fail ? kRed : kYellow;
    return tone + word + kPlain + padding;
}

std::string TextStyle::Verdict(const std::string& text) const
{
    if (!colour)
        return text;
    // "PASS with 2 warnings" matches neither test and so comes out yellow.
    const char* tone = text.rfind("FAIL", 0) == 0 ? kRed : text == "PASS" ? kGreen : kYellow;
    return tone + text + kPlain;
}

bool ColourWanted(const std::string& choice)
{
    if (choice == "never")
        return false;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // This call fails when output goes to a file or pipe, which is how a console is told apart.
    const bool console = GetConsoleMode(out, &mode);
    if (choice != "always") {
        wchar_t noColour[2];
        // Two characters are enough: an unset or empty variable gives 0, and a longer value gives
        // the size it needs, still above 0.
        if (GetEnvironmentVariableW(L"NO_COLOR", noColour, 2) > 0 || !console)
            return false;
    }
    if (console)
        SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return true;
}
