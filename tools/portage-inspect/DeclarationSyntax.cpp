/*
 * Checks declaration texts by walking a small cursor over them, and answers with a phrase for the
 * first fault met or with an empty string. The public functions pick a grammar, and one Scanner is
 * handed from rule to rule, so each rule starts where the last one stopped. A parameter list is
 * first cut into ranges by bracket depth and quotes, and each range then gets its own Scanner.
 * Nothing is kept between calls.
 */
#include "DeclarationSyntax.h"

#include <vector>

#include "AsciiCase.h"
#include "Utf8Text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsNameStart(char c)
{
    // Plain char may be signed, so a byte such as 0xC3 would compare as negative; the cast lets it
    // meet the 0x80 test and keeps UTF-8 names whole.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The keyword must be given in lower case, since only the word is folded. The final length test
// rejects longer words: "Assigns" matches both letters of "as", but i is then 2 and the size 7.
bool SameWord(const std::string& word, const char* keyword)
{
    size_t i = 0;
    for (; keyword[i]; ++i)
        if (i >= word.size() || AsciiLower(word[i]) != keyword[i])
            return false;
    return i == word.size();
}

// A cursor over one text; every step stays inside it.
class Scanner {
public:
    // An end of npos means the whole text. The text is held by address, so it must outlive the
    // scanner.
    explicit Scanner(const std::string& text, size_t begin = 0, size_t end = std::string::npos)
        : mText(&text), mPosition(begin), mEnd(end == std::string::npos ? text.size() : end)
    {}

    void SkipBlanks()
    {
        while (mPosition < mEnd && IsBlank((*mText)[mPosition]))
            ++mPosition;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return mPosition >= mEnd;
    }
    char Peek()
    {
        SkipBlanks();
        // '\0' stands for the end of the range, so callers can compare the result without testing
        // for the end first.
        return mPosition < mEnd ? (*mText)[mPosition] : '\0';
    }
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++mPosition;
        return true;
    }
    // The name at the cursor, or empty.
    std::string Name()
    {
        // Leading blanks are consumed even when no name follows; a character that cannot start a
        // name is left for the caller to look at.
        SkipBlanks();
        size_t start = mPosition;
        if (mPosition < mEnd && IsNameStart((*mText)[mPosition]))
            while (mPosition < mEnd && IsNameChar((*mText)[mPosition]))
                ++mPosition;
        return mText->substr(start, mPosition - start);
    }
    // Takes the keyword when the next name is it.
    bool Keyword(const char* keyword)
    {
        // Name moves the cursor whatever it finds, so a word that is not the keyword is given back
        // by restoring the position.
        size_t saved = mPosition;
        if (SameWord(Name(), keyword))
            return true;
        mPosition = saved;
        return false;
    }
    // "(" { "," } ")", the array mark of a parameter or a type.
    bool ArrayMark()
    {
        // A missing "(" is fine, as the mark is optional. After one, only commas and blanks may
        // come before the ")": "()" and "( , )" pass, "(3)" gives false.
        if (!Take('('))
            return true;
        while (Take(','))
            ;
        return Take(')');
    }
    size_t Position() const { return mPosition; }
    std::string Rest() const { return mText->substr(mPosition, mEnd - mPosition); }

private:
    // A pointer rather than a reference keeps Scanner assignable, which MethodProblem needs to
    // restart after the parameter list.
    const std::string* mText;
    size_t mPosition;
    size_t mEnd;
};

// Leaves the cursor just behind the type and does not look further, so each caller decides what
// may follow. The owner is worked into the phrase as its subject.
std::string TypeProblem(Scanner& scanner, const std::string& owner)
{
    std::string type = scanner.Name();
    if (type.empty())
        return owner + " has no type after \"As\"";
    while (scanner.Peek() == '.') {
        scanner.Take('.');
        if (scanner.Name().empty())
            return "the type of " + owner + " ends in \".\"";
    }
    if (!scanner.ArrayMark())
        return "the type of " + owner + " has an unclosed \"(\"";
    return "";
}

// Splits a parameter list at its top-level commas; quotes and parentheses of default values are
// skipped over.
std::vector<std::pair<size_t, size_t>> SplitParameters(const std::string& text, size_t begin, size_t end)
{
    // The ranges are half-open and leave the commas out: "a As Integer, b As String" from 0 to 25
    // gives (0, 12) and (13, 25). The last range is added after the loop, so there is at least
    // one, and an empty text gives one empty range.
    std::vector<std::pair<size_t, size_t>> items;
    int depth = 0;
    bool quoted = false;
    size_t start = begin;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        // A doubled quote inside a string flips the flag twice, so it ends up unchanged.
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0) {
            items.emplace_back(start, i);
            start = i + 1;
        }
    }
    items.emplace_back(start, end);
    return items;
}

std::string ParameterProblem(const std::string& text, size_t begin, size_t end, size_t number)
{
    Scanner scanner(text, begin, end);
    // Two commas in a row, or one at the end of the list, leave a range of nothing but blanks.
    if (scanner.AtEnd())
        return "parameter " + std::to_string(number) + " is empty";
    for (const char* modifier : {"byref", "byval", "assigns", "optional", "paramarray", "extends"})
        scanner.Keyword(modifier);
    std::string name = scanner.Name();
    if (name.empty())
        return "parameter " + std::to_string(number) + " has no name";
    const std::string owner = "the parameter " + Quoted(name);
    if (!scanner.ArrayMark())
        return owner + " has an unclosed \"(\"";
    if (!scanner.Keyword("as"))
        return owner + " has no type";
    std::string problem = TypeProblem(scanner, owner);
    if (!problem.empty())
        return problem;
    // A default value is only required to be there. Its text is not parsed, so whatever is left of
    // the range belongs to it.
    if (scanner.Take('=')) {
        if (scanner.AtEnd())
            return owner + " has \"=\" but no default value";
        return "";
    }
    if (!scanner.AtEnd())
        return owner + " is followed by " + Quoted(scanner.Rest());
    return "";
}

std::string MethodProblem(const std::string& text)
{
    Scanner scanner(text);
    const std::string name = scanner.Name();
    // A failed Name has consumed blanks at most, so AtEnd can still tell a blank text from one
    // that starts with a wrong character.
    if (name.empty())
        return scanner.AtEnd() ? "it is empty" : "it does not start with a name";
    if (scanner.Peek() == '(') {
        scanner.Take('(');
        const size_t open = scanner.Position();
        // Finds the ")" that matches the one already taken. In "F(a() As Integer)" the depth goes
        // to 2 at the inner "(", back to 1, and reaches 0 at index 16. Brackets inside quotes do
        // not count.
        int depth = 1;
        size_t close = open;
        bool quoted = false;
        for (; close < text.size(); ++close) {
            const char c = text[close];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && c == '(')
                ++depth;
            else if (!quoted && c == ')' && --depth == 0)
                break;
        }
        if (close >= text.size())
            return "its parameter list has no closing \")\"";
        // "F()" and "F( )" have no parameters. Without this test the one empty range from
        // SplitParameters would be reported as an empty parameter 1.
        if (!Scanner(text, open, close).AtEnd()) {
            size_t number = 1;
            for (auto [begin, end] : SplitParameters(text, open, close)) {
                std::string problem = ParameterProblem(text, begin, end, number++);
                if (!problem.empty())
                    return problem;
            }
        }
        // The parameters were read by scanners of their own, so this one has to be moved past the
        // ")" by hand.
        scanner = Scanner(text, close + 1);
    }
    if (scanner.AtEnd())
        return "";
    if (!scanner.Keyword("as"))
        return Quoted(scanner.Rest()) + " follows where \"As\" and a return type or the end belong";
    std::string problem = TypeProblem(scanner, "the return type");
    // TypeProblem's wording for a missing type reads badly with this owner, so that one phrase is
    // replaced. The comparison is with the exact text built there; change both together.
    if (!problem.empty())
        return problem == "the return type has no type after \"As\"" ? "it has \"As\" but no return type"
                                                                     : problem;
    if (!scanner.AtEnd())
        return "the return type is followed by " + Quoted(scanner.Rest());
    return "";
}

std::string ConstantProblem(const std::string& text)
{
    Scanner scanner(text);
    const std::string name = scanner.Name();
    if (name.empty())
        return scanner.AtEnd() ? "it is empty" : "it does not start with a name";
    // The type may be left out, but the "=" and something after it may not.
    if (scanner.Keyword("as")) {
        std::string problem = TypeProblem(scanner, "the constant");
        if (!problem.empty())
            return problem;
    }
    if (!scanner.Take('='))
        return "it has no \"=\" and value";
    if (scanner.AtEnd())
        return "it has \"=\" but no value";
    return "";
}

}  // namespace

std::string DeclarationProblem(const std::string& text, DeclarationKind kind)
{
    switch (kind) {
    case DeclarationKind::Method:
        return MethodProblem(text);
    case DeclarationKind::Constant:
        return ConstantProblem(text);
    case DeclarationKind::Property:
        // Leaves the switch for the plain-name test below: one name and nothing after it, so "a.b"
        // and "a b" are both refused.
        break;
    }
    Scanner scanner(text);
    if (scanner.Name().empty() || !scanner.AtEnd())
        return "its name is not a plain name";
    return "";
}

std::string PropertyProblem(const std::string& name, const std::string& type)
{
    if (!DeclarationProblem(name, DeclarationKind::Property).empty())
        return Quoted(name) + " is not a plain name";
    Scanner scanner(type);
    std::string problem = TypeProblem(scanner, "the property");
    // Matches TypeProblem's exact phrase, since a property's type comes on its own and has no "As"
    // in front of it.
    if (!problem.empty())
        return problem == "the property has no type after \"As\"" ? "it has no type" : problem;
    if (!scanner.AtEnd())
        return "its type " + Quoted(type) + " is not a type name";
    return "";
}
