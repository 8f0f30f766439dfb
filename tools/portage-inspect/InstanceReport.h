// Design-time instances in the inspector's report (--instances, --render DIR): every class gets
// "instance", null when "Create" gave nil, else {"properties": {NAME: VALUE, ...}}, and every
// control, created on a host window, gets "instance", null or {"properties": {...},
// "enabledAfterCreate": BOOL, "visibleAfterCreate": BOOL}. Properties are the type's own, in
// declaration order, each read with Prop(NAME) (the first of two with one name gives the key):
// Integer, Color, Double and Single as numbers, Boolean as true/false, String as a string, nil
// and anything else as null. With a render folder each control is also drawn with "Draw" into a
// Graphics of its default size filled white beforehand and written as DIR/<stem>.png, and its
// object gets "render": "<stem>.png".
//
// The instances live until EndInstances, which destroys them in reverse order of creation and
// then the window, so that what their destructors report lands in the same report.
#pragma once

#include <string>

#include "ReportTree.h"
#include "TarnHost.h"

void BeginInstances(const std::wstring& renderFolder);
// The "instance" of a PluginClass.
ReportNode ClassInstance(TULEobject cls);
// The "instance" of a PluginControl; stem names its rendering (used only with a render folder).
ReportNode ControlInstance(TULEobject control, const std::wstring& stem);
void EndInstances();
