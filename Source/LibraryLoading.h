// Library loading: turns one Windows library file of a plug-in into a filled PluginDefinition.
// A library inside an archive or a virtual volume is first copied to a plain file in the folder
// "TarnIDEPlugins\" inside the user's temporary folder, since Windows loads libraries only from
// disk; that folder is emptied once per process, before the first copy is made. The library is
// then loaded and its TULEPluginMain runs with BridgeResolver, which records what it registers.
//
// Failed checks are reported through PluginRuntimeError (source "Source\PortageClass") and the
// steps go on. A library Windows cannot load has its error text written to the debugger output.
#pragma once

class ByteStream;
class FolderItemImp;
class PluginDefinition;
class PluginPackage;
class PortageLoader;

// Loads a library chosen on its own, in place. True when it started; its definition (Windows
// flag set, mLibraryFile a clone of file, no package) is then appended to the loader's
// definitions. On failure the definition is destroyed again.
bool LoadLibraryFile(PortageLoader* loader, FolderItemImp* file);

// Loads the library at file's native path and runs its TULEPluginMain against BridgeResolver with
// definition and loader current. True when the entry ran; the definition then holds the module.
// A library without the entry is freed at once.
bool StartLibrary(PortageLoader* loader, FolderItemImp* file, PluginDefinition* definition);

// A file item Windows can load for file: a clone when the package holds plain disk files (and
// *outNeedsCleanup false), else a fresh temporary copy (and *outNeedsCleanup true). Null when the
// copy cannot be made or did not receive exactly the library's bytes (a failed read or write,
// data ending early, a CRC-32 mismatch); the incomplete copy is then deleted again and
// *outNeedsCleanup is left as it was. The caller owns the result.
FolderItemImp* PrepareDiskCopy(FolderItemImp* file, PluginPackage* diskPlugin, bool* outNeedsCleanup);

// Creates a new, uniquely named empty file in the temporary plug-in folder and opens it for
// writing. Releases whatever file and stream held first; true with both set, else false.
bool CreateTempLibraryFile(FolderItemImp*& file, ByteStream*& stream);

// Deletes tempDirToClean with everything in it, the first time it is called in the process;
// later calls do nothing.
void CleanTempFolderOnce(const wchar_t* tempDirToClean);
