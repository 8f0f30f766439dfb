/*
 * Loads the Portage library through the host and turns the host's record of its registrations into
 * JSON. ReportSelf drives this: Registration builds the node of one record, and MembersByKind
 * groups that record's members. The records themselves are kept in the result beside the JSON, for
 * the text form.
 */
#include "SelfReport.h"

#include "TarnHost.h"
#include "ToolVersion.h"

#include <algorithm>

namespace {

Json NullableString(const std::string& text) { return text.empty() ? Json() : Json(text); }

// {"property": [texts...], "method": [...], ...}, kinds in the order they first appear.
Json MembersByKind(const std::vector<tarnhost::Member>& members)
{
    // A list rather than a set, so that kinds stay in the order they are met. Members property A,
    // method B, property C give "property": [A, C] and "method": [B].
    std::vector<std::string> kinds;
    for (const tarnhost::Member& member : members)
        if (std::find(kinds.begin(), kinds.end(), member.kind) == kinds.end())
            kinds.push_back(member.kind);
    Json byKind = Json::object();
    for (const std::string& kind : kinds) {
        Json& texts = byKind[kind] = Json::array();
        for (const tarnhost::Member& member : members)
            if (member.kind == kind)
                texts.push_back(member.text);
    }
    return byKind;
}

Json Registration(const tarnhost::Registered& registered)
{
    Json node = {{"kind", tarnhost::KindName(registered.kind)}, {"name", registered.name}};
    bool hasInstances =
        registered.kind == tarnhost::Kind::Class || registered.kind == tarnhost::Kind::Control;
    // Other kinds lack these keys altogether, whereas a class without a superclass has the key
    // with null.
    if (hasInstances) {
        node["superclass"] = NullableString(registered.superclass);
        node["dataSize"] = registered.dataSize;
        node["dataOffset"] = registered.dataOffset;
        node["objectSize"] = registered.objectSize;
        node["hasConstructor"] = registered.hasConstructor;
        node["hasDestructor"] = registered.hasDestructor;
    }
    if (registered.kind != tarnhost::Kind::GlobalMethod)
        node["members"] = MembersByKind(registered.members);
    return node;
}

}  // namespace

SelfReportResult ReportSelf(const std::wstring& portageLibrary)
{
    SelfReportResult result;
    result.portageLoaded = tarnhost::LoadPlugin(portageLibrary, &result.error);
    // On failure the report is left unfilled and announcedVersion stays -1, so the caller has only
    // error to go by.
    if (!result.portageLoaded)
        return result;
    // Both are read after the load, since it is the load that makes the library register.
    result.announcedVersion = tarnhost::AnnouncedVersion();
    result.registrations = tarnhost::Registrations();
    result.report = {
        {"schemaVersion", 1},
        {"toolVersion", kToolVersion},
        {"version", result.announcedVersion},
        {"registrations", Json::array()}};
    for (const tarnhost::Registered& registered : result.registrations)
        result.report["registrations"].push_back(Registration(registered));
    return result;
}
