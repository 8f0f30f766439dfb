// PackageSurvey: one walk over a package's files, before anything is loaded, gathering what the
// file checks (FileChecks.cpp) judge and the direct load (DirectLoad.h) loads: what kind of
// package the path is, its plug-in folders, and every library in their "Build Resources/Windows"
// with what its headers say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AsciiCase.h"
#include "Counted.h"
#include "FolderItemImp/FolderItemImp.h"
#include "LibraryImage.h"
#include "PackageLayout.h"
#include "PluginPackage.h"

constexpr char kEntryName[] = "TULEPluginMain";

// A library found by the walk over the package's files, with what its headers said.
struct LibraryFile {
    std::string label;  // "Swatch/Build Resources/Windows/Swatch.dll", or the bare library's name
    std::string name;   // the file name alone
    ItemPointer item;
    bool readWhole = false;      // false: it could not be read whole (or is larger than the limit)
    std::vector<uint8_t> bytes;  // when read whole: its bytes, which the direct load copies to disk
    LibraryImage image;
    std::vector<std::string> missingImports;  // imported DLLs this machine lacks (x86 DLLs only)

    // A 32-bit Windows DLL.
    bool IsX86Dll() const;
    bool ExportsEntry() const;
    // Whether it passed every check before loading, so that it is worth loading.
    bool Loadable() const;
};

struct PluginFolder {
    std::string name;  // as shown, with U+FFFD for what is not UTF-8
    ItemPointer item;
    bool hasBuildResources = false;
    size_t libraries = 0;  // files in "Build Resources/Windows"
};

struct Survey {
    std::string location;  // as given, UTF-8
    bool exists = false;
    std::string fileName;  // the last part of the path, as the file system gives it
    // What the path is; kNotPackage too for a package that would not open (reason says why).
    PackageKind kind = PackageKind::kNotPackage;
    std::string reason;
    // What the path's name says it is, and whether, read as that, it only lacked a plug-in folder.
    PackageKind named = PackageKind::kNotPackage;
    bool noPluginFolder = false;
    // Items of a volume name the volume their package owns, so the package outlives them.
    Counted<PluginPackage> package;
    std::vector<PluginFolder> folders;
    std::vector<LibraryFile> libraries;

    bool Recognised() const { return kind != PackageKind::kNotPackage; }
    size_t LoadableLibraries() const;
};

Survey SurveyFiles(const std::string& location);

// The whole of a file of at most limit bytes; none when it is larger or cannot be read.
std::optional<std::vector<uint8_t>> ReadWhole(FolderItemImp* file, int64_t limit);
std::string Utf8Name(FolderItemImp* item);
bool IsFolder(const ItemPointer& item);
