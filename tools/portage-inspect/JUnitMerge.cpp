/*
 * Merges by cutting suites out of the input text by byte range instead of building an XML tree, so
 * they keep their exact spelling. MergeJUnit passes each input to TakeSuites, which pulls tags one
 * at a time from NextTag, tracks the open elements on a stack to check nesting, and appends to a
 * suite text and Totals shared by all inputs. The first input that fails ends the merge, and the
 * caller's merged string is then left as it was.
 */
#include "JUnitMerge.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// One tag of an XML text: where it starts and ends, its name and its attributes' values as
// written (the counts need no entities decoded).
struct Tag {
    size_t begin = 0, end = 0;
    std::string name;
    bool closing = false, empty = false;
    std::map<std::string, std::string> attributes;
};

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
}

void SkipSpace(const std::string& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
}

// The next tag from at, past comments, CDATA sections, processing instructions and declarations;
// false at the end of the text, or with error set when a tag is not well formed.
bool NextTag(const std::string& text, size_t& at, Tag* tag, std::string* error)
{
    for (;;) {
        const size_t open = text.find('<', at);
        if (open == std::string::npos)
            return false;
        // Order matters: the general declaration entry is a prefix of the comment and CDATA
        // entries, so it must come last. Tried earlier, it would end a comment at the first
        // closing angle bracket inside it.
        static const std::pair<const char*, const char*> kSkipped[] = {
            {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
        bool skipped = false;
        for (const auto& [start, stop] : kSkipped) {
            if (text.compare(open, std::char_traits<char>::length(start), start) != 0)
                continue;
            const size_t close = text.find(stop, open);
            if (close == std::string::npos) {
                *error = "a comment, section or declaration does not end";
                return false;
            }
            at = close + std::char_traits<char>::length(stop);
            skipped = true;
            break;
        }
        if (skipped)
            continue;
        *tag = Tag();
        tag->begin = open;
        size_t i = open + 1;
        tag->closing = i < text.size() && text[i] == '/';
        // Adds 1 for a closing tag, to step over its slash.
        i += tag->closing;
        while (i < text.size() && IsNameCharacter(text[i]))
            tag->name += text[i++];
        for (;;) {
            SkipSpace(text, i);
            if (i >= text.size())
                break;
            if (text[i] == '>' || text.compare(i, 2, "/>") == 0) {
                tag->empty = text[i] == '/';
                tag->end = i + (tag->empty ? 2 : 1);
                at = tag->end;
                // A tag without a name leaves the loop and ends in the error below, like each
                // other malformed case that breaks out.
                if (tag->name.empty())
                    break;
                return true;
            }
            std::string name;
            while (i < text.size() && IsNameCharacter(text[i]))
                name += text[i++];
            SkipSpace(text, i);
            // An attribute needs a name and an equals sign, and a closing tag may have no
            // attributes at all.
            if (name.empty() || tag->closing || i >= text.size() || text[i] != '=')
                break;
            SkipSpace(text, ++i);
            if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
                break;
            // The value runs to the same kind of quote that opened it, so the other kind, or an
            // angle bracket, may stand inside without ending the tag.
            const size_t close = text.find(text[i], i + 1);
            if (close == std::string::npos)
                break;
            tag->attributes[name] = text.substr(i + 1, close - i - 1);
            i = close + 1;
        }
        *error = "a tag at byte " + std::to_string(open) + " is not well formed";
        return false;
    }
}

// Sums over the suites taken so far, from all inputs. timed records whether at least one suite had
// a time attribute, so that inputs without times do not produce a total of zero seconds.
struct Totals {
    long long tests = 0, failures = 0, errors = 0, skipped = 0;
    double time = 0;
    bool timed = false;

    void Add(const Tag& suite)
    {
        // A missing attribute counts as 0, and so does one whose text does not start with a
        // number, since atoll then returns 0.
        auto count = [&](const char* name) {
            const auto found = suite.attributes.find(name);
            return found == suite.attributes.end() ? 0 : std::atoll(found->second.c_str());
        };
        tests += count("tests");
        failures += count("failures");
        errors += count("errors");
        skipped += count("skipped");
        const auto found = suite.attributes.find("time");
        if (found != suite.attributes.end()) {
            time += std::atof(found->second.c_str());
            timed = true;
        }
    }
};

// Adds input's suites to suites and totals; false with error when it is no JUnit file.
bool TakeSuites(const std::string& text, std::string& suites, Totals& totals, std::string* error)
{
    size_t at = 0;
    Tag root;
    if (!NextTag(text, at, &root, error)) {
        // NextTag returns false both at the end of the text and on a malformed tag, and only the
        // latter sets error. The caller must therefore pass in an empty error string.
        if (error->empty())
            *error = "it holds no XML element";
        return false;
    }
    if (root.closing || (root.name != "testsuites" && root.name != "testsuite")) {
        *error = "its root element is <" + root.name + ">, not <testsuites> or <testsuite>";
        return false;
    }
    // A lone suite is the one suite to take; under <testsuites>, its child suites are.
    const bool lone = root.name == "testsuite";
    if (root.empty) {
        if (lone) {
            totals.Add(root);
            suites += "  " + text.substr(root.begin, root.end - root.begin) + "\n";
        }
        return true;
    }
    // Names of the elements still open, the root first. A size of 1 means the reader stands
    // directly under the root.
    std::vector<std::string> open = {root.name};
    Tag suite = root;
    Tag tag;
    while (NextTag(text, at, &tag, error)) {
        // Taken before the stack changes, so it tells whether this tag itself is a child of the
        // root.
        const bool topLevel = open.size() == 1;
        if (tag.closing) {
            if (open.back() != tag.name) {
                *error = "</" + tag.name + "> closes <" + open.back() + ">";
                return false;
            }
            open.pop_back();
            if (open.empty()) {
                // A lone suite is counted and copied only once its closing tag is found, from the
                // root's first byte to the end of that tag.
                if (lone) {
                    totals.Add(root);
                    suites += "  " + text.substr(root.begin, tag.end - root.begin) + "\n";
                }
                return true;
            }
            // The stack is already popped, so size 1 means a direct child of the root has just
            // closed, and suite still holds its opening tag. A suite nested in another closes at
            // size 2 or more and is copied as part of its parent.
            if (!lone && open.size() == 1 && tag.name == "testsuite")
                suites += "  " + text.substr(suite.begin, tag.end - suite.begin) + "\n";
            continue;
        }
        if (!lone && topLevel && tag.name == "testsuite") {
            suite = tag;
            // Nested suites are not added: their parent's attributes are taken as the figures for
            // everything inside it.
            totals.Add(tag);
            if (tag.empty)
                suites += "  " + text.substr(tag.begin, tag.end - tag.begin) + "\n";
        }
        // A self-closing tag has no closing tag to pop it, so it must not go on the stack.
        if (!tag.empty)
            open.push_back(tag.name);
    }
    if (error->empty())
        *error = "<" + open.back() + "> does not end";
    return false;
}

}  // namespace

bool MergeJUnit(const std::vector<JUnitInput>& inputs, std::string* merged, std::string* error)
{
    std::string suites;
    Totals totals;
    for (const JUnitInput& input : inputs) {
        std::string reason;
        if (!TakeSuites(input.text, suites, totals, &reason)) {
            *error = input.name + " is no JUnit file: " + reason;
            return false;
        }
    }
    // Stays an empty string when no suite had a time, which leaves the attribute out of the root.
    // Suites of 1.5 and 2.25 seconds give "3.750".
    char time[64] = {};
    if (totals.timed)
        std::snprintf(time, sizeof time, " time=\"%.3f\"", totals.time);
    *merged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"portage-inspect\" tests=\"" +
              std::to_string(totals.tests) + "\" failures=\"" + std::to_string(totals.failures) +
              "\" errors=\"" + std::to_string(totals.errors) + "\" skipped=\"" +
              std::to_string(totals.skipped) + "\"" + time + ">\n" + suites + "</testsuites>\n";
    return true;
}
