// RegisteredTexts: every name and declaration a plug-in registered, as the report model holds
// them, each with where it sits in words and, for a declaration, whether it parses
// (DeclarationSyntax.h). The declaration and UTF-8 checks read this list.
#pragma once

#include <string>
#include <vector>

#include "ReportModel.h"

struct RegisteredText {
    std::string label;      // `class "Swatch": method "Blend(x As Integer)"`, `the name "Swatch"`
    std::string text;       // the bytes as registered
    std::string problem;    // a declaration that does not parse: what is wrong; else empty
    const char* form = "";  // the form a declaration of its kind takes
};

std::vector<RegisteredText> RegisteredTexts(const report::Package& report);
