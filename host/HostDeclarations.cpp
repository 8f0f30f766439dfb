// Declarations: a method or global's declaration text as the signature lookups compare.
#include "HostInternal.h"

#include <cstring>

namespace tarnhost::detail {
namespace {

// Folds case and whitespace so that differently spaced declarations compare equal: "FillRect( X
// as Integer )" becomes "fillrect(x as integer)".
std::string Collapse(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = !out.empty();
            continue;
        }
        // A pending space is written only between words; beside a parenthesis or at the end it is
        // dropped.
        if (space && c != '(' && c != ')' && out.back() != '(')
            out += ' ';
        space = false;
        out += c;
    }
    return Lower(out);
}

// The type after the last " as " of a lower-case, collapsed text; empty when there is none.
std::string TypeAfterAs(const std::string& text, std::string* before)
{
    size_t at = text.rfind(" as ");
    if (at == std::string::npos) {
        if (text.rfind("as ", 0) == 0) {
            *before = "";
            return text.substr(3);
        }
        *before = text;
        return "";
    }
    *before = text.substr(0, at);
    return text.substr(at + 4);
}

std::string ParameterType(std::string parameter)
{
    // Cuts a default value first, so "x as Integer = 5" yields "integer".
    size_t equals = parameter.find('=');
    if (equals != std::string::npos)
        parameter = parameter.substr(0, equals);
    parameter = Collapse(parameter);
    std::string prefix;
    // Modifiers are stripped in this order, each at most once. Only byref and assigns stay in the
    // type, so the others do not affect matching.
    for (const char* word : {"byval ", "optional ", "byref ", "assigns ", "paramarray ", "extends "}) {
        if (parameter.rfind(word, 0) == 0) {
            if (std::strcmp(word, "byref ") == 0 || std::strcmp(word, "assigns ") == 0)
                prefix += word;
            parameter = parameter.substr(std::strlen(word));
        }
    }
    std::string name;
    std::string type = TypeAfterAs(parameter, &name);
    // Array brackets move from name to type: "values() as Integer" gives "integer()".
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "()") == 0)
        type += "()";
    return prefix + type;
}

}  // namespace

Signature ParseDeclaration(const std::string& declaration)
{
    Signature signature;
    size_t open = declaration.find('(');
    std::string rest;
    if (open == std::string::npos) {
        std::string text = Collapse(declaration);
        // Without parentheses the name ends at the first space and the remainder holds the result
        // type.
        size_t space = text.find(' ');
        signature.name = text.substr(0, space);
        rest = space == std::string::npos ? "" : text.substr(space);
    } else {
        signature.name = Collapse(declaration.substr(0, open));
        size_t close = declaration.rfind(')');
        // With no closing parenthesis, everything after the opening one counts as parameters.
        if (close == std::string::npos || close < open)
            close = declaration.size();
        std::string inside = declaration.substr(open + 1, close - open - 1);
        int depth = 0;
        std::string current;
        for (char c : inside) {
            if (c == '(')
                ++depth;
            if (c == ')')
                --depth;
            // Commas inside nested parentheses, such as array bounds, do not split a parameter.
            if (c == ',' && depth == 0) {
                signature.parameters.push_back(ParameterType(current));
                current.clear();
            } else {
                current += c;
            }
        }
        // "()" and "( )" give no parameters, but an empty piece after a comma still counts as one.
        if (!Collapse(current).empty() || !signature.parameters.empty())
            signature.parameters.push_back(ParameterType(current));
        rest = close < declaration.size() ? declaration.substr(close + 1) : "";
    }
    std::string before;
    // Collapse removes leading blanks, so the space is put back for " as " to be found.
    signature.result = TypeAfterAs(" " + Collapse(rest), &before);
    return signature;
}

}  // namespace tarnhost::detail
