#include "ReportTree.h"

#include <cstdio>

ReportNode ReportNode::Boolean(bool value)
{
    ReportNode node;
    node.mType = Type::Boolean;
    node.mBoolean = value;
    return node;
}

ReportNode ReportNode::Integer(int64_t value)
{
    ReportNode node;
    node.mType = Type::Integer;
    node.mInteger = value;
    return node;
}

ReportNode ReportNode::String(std::string utf8)
{
    ReportNode node;
    node.mType = Type::String;
    node.mString = std::move(utf8);
    return node;
}

ReportNode ReportNode::Array()
{
    ReportNode node;
    node.mType = Type::Array;
    return node;
}

ReportNode ReportNode::Object()
{
    ReportNode node;
    node.mType = Type::Object;
    return node;
}

ReportNode& ReportNode::Add(const std::string& key, ReportNode value)
{
    mItems.emplace_back(key, std::move(value));
    return mItems.back().second;
}

namespace {

void WriteJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

}  // namespace

std::string ReportNode::Json() const
{
    std::string out;
    WriteJson(out);
    out += '\n';
    return out;
}

void ReportNode::WriteJson(std::string& out) const
{
    switch (mType) {
    case Type::Null: out += "null"; return;
    case Type::Boolean: out += mBoolean ? "true" : "false"; return;
    case Type::Integer: out += std::to_string(mInteger); return;
    case Type::String: WriteJsonString(out, mString); return;
    case Type::Array:
    case Type::Object: break;
    }
    bool object = mType == Type::Object;
    out += object ? '{' : '[';
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (i)
            out += ',';
        if (object) {
            WriteJsonString(out, mItems[i].first);
            out += ':';
        }
        mItems[i].second.WriteJson(out);
    }
    out += object ? '}' : ']';
}

std::string ReportNode::Scalar() const
{
    switch (mType) {
    case Type::Null: return "nil";
    case Type::Boolean: return mBoolean ? "true" : "false";
    case Type::Integer: return std::to_string(mInteger);
    case Type::String: return "\"" + mString + "\"";
    case Type::Array: return mItems.empty() ? "(none)" : "";
    case Type::Object: return mItems.empty() ? "{}" : "";
    }
    return "";
}

std::string ReportNode::Text() const
{
    std::string out;
    WriteText(out, 0);
    return out;
}

// One line per scalar member; arrays and objects open an indented block, array elements are
// numbered.
void ReportNode::WriteText(std::string& out, int indent) const
{
    for (size_t i = 0; i < mItems.size(); ++i) {
        const ReportNode& item = mItems[i].second;
        std::string label = mType == Type::Array ? "[" + std::to_string(i) + "]" : mItems[i].first;
        out.append(static_cast<size_t>(indent) * 2, ' ');
        out += label + ":";
        std::string scalar = item.Scalar();
        if (!scalar.empty())
            out += " " + scalar;
        out += '\n';
        if (scalar.empty())
            item.WriteText(out, indent + 1);
    }
}
