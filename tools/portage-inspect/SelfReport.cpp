#include "SelfReport.h"

#include "TarnHost.h"

#include <algorithm>

namespace {

ReportNode NullableString(const std::string& text)
{
    return text.empty() ? ReportNode() : ReportNode::String(text);
}

// {"property": [texts...], "method": [...], ...}, kinds in the order they first appear.
ReportNode MembersByKind(const std::vector<tarnhost::Member>& members)
{
    std::vector<std::string> kinds;
    for (const tarnhost::Member& member : members)
        if (std::find(kinds.begin(), kinds.end(), member.kind) == kinds.end())
            kinds.push_back(member.kind);
    ReportNode byKind = ReportNode::Object();
    for (const std::string& kind : kinds) {
        ReportNode& texts = byKind.Add(kind, ReportNode::Array());
        for (const tarnhost::Member& member : members)
            if (member.kind == kind)
                texts.Append(ReportNode::String(member.text));
    }
    return byKind;
}

ReportNode Registration(const tarnhost::Registered& registered)
{
    ReportNode node = ReportNode::Object();
    node.Add("kind", ReportNode::String(tarnhost::KindName(registered.kind)));
    node.Add("name", ReportNode::String(registered.name));
    bool hasInstances =
        registered.kind == tarnhost::Kind::Class || registered.kind == tarnhost::Kind::Control;
    if (hasInstances) {
        node.Add("superclass", NullableString(registered.superclass));
        node.Add("dataSize", ReportNode::Integer(registered.dataSize));
        node.Add("dataOffset", ReportNode::Integer(registered.dataOffset));
        node.Add("objectSize", ReportNode::Integer(registered.objectSize));
        node.Add("hasConstructor", ReportNode::Boolean(registered.hasConstructor));
        node.Add("hasDestructor", ReportNode::Boolean(registered.hasDestructor));
    }
    if (registered.kind != tarnhost::Kind::GlobalMethod)
        node.Add("members", MembersByKind(registered.members));
    return node;
}

}  // namespace

SelfReportResult ReportSelf(const std::wstring& portageLibrary)
{
    SelfReportResult result;
    result.portageLoaded = tarnhost::LoadPlugin(portageLibrary, &result.error);
    if (!result.portageLoaded)
        return result;
    result.report = ReportNode::Object();
    result.report.Add("schemaVersion", ReportNode::Integer(1));
    result.report.Add("version", ReportNode::Integer(tarnhost::AnnouncedVersion()));
    ReportNode& registrations = result.report.Add("registrations", ReportNode::Array());
    for (const tarnhost::Registered& registered : tarnhost::Registrations())
        registrations.Append(Registration(registered));
    return result;
}
