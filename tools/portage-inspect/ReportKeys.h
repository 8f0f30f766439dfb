// ReportKeys: the report's JSON keys, in their order, one list per struct of the report model
// (ReportModel.h). The JSON writer and reader (ReportJson.cpp) both walk these lists, so a key is
// written once and read under the same name. The capitalised keys are the names of the host
// properties they report, and MemberReport.cpp reads a member from the host by these lists too.
//
// A visitor v is called as v(key, field) for a member that is always there, v.Omitted(key, field)
// for an optional one left out when empty, and v.Inline(marker, field) for an optional struct
// whose members sit in the enclosing object (marker is the first of them). V::kWriting tells the
// writer from the reader.
#pragma once

#include <concepts>
#include <type_traits>

#include "ReportModel.h"

namespace report::keys {

template <typename M, typename T>
concept Like = std::same_as<std::remove_const_t<M>, T>;

template <typename V, Like<Method> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("Parameters", m.parameters);
    v("ReturnType", m.returnType);
    v("Declaration", m.declaration);
    v("Getter", m.getter);
    v("Setter", m.setter);
    v("CompatibilityFlags", m.compatibilityFlags);
    v("IsShared", m.isShared);
    v("Scope", m.scope);
    v("AttributeList", m.attributes);
}

template <typename V, Like<Property> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("Group", m.group);
    v("ReturnType", m.returnType);
    v("ParameterValue", m.parameterValue);
    v("Getter", m.getter);
    v("Setter", m.setter);
    v("IsRuntimeOnly", m.isRuntimeOnly);
    v("InvalidatesControl", m.invalidatesControl);
    v("CompatibilityFlags", m.compatibilityFlags);
    v("IsShared", m.isShared);
    v("Scope", m.scope);
    v("AttributeList", m.attributes);
    v("enums", m.enums);
}

template <typename V, Like<Constant> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("Declaration", m.declaration);
    v("Value", m.value);
    v("Scope", m.scope);
    v("AttributeList", m.attributes);
}

template <typename V, Like<Structure> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("Scope", m.scope);
    v("AttributeList", m.attributes);
    v("fields", m.fields);
}

template <typename V, Like<Enumeration> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("Type", m.type);
    v("Scope", m.scope);
    v("AttributeList", m.attributes);
    v("fields", m.fields);
}

template <typename V, Like<Delegate> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("Parameters", m.parameters);
    v("ReturnType", m.returnType);
    v("Declaration", m.declaration);
    v("CompatibilityFlags", m.compatibilityFlags);
    v("Scope", m.scope);
    v("AttributeList", m.attributes);
}

template <typename V, Like<TypeMembers> M>
void Fields(V& v, M& m)
{
    v("events", m.events);
    v("newEvents", m.newEvents);
    v("methods", m.methods);
    v("properties", m.properties);
    v("constants", m.constants);
    v("enums", m.enums);
    v("delegates", m.delegates);
}

template <typename V, Like<Class> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("Superclass", m.superclass);
    v("DataSize", m.dataSize);
    v("DataOffset", m.dataOffset);
    v("HasInitializer", m.hasInitializer);
    v("HasFinalizer", m.hasFinalizer);
    v("CompatibilityFlags", m.compatibilityFlags);
    v("Interfaces", m.interfaces);
    v("AttributeList", m.attributes);
    Fields(v, m.members);
    v.Omitted("instance", m.instance);
}

template <typename V, Like<Control> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("DefaultWidth", m.defaultWidth);
    v("DefaultHeight", m.defaultHeight);
    v("DataSize", m.dataSize);
    v("DataOffset", m.dataOffset);
    v("CompatibilityFlags", m.compatibilityFlags);
    v("Flags", m.flags);
    v("AttributeList", m.attributes);
    v("hasToolbarIcon", m.hasToolbarIcon);
    v("hasToolbarIconMask", m.hasToolbarIconMask);
    Fields(v, m.members);
    v.Omitted("instance", m.instance);
}

template <typename V, Like<Interface> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("AttributeList", m.attributes);
    v("methods", m.methods);
}

template <typename V, Like<Module> M>
void Fields(V& v, M& m)
{
    v("Name", m.name);
    v("AttributeList", m.attributes);
    v("methods", m.methods);
    v("constants", m.constants);
    v("structures", m.structures);
    v("enums", m.enums);
    v("properties", m.properties);
    v("delegates", m.delegates);
    v("classes", m.classes);
    v("modules", m.modules);
    v("interfaces", m.interfaces);
    v("controls", m.controls);
}

template <typename V, Like<Library> M>
void Fields(V& v, M& m)
{
    v("name", m.name);
    v("size", m.size);
    v("sha256", m.sha256);
}

template <typename V, Like<Engine> M>
void Fields(V& v, M& m)
{
    v("Options", m.options);
    v("SupportedTypes", m.supportedTypes);
    v("Implemented", m.implemented);
}

template <typename V, Like<DataSourceRun> M>
void Fields(V& v, M& m)
{
    v("dataSource", m.dataSource);
    v("database", m.database);
    v("engine", m.engine);
}

template <typename V, Like<Definition> M>
void Fields(V& v, M& m)
{
    v("ID", m.id);
    v("targets", m.targets);
    v("libraries", m.libraries);
    v("classes", m.classes);
    v("controls", m.controls);
    v("interfaces", m.interfaces);
    v("methods", m.methods);
    v("structures", m.structures);
    v("enums", m.enums);
    v("modules", m.modules);
    v("classExtensions", m.classExtensions);
    v("databaseEngineCount", m.databaseEngineCount);
    v("databaseConnectionCount", m.databaseConnectionCount);
    v("dataSourceInterfaceCount", m.dataSourceInterfaceCount);
    v("dataSourceCount", m.dataSourceCount);
    v("dataSourceInterfaces", m.dataSourceInterfaces);
    v("dataSources", m.dataSources);
    v.Omitted("databases", m.databases);
}

template <typename V, Like<Assertion> M>
void Fields(V& v, M& m)
{
    v("source", m.source);
    v("line", m.line);
    v("condition", m.condition);
}

template <typename V, Like<Verdict> M>
void Fields(V& v, M& m)
{
    v("passed", m.passed);
    v("errors", m.errors);
    v("warnings", m.warnings);
    v("strict", m.strict);
    v("text", m.text);
}

template <typename V, Like<Crash> M>
void Fields(V& v, M& m)
{
    v("exceptionCode", m.exceptionCode);
    v("exception", m.exception);
    v("module", m.module);
    v("moduleFile", m.moduleFile);
    v("offset", m.offset);
}

template <typename V, Like<Isolation> M>
void Fields(V& v, M& m)
{
    v("outcome", m.outcome);
    v("milliseconds", m.milliseconds);
    v.Omitted("timeLimit", m.timeLimit);
    v.Inline("exceptionCode", m.crash);
    v.Omitted("exitCode", m.exitCode);
}

// A package not looked at has only toolVersion, location and loaded of the first part; the checks' part is
// there once they ran; "cached" only when true.
template <typename V, Like<Package> M>
void Fields(V& v, M& m)
{
    if (m.described)
        v("schemaVersion", m.schemaVersion);
    v("toolVersion", m.toolVersion);
    v("location", m.location);
    v("loaded", m.loaded);
    if (m.described) {
        v("count", m.count);
        v("pluginName", m.pluginName);
        v("hasHelp", m.hasHelp);
        v.Omitted("helpFolder", m.helpFolder);
        v("dependencies", m.dependencies);
        v("definitions", m.definitions);
        v("asserts", m.asserts);
        v("debugOutput", m.debugOutput);
        v("exceptions", m.exceptions);
    }
    if (m.checked) {
        v("kind", m.kind);
        v("checks", m.checks);
        v("verdict", m.verdict);
    }
    v.Omitted("isolation", m.isolation);
    if (!V::kWriting || m.cached)
        v("cached", m.cached);
    v.Omitted("blocklisted", m.blocklisted);
}

}  // namespace report::keys
