// FolderItemImpWin32: a file item naming a native Windows path. The path is its only identity and
// nothing is cached: every query asks the file system again, so an item stays valid whether or
// not its file exists.
//
// The stored path is UTF-8, expanded to its long-name form when the file exists, and never ends
// in a backslash; a volume root is stored as C: or \\server\share. Paths of 260 bytes or more
// reach Windows in the long-path form (Win32Path.h).
#pragma once

#include "FolderItemImp.h"

class FolderItemImpWin32 : public FolderItemImp {
public:
    // path may carry any encoding tag. volumeRootHint marks the item as a volume root even when
    // its text does not say so (Parent uses it for the volume of a path).
    explicit FolderItemImpWin32(const EncodedString& path, bool volumeRootHint = false);
    // An item for a UTF-8 path already in its long-name form, without a trailing backslash and
    // not a volume root, stored as it stands: no file-system call is made. Expanding a path asks
    // Windows about every one of its folders, which a caller making many items in one folder of
    // known long form can spare.
    static FolderItemImpWin32* ForLongPath(const EncodedString& path);
    ~FolderItemImpWin32() override;

    FolderItemImp* Clone() override;
    bool Exists() override;
    bool IsAlias() override;
    bool IsDirectory() override;
    EncodedString Name() override;
    bool SetName(const EncodedString& name) override;
    // The path, with a backslash after a folder (C:\, C:\Dir\).
    EncodedString NativePath() override;
    bool Visible() override;
    bool SetVisible(bool visible) override;
    bool Locked() override;
    bool SetLocked(bool locked) override;
    EncodedString SaveInfo(FolderItemImp* relativeTo, int32_t kind) override;
    EncodedString ShortPath() override;
    EncodedString URLPath() override;
    double CreationDate() override;
    bool SetCreationDate(double seconds) override;
    double ModificationDate() override;
    bool SetModificationDate(double seconds) override;
    int32_t Tag() override;
    bool SetTag(int32_t tag) override;
    bool IsReadable() override;
    bool IsWriteable() override;
    int64_t Length() override;
    ByteStream* OpenStream(int32_t mode) override;
    ByteStream* OpenStreamExclusive(int32_t mode) override;
    FolderItemImp* Parent() override;
    // Null as well for a name that is not a single path component (".", "..", or one holding a
    // backslash or slash), so a name taken from elsewhere never leads out of this folder.
    FolderItemImp* Child(const EncodedString& name, int32_t flags) override;
    // Entries other than "." and "..", in the order the file system gives them.
    int32_t Count() override;
    FolderItemImp* Item(int32_t index, int32_t flags) override;
    // A shortcut's target, or a copy of this item when it is no shortcut.
    FolderItemImp* ResolveAlias(int32_t flags) override;
    bool CreateAsFolder() override;
    ByteStream* CreateBinaryFile(const EncodedString& typeCode) override;
    bool Delete() override;
    // Never overwrites an existing file.
    bool CopyTo(FolderItemImp* destination) override;
    // The item keeps its old path.
    bool MoveTo(FolderItemImp* destination) override;
    bool Launch(const EncodedString& arguments, bool activate) override;
    bool MoveToTrash() override;
    void SetPath(const EncodedString& path) override;

    const EncodedString& Path() const { return mPath; }
    bool IsVolumeRoot() const { return mVolumeRoot; }

private:
    struct Copy {};
    FolderItemImpWin32(Copy, const EncodedString& path, bool volumeRoot);

    // A DataFile on the path (OpenDataFile flags); a failure keeps the raw Win32 code.
    ByteStream* OpenFile(int32_t flags);
    // The creation or last-write time as a seconds value; 0 when the entry is not found.
    double FileDate(bool creation);
    bool SetFileDate(bool creation, double seconds);
    EncodedString ShortcutTarget(bool resolve);
    bool AccessCheck(uint32_t access);
    // The path of a copy or move target: the destination's native path, plus this item's name
    // when the destination is a folder.
    EncodedString TargetPath(FolderItemImp& destination);
    FolderItemImp* MaybeResolved(FolderItemImpWin32* item, int32_t flags);

    int32_t mTag = 0;
    EncodedString mPath;
    bool mVolumeRoot = false;
};

// The user's temporary folder, or null when Windows gives none.
FolderItemImp* TemporaryFolder();
