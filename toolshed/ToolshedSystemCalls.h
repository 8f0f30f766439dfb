// Toolshed's system calls: the calls whose failure Toolshed turns into a result, each reached
// through one table so that a test can put a function of its own in place of one and reach the
// failure path.
//
//     ToolshedSystemCalls().CoCreateInstance(classId, nullptr, context, interfaceId, &object);
//
// Toolshed keeps a table of its own, here, rather than sharing one through the plug-in boundary
// glue: Toolshed links nothing of Portage, and the boundary glue is linked into Portage too, where
// a second table would give the same call two places to be replaced. Every entry starts as the
// system's own function. Not thread-safe: replacements are made by a test while nothing else runs
// in this library.
#pragma once

#include <windows.h>
#include <objbase.h>

struct ToolshedSystemCallTable {
    decltype(&::CoCreateInstance) CoCreateInstance = ::CoCreateInstance;
};

// The table in use; a test assigns an entry and puts it back (or assigns a fresh table) after.
ToolshedSystemCallTable& ToolshedSystemCalls();
