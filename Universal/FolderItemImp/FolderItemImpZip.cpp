/*
 * Opens a zip archive from another file item's stream and hands out its entries as file items.
 * OpenZipArchive gives the root, and Parent, Child and Item step from there through the node tree
 * the archive built when it was opened, each making a new item for the caller. Only OpenStream
 * goes on to member data.
 */
#include "FolderItemImpZip.h"

#include <new>

#include "PluginRuntimeError.h"
#include "UniversalReportSources.h"
#include "ZipMemberStream.h"

namespace {

constexpr const char* kSource = kFolderItemImpZipSource;
constexpr int32_t kReadOnlyMode = 1;

// Names are tagged UTF-8 whatever the entry's flags say.
EncodedString NodeName(const ZipNode& node)
{
    return EncodedString::Create(node.name.data(), kEncodingUTF8, static_cast<int32_t>(node.name.size()));
}

}  // namespace

FolderItemImp* OpenZipArchive(FolderItemImp* zipFile, ZipRejection* rejection)
{
    if (!zipFile) {
        PluginRuntimeError(kSource, __LINE__, "zipFile");
        if (rejection)
            *rejection = ZipRejection::kNoStream;
        return nullptr;
    }
    // Running out of memory anywhere on the way refuses the archive like any damage does.
    ByteStream* stream = nullptr;
    try {
        stream = zipFile->OpenStream(kReadOnlyMode);
    } catch (const std::bad_alloc&) {
        if (rejection)
            *rejection = ZipRejection::kOutOfMemory;
        return nullptr;
    }
    // Open takes over the stream, a null one included, and deletes it on failure, so no path here
    // frees it.
    Counted<ZipArchive> archive = ZipArchive::Open(stream, rejection);
    if (!archive)
        return nullptr;
    FolderItemImp* root = new (std::nothrow) FolderItemImpZip(*archive, archive->Root());
    if (!root && rejection)
        *rejection = ZipRejection::kOutOfMemory;
    return root;
}

// The node is kept by reference and must belong to this archive, whose shared count keeps it
// alive.
FolderItemImpZip::FolderItemImpZip(ZipArchive& archive, const ZipNode& node)
    : mArchive(Counted<ZipArchive>::Share(&archive)), mNode(node)
{}

FolderItemImp* FolderItemImpZip::Clone() { return new FolderItemImpZip(*mArchive, mNode); }

EncodedString FolderItemImpZip::Name() { return NodeName(mNode); }

ByteStream* FolderItemImpZip::OpenStream(int32_t mode)
{
    // Only the low two bits of mode count: 5 passes as 1, while 2 gives null.
    if (mNode.isFolder || (mode & 3) != kReadOnlyMode)
        return nullptr;
    return ZipMemberStream::Open(*mArchive, mNode);
}

FolderItemImp* FolderItemImpZip::Parent()
{
    return mNode.parent ? new FolderItemImpZip(*mArchive, *mNode.parent) : nullptr;
}

FolderItemImp* FolderItemImpZip::Child(const EncodedString& name, int32_t)
{
    if (!mNode.isFolder)
        return nullptr;
    // Among entries of the same name the first in directory order wins; later ones are reached
    // through Item.
    for (const ZipNode* child : mNode.children) {
        if (Compare(NodeName(*child), name) == 0)
            return new FolderItemImpZip(*mArchive, *child);
    }
    return nullptr;
}

int32_t FolderItemImpZip::Count() { return static_cast<int32_t>(mNode.children.size()); }

FolderItemImp* FolderItemImpZip::Item(int32_t index, int32_t)
{
    // The cast turns a negative index into a huge one, -1 into 4294967295, so one comparison
    // rejects both ends.
    if (!mNode.isFolder || static_cast<uint32_t>(index) >= mNode.children.size())
        return nullptr;
    return new FolderItemImpZip(*mArchive, *mNode.children[index]);
}
