// PluginPackage: a plug-in package opened for loading (a folder, a zip archive or a virtual
// volume), shared by the loader that opened it and by every definition made from it.
//
// Reference-counted: a new package holds one reference for its creator; Retain adds one, Release
// drops one and destroys the package, with the file items it holds, at the last. Files inside a
// package whose needsExtraction is set are not plain disk files and must be copied out before
// Windows can load them.
//
//   kind            location     root                                    needsExtraction
//   folder          the folder   the folder                              false
//   zip archive     the file     the archive's root or its one wrapper   true
//   virtual volume  the file     the volume's root folder                true (and ownsVolume)
#pragma once

#include <cstdint>

class FolderItemImp;
class VHFS;

class PluginPackage {
public:
    // Takes over both items (either may be null).
    PluginPackage(FolderItemImp* location, FolderItemImp* root, bool needsExtraction);
    PluginPackage(const PluginPackage&) = delete;
    PluginPackage& operator=(const PluginPackage&) = delete;

    void Retain() { ++refCount; }
    void Release();

    int32_t refCount = 1;
    FolderItemImp* location;  // the package file or folder itself
    FolderItemImp* root;      // the folder whose entries are the plug-in folders
    bool needsExtraction;
    // root belongs to a volume the package opened: folders list every entry in stored order.
    bool ownsVolume = false;
    // The volume behind root when ownsVolume is set; destroyed before root.
    VHFS* volume = nullptr;

private:
    ~PluginPackage();
};
