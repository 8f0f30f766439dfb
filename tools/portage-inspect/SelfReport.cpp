#include "SelfReport.h"

#include "TarnHost.h"

namespace {

ReportNode NullableString(const std::string& text)
{
    return text.empty() ? ReportNode() : ReportNode::String(text);
}

ReportNode Registration(const tarnhost::Registered& registered)
{
    ReportNode node = ReportNode::Object();
    node.Add("kind", ReportNode::String(tarnhost::KindName(registered.kind)));
    node.Add("name", ReportNode::String(registered.name));
    bool hasInstances = registered.kind == tarnhost::Kind::Class || registered.kind == tarnhost::Kind::Control;
    if (hasInstances) {
        node.Add("superclass", NullableString(registered.superclass));
        node.Add("dataSize", ReportNode::Integer(registered.dataSize));
        node.Add("dataOffset", ReportNode::Integer(registered.dataOffset));
        node.Add("objectSize", ReportNode::Integer(registered.objectSize));
        node.Add("hasConstructor", ReportNode::Boolean(registered.hasConstructor));
        node.Add("hasDestructor", ReportNode::Boolean(registered.hasDestructor));
    }
    if (registered.kind != tarnhost::Kind::GlobalMethod) {
        ReportNode& members = node.Add("members", ReportNode::Array());
        for (const tarnhost::Member& member : registered.members) {
            ReportNode& entry = members.Append(ReportNode::Object());
            entry.Add("kind", ReportNode::String(member.kind));
            entry.Add("text", ReportNode::String(member.text));
        }
    }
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
