// PluginPackage: what a plug-in location is (PackageKind, decided by PackageKindOf alone), and a
// package opened for loading (a folder, a zip archive or a virtual volume), shared by the loader
// that opened it and by every definition made from it.
//
// Reference-counted, held through Counted<PluginPackage> (Counted.h): the last handle destroys the
// package with the file items it holds. Files inside a package that NeedsExtraction are not plain
// disk files and must be copied out before Windows can load them.
//
//   kind            location     root                                    needs extraction
//   folder          the folder   the folder                              no
//   zip archive     the file     the archive's root or its one wrapper   yes
//   virtual volume  the file     the volume's root folder                yes (volume is set)
#pragma once

#include <cstdint>
#include <memory>

#include "Counted.h"
#include "FolderItemImp/FolderItemImp.h"

class VHFS;

enum class PackageKind : uint8_t {
    kNotPackage,
    kFolder,       // a folder named "*.tarn_plugin"
    kZip,          // a file named "*.tarn_plugin", read as a zip archive
    kVolume,       // a file named "*.qzx", read as a virtual volume
    kBareLibrary,  // a file named "*.dll", loaded on its own
};

// The kind's name for reports: "none", "folder", "zip", "volume", "library".
const char* PackageKindName(PackageKind kind);

// What item is, by its name (letter case aside) and whether it is a folder; nothing is read from
// it. A ".tarn_plugin" folder is a folder package and any other existing ".tarn_plugin" item a
// zip archive; an item named ".qzx" or ".dll" that is no folder is a volume or a bare library
// whether or not it exists. Everything else, a null item and a missing ".tarn_plugin" included,
// is no package. Whether the contents fit the kind is for opening to find out.
PackageKind PackageKindOf(FolderItemImp* item);

class PluginPackage : public CountedObject {
public:
    // Takes over both items (either may be null).
    PluginPackage(PackageKind kind, FolderItemImp* location, FolderItemImp* root);

    // Zip and volume entries are no disk files.
    bool NeedsExtraction() const { return kind != PackageKind::kFolder; }

    const PackageKind kind;
    const ItemPointer location;  // the package file or folder itself
    const ItemPointer root;      // the folder whose entries are the plug-in folders
    // The volume behind root for a volume package, owned by the package and destroyed before
    // root; folders of a volume list every entry in stored order.
    std::unique_ptr<VHFS> volume;

private:
    friend struct CountTraits<PluginPackage>;
    ~PluginPackage();
};
