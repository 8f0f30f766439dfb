// FolderItemImpVirtual: an entry of a virtual volume (VHFS.h) as a file item. An item is either a
// folder named by its own record (the self flag: the root, and the folder a first-level entry's
// Parent gives) or the entry called name inside a folder record; that entry need not exist yet.
//
// Every query looks the entry up afresh: it lists the containing folder and takes the first child
// whose name equals the item's without regard to case, so walking a folder of n entries and
// querying each costs on the order of n^2 node reads. Unlike zip items, volume items can be
// created, renamed, moved, rewritten and deleted. Items never own the volume: whoever made the
// root keeps the volume and destroys it, after every stream of it is closed. LastErrorCode is
// never set.
#pragma once

#include "FolderItemImp.h"
#include "VirtualVolumes/VHFS.h"

class FolderItemImpVirtual final : public FolderItemImp {
public:
    // The root item of volume; rootRecord must be node 2 (otherwise "0" is reported and the item
    // has an empty record, so that every query fails).
    FolderItemImpVirtual(VHFS* volume, const CatalogRecord& rootRecord);
    FolderItemImpVirtual(VHFS* volume, const EncodedString& name, const CatalogRecord& folder, bool self);

    VHFS* Volume() const { return mVolume; }

    FolderItemImp* Clone() override;
    bool Exists() override;
    bool IsDirectory() override;
    bool IsVirtual() override { return true; }
    EncodedString Name() override { return mName; }
    bool SetName(const EncodedString& name) override;
    // The names from the root down, joined with "/".
    EncodedString NativePath() override;
    uint32_t MacType() override;
    bool SetMacType(uint32_t code) override;
    double CreationDate() override;
    bool SetCreationDate(double seconds) override;
    double ModificationDate() override;
    bool SetModificationDate(double seconds) override;
    int32_t FolderID() override;
    int64_t Length() override;
    // The data length only; no block is given back.
    bool SetLength(int64_t length) override;
    // Files only; whatever the mode, the stream reads and writes (big-endian typed helpers).
    ByteStream* OpenStream(int32_t mode) override;
    FolderItemImp* Parent() override;
    FolderItemImp* Child(const EncodedString& name, int32_t flags) override;
    int32_t Count() override;
    FolderItemImp* Item(int32_t index, int32_t flags) override;
    bool CreateAsFolder() override;
    // A new, empty file of type "????" open for writing; null when the entry exists already.
    ByteStream* CreateBinaryFile(const EncodedString& typeCode) override;
    bool Delete() override;
    bool MoveTo(FolderItemImp* destination) override;

private:
    // The item's record now: the folder record itself, or the named child of it (type 0 if none).
    CatalogRecord Record();
    // True when the item names an entry its folder was read whole without finding: only then is
    // the entry made, so that a folder that could not be read is never given a second entry of a
    // name it holds.
    bool SurelyAbsent();
    FolderItemImpVirtual* Entry(const CatalogRecord& folder, const EncodedString& name);
    // Changes one field of a file's node information.
    template <typename Change>
    bool ChangeFileInfo(Change change);
    double Date(bool created);

    VHFS* mVolume;
    EncodedString mName;
    CatalogRecord mFolder;
    bool mSelf;
};
