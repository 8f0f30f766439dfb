// TextStyle: how the inspector's text forms are written for the reader at hand. --quiet keeps only
// the failed checks and the verdicts; colour (--color, on a console by default) marks outcomes and
// verdicts with ANSI colours around the words, which are always there.
#pragma once

#include <string>

#include "CheckRegistry.h"

struct TextStyle {
    bool quiet = false;
    bool colour = false;

    // The outcome's word ("pass", "FAIL", "skip"), padded to width columns after its colour ends.
    std::string OutcomeWord(Outcome outcome, int width) const;
    // A verdict line's text ("PASS", "FAIL: ..."): green when it passes with nothing failed, yellow
    // when it passes with warnings, red when it fails.
    std::string Verdict(const std::string& text) const;
};

// --color: "always", "never" or "auto", which colours only when standard output is a console and
// NO_COLOR is unset or empty. Turns on the console's handling of ANSI colours when it colours.
bool ColourWanted(const std::string& choice);
