// Package layout: recognising a plug-in package and walking it.
//
//   root / <plug-in folder> / "Build Resources" / <target folder> / library files
//   root / <plug-in folder> / "IDE Resources" / "Help" / "index.html"          (optional help)
//   root / <plug-in folder> / "IDE Resources" / "Controls Palette" / bitmaps   (palette icons)
//
// What kind of package a location is, PackageKindOf (PluginPackage.h) says. Every directory
// entry of the package's root is a plug-in folder. Files at the same position of the ordered
// listing in different target folders are the libraries of one plug-in for those targets, so
// each position becomes one definition. Every item and list these operations return belongs to
// the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Counted.h"
#include "FolderItemImp/FolderItemImp.h"
#include "PluginDefinitionRecord.h"
#include "PluginPackage.h"

class PortageLoader;

// The folder below "Build Resources" that holds a target's libraries; null for numbers outside
// 0 to 6.
const char* TargetFolderName(int32_t target);

// What opening a location as a package gave.
struct PackageOpening {
    PackageKind kind = PackageKind::kNotPackage;  // PackageKindOf(file)
    Counted<PluginPackage> package;
    // Why package is null, phrased for a person: the zip reader's rejection ("the zip archive is
    // damaged: ..."), what kept the volume from opening, the Windows error that kept the file from
    // being read, or what the layout lacks. Empty when package is set.
    std::string reason;
    // The file was read as its kind (a folder, a zip archive), but no plug-in folder in it holds
    // "Build Resources"; false for a package that opened and for one that could not be read.
    bool noPluginFolder = false;
};

// Opens file as the package its kind says. There is none when the kind is no package kind (a bare
// library included), when nothing exists at file, when the file cannot be read, when a zip archive
// is rejected or a volume does not open, or when no plug-in folder holds "Build Resources". A zip
// archive whose root holds no plug-in folder may wrap them in one folder, optionally beside a
// "__MACOSX" folder; that folder becomes the root.
PackageOpening OpenPackage(FolderItemImp* file);

// OpenPackage(file).package, for callers that only load.
Counted<PluginPackage> OpenPluginPackage(FolderItemImp* file);

// LoadPlugin for anything but a bare library: opens the package at file and walks every plug-in
// folder of it. True when some folder's Windows libraries started; the loader then keeps the
// package (an earlier one lives on through its own definitions). Definitions of folders that did
// not start are kept by the loader as well.
bool LoadPluginPackage(PortageLoader* loader, FolderItemImp* file);

// True when item is the "__MACOSX" folder an archiver on a Mac adds beside the packed folder.
bool IsMacArchiveFolder(FolderItemImp* item);

// True when some directory entry of folder holds a "Build Resources" directory.
bool HasBuildResources(FolderItemImp* folder);

using ItemList = std::vector<ItemPointer>;

// The entry called name inside folder (aliases resolved), whether or not it exists; null when
// folder is null or no folder.
ItemPointer ChildOf(FolderItemImp* folder, const char* name);

// The entries of a package folder in the order that gives positions their meaning. In a volume
// package every entry in stored order; otherwise the visible entries whose name does not begin
// with ".", sorted by name without regard to letter case. Directories are listed too.
ItemList OrderedListing(FolderItemImp* folder, const PluginPackage& package);

// Walks one plug-in folder: sets the loader's name to the folder's name, makes a definition per
// library position over the target folders (the Windows library of each is loaded), hands them
// to the loader, and keeps the folder's help. True when the loader then holds a definition and
// the Windows libraries of this folder started.
bool LoadPackageFolder(PortageLoader* loader, FolderItemImp* folder, const Counted<PluginPackage>& package);

// Marks the definitions of definitions (made on demand, one per position) present for target,
// loading each library when load is set; a library that fails to start is marked absent. True
// when any entry counted as present.
bool LoadTargetFolder(PortageLoader* loader, FolderItemImp* folder, const Counted<PluginPackage>& package,
                      std::vector<Counted<PluginDefinition>>& definitions, int32_t target, bool load);
