// What a definition knows about where its library came from: the library file of each target in
// its package, and the identifier that names the definition across loads.
#pragma once

#include <cstdint>

#include "TULEstring.h"

class FolderItemImp;
class PluginDefinition;

// The file at the definition's position (libraryIndex) of the ordered listing of
// "Build Resources" / the target's folder in its plug-in folder; null when any step finds
// nothing. Reports "mPluginFolder" when the definition has a package but no plug-in folder. The
// target flag is not consulted. The caller owns the result.
FolderItemImp* PackageLibraryEntry(const PluginDefinition& definition, int32_t target);

// "plugin:" + the package root's name + ":" + libraryIndex; for a library loaded on its own
// "plugin:" + the library file's name + ":0"; "plugin:0" with neither. Tagged UTF-8.
EncodedString DefinitionID(const PluginDefinition& definition);
