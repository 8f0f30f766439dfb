// FolderItemImpZip: one entry of a zip archive (ZipArchive.h) as a read-only file item. Folders
// list their children in directory order; files open as ZipMemberStreams. Each item holds one
// reference on its archive, so the archive stays open while any item or member stream of it lives.
//
// Exists is always true, NativePath is the entry's own name (no platform path exists), Length is
// the uncompressed size, and every writing operation keeps the failing default. Child matches names
// exactly, letter case included. LastErrorCode is never set.
#pragma once

#include "FolderItemImp.h"
#include "ZipArchive.h"

class FolderItemImpZip final : public FolderItemImp {
public:
    FolderItemImpZip(ZipArchive& archive, const ZipNode& node);

    FolderItemImp* Clone() override;
    bool Exists() override { return true; }
    bool IsDirectory() override { return mNode.isFolder; }
    EncodedString Name() override;
    EncodedString NativePath() override { return Name(); }
    bool IsWriteable() override { return false; }
    int64_t Length() override { return mNode.uncompressedSize; }
    // Mode 1 (read-only) on a file only; anything else gives null.
    ByteStream* OpenStream(int32_t mode) override;
    FolderItemImp* Parent() override;
    FolderItemImp* Child(const EncodedString& name, int32_t flags) override;
    int32_t Count() override;
    FolderItemImp* Item(int32_t index, int32_t flags) override;

private:
    Counted<ZipArchive> mArchive;
    const ZipNode& mNode;
};

// The root folder of the zip archive that zipFile's read-only stream holds; null when zipFile is
// null, cannot be opened or is not an archive this reader accepts, and *rejection (when given)
// says why.
FolderItemImp* OpenZipArchive(FolderItemImp* zipFile, ZipRejection* rejection = nullptr);
