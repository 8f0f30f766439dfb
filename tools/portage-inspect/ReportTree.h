// ReportTree: what the inspector found, as an ordered tree of values, printed either as one JSON
// object (UTF-8, keys in insertion order, Nil as null) or as an indented text a person can read,
// and read back from JSON (a saved report to compare with). Both printed forms are valid UTF-8
// whatever bytes the texts hold: an ill-formed sequence is printed as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ReportNode {
public:
    enum class Type { Null, Boolean, Integer, String, Array, Object, Number };

    ReportNode() = default;
    static ReportNode Boolean(bool value);
    static ReportNode Integer(int64_t value);
    // A whole value becomes an Integer; one JSON cannot hold (infinite, not a number) becomes null.
    static ReportNode Number(double value);
    static ReportNode String(std::string utf8);
    static ReportNode Array();
    static ReportNode Object();

    // Adds a member to an object, or an element to an array (the key is then ignored).
    ReportNode& Add(const std::string& key, ReportNode value);
    ReportNode& Append(ReportNode value) { return Add(std::string(), std::move(value)); }

    Type type() const { return mType; }
    bool BooleanValue() const { return mBoolean; }
    int64_t IntegerValue() const { return mInteger; }
    const std::string& StringValue() const { return mString; }
    const std::vector<std::pair<std::string, ReportNode>>& Items() const { return mItems; }
    // The first member called key of an object; null when there is none or this is no object.
    const ReportNode* Find(const std::string& key) const;
    // Find(key) as text; empty when it is missing or no string.
    std::string StringOf(const std::string& key) const;

    // Reads one JSON value filling the whole text (blanks around it allowed). Numbers must be
    // integers; strings keep their bytes, \u escapes become UTF-8. False, with what is wrong and
    // where, for anything else.
    static bool Parse(const std::string& json, ReportNode* out, std::string* error);

    std::string Json() const;
    std::string Text() const;

private:
    void WriteJson(std::string& out) const;
    void WriteText(std::string& out, int indent) const;
    std::string Scalar() const;

    Type mType = Type::Null;
    bool mBoolean = false;
    int64_t mInteger = 0;
    std::string mString;
    std::vector<std::pair<std::string, ReportNode>> mItems;
};
