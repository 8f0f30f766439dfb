/*
 * Presents entries of a virtual volume as file items by turning calls into operations on the
 * volume's catalog records. An item holds a folder record and a name; Record() resolves the two to
 * the entry's current record, where type 0 stands for "no entry", and queries and changes start
 * from that result. Creation goes through SurelyAbsent() instead, which tells a missing entry from
 * a folder that could not be read. The volume pointer is borrowed, so the volume must outlive its
 * items.
 */
#include "FolderItemImpVirtual.h"

#include <cmath>
#include <memory>
#include <vector>

#include "PluginRuntimeError.h"
#include "UniversalReportSources.h"
#include "VirtualVolumes/VolumeForkStream.h"

namespace {
constexpr const char* kSource = kFolderItemImpVirtualSource;
}

FolderItemImpVirtual::FolderItemImpVirtual(VHFS* volume, const CatalogRecord& rootRecord)
    : mVolume(volume), mSelf(true)
{
    if (rootRecord.nodeId != kRootNodeId) {
        PluginRuntimeError(kSource, __LINE__, "0");
        return;
    }
    mFolder = rootRecord;
    mName = rootRecord.name;
}

// The meaning of folder depends on self: with self true it is the item's own record, otherwise the
// record of the folder that contains name. Nothing is looked up here, so the entry need not exist.
FolderItemImpVirtual::FolderItemImpVirtual(VHFS* volume, const EncodedString& name,
                                           const CatalogRecord& folder, bool self)
    : mVolume(volume), mName(name), mFolder(folder), mSelf(self)
{}

FolderItemImp* FolderItemImpVirtual::Clone()
{
    return new FolderItemImpVirtual(mVolume, mName, mFolder, mSelf);
}

// A folder that cannot be listed gives the same empty record as a name that is not found. Code
// that must tell the two apart uses SurelyAbsent().
CatalogRecord FolderItemImpVirtual::Record()
{
    if (!mVolume)
        return {};
    // A self item answers from its stored record without reading the volume.
    if (mSelf)
        return mFolder;
    std::vector<CatalogRecord> children;
    if (!mVolume->ListFolder(mFolder, children))
        return {};
    for (CatalogRecord& child : children)
        if (CompareNoCase(child.name, mName) == 0)
            return std::move(child);
    return {};
}

// Compares the number of child ids with the number of records listed. With 5 ids but 4 records,
// one entry stayed unread and might bear the name, so the answer is false.
bool FolderItemImpVirtual::SurelyAbsent()
{
    std::vector<int32_t> ids;
    std::vector<CatalogRecord> children;
    if (!mVolume || mSelf || mVolume->ReadChildIds(mFolder.nodeId, ids) != VHFS::FolderData::kRead ||
        !mVolume->ListFolder(mFolder, children) || children.size() != ids.size())
        return false;
    for (const CatalogRecord& child : children)
        if (CompareNoCase(child.name, mName) == 0)
            return false;
    return true;
}

FolderItemImpVirtual* FolderItemImpVirtual::Entry(const CatalogRecord& folder, const EncodedString& name)
{
    return new FolderItemImpVirtual(mVolume, name, folder, false);
}

bool FolderItemImpVirtual::Exists() { return Record().type != 0; }

bool FolderItemImpVirtual::IsDirectory() { return Record().type == kFolderType; }

bool FolderItemImpVirtual::SetName(const EncodedString& name)
{
    // A change of case alone, such as "readme" to "README", skips the test for a clash, because
    // the entry found under the new name would be this one.
    CatalogRecord record = Record();
    if (record.type == 0)
        return false;
    // A name another entry of the folder has (or may have: the folder could not be read whole)
    // would hide one of the two.
    if (!mSelf && CompareNoCase(name, mName) != 0 &&
        !FolderItemImpVirtual(mVolume, name, mFolder, false).SurelyAbsent())
        return false;
    if (!mVolume->RenameEntry(record, name))
        return false;
    // Record() finds the entry by mName, so the item would lose its entry if the old name stayed.
    mName = record.name;
    // A self item answers from mFolder, so that copy has to carry the new name as well.
    if (mSelf)
        mFolder.name = record.name;
    return true;
}

// Builds the path from the bottom up: for "c.txt" in folder "b" of root "Vol" it grows from
// "c.txt" to "b/c.txt" to "Vol/b/c.txt", and ends when the root gives no parent.
EncodedString FolderItemImpVirtual::NativePath()
{
    EncodedString path = mName;
    std::unique_ptr<FolderItemImp> parent(Parent());
    // Every folder reached from the root leads back to it; the bound only guards the loop.
    for (int depth = 0; parent && depth < 65536; ++depth) {
        EncodedString above = parent->Name();
        above.Append("/");
        above.Append(path);
        path = above;
        // Parent() runs before reset() destroys the item it is called on.
        parent.reset(parent->Parent());
    }
    return path;
}

uint32_t FolderItemImpVirtual::MacType()
{
    const CatalogRecord record = Record();
    return record.type != 0 ? record.type : kUnknownFourCharCode;
}

bool FolderItemImpVirtual::SetMacType(uint32_t code)
{
    CatalogRecord record = Record();
    // A type other than 0 also proves that mVolume is set, since Record() gives an empty record
    // without a volume; the tests must stay in this order.
    return record.type != 0 && record.type != kFolderType && mVolume->SetEntryType(record, code);
}

double FolderItemImpVirtual::Date(bool created)
{
    const CatalogRecord record = Record();
    NodeInfo info;
    if (record.type == 0 || !mVolume->GetNodeInfo(record, info))
        return 0;
    return created ? info.creationDate : info.modificationDate;
}

double FolderItemImpVirtual::CreationDate() { return Date(true); }
double FolderItemImpVirtual::ModificationDate() { return Date(false); }

// Reads the whole node information, lets change alter it and writes it back, so the fields change
// leaves alone keep their values. Folders and missing entries are refused.
template <typename Change>
bool FolderItemImpVirtual::ChangeFileInfo(Change change)
{
    const CatalogRecord record = Record();
    NodeInfo info;
    if (record.type == 0 || record.type == kFolderType || !mVolume->GetNodeInfo(record, info))
        return false;
    change(info);
    return mVolume->SetNodeInfo(info);
}

bool FolderItemImpVirtual::SetCreationDate(double seconds)
{
    return ChangeFileInfo([seconds](NodeInfo& info) { info.creationDate = seconds; });
}

bool FolderItemImpVirtual::SetModificationDate(double seconds)
{
    return ChangeFileInfo([seconds](NodeInfo& info) { info.modificationDate = seconds; });
}

int64_t FolderItemImpVirtual::Length()
{
    const CatalogRecord record = Record();
    NodeInfo info;
    if (record.type == 0 || !mVolume->GetNodeInfo(record, info))
        return 0;
    // A damaged length field must not become an undefined conversion.
    if (!(info.dataLength >= 0) || info.dataLength > 9.0e18)
        return 0;
    // The range test above is written negated so that a NaN fails it too. 9.0e18 is below the
    // int64_t limit of about 9.22e18, which keeps this cast defined.
    return static_cast<int64_t>(info.dataLength);
}

bool FolderItemImpVirtual::SetLength(int64_t length)
{
    // The length is held as a double, which is exact for whole numbers up to 2^53.
    return ChangeFileInfo([length](NodeInfo& info) { info.dataLength = static_cast<double>(length); });
}

// For a named entry this is the id of the folder that holds it, not the entry's own id; a self
// item gives its own.
int32_t FolderItemImpVirtual::FolderID()
{
    const CatalogRecord record = Record();
    if (record.type == 0)
        return 0;
    return record.nodeId == kRootNodeId ? kRootNodeId : mFolder.nodeId;
}

ByteStream* FolderItemImpVirtual::OpenStream(int32_t)
{
    const CatalogRecord record = Record();
    if (record.type == 0 || record.type == kFolderType)
        return nullptr;
    ByteStream* stream = mVolume->OpenFork(record);
    if (stream) {
        stream->SetBigEndian();
        stream->swapsDoubles = true;
    }
    return stream;
}

FolderItemImp* FolderItemImpVirtual::Parent()
{
    if (!mVolume || mSelf || mFolder.type == 0)
        return nullptr;
    // Whatever the root's own parent field holds, the folder above a first-level entry is the
    // root itself.
    if (mFolder.nodeId != kRootNodeId) {
        // The parent is expressed as a named entry of the folder above it, so later calls on it
        // look it up afresh. If that folder's record cannot be had, the self item below stands in.
        CatalogRecord above = mVolume->GetParentRecord(mFolder);
        if (above.type != 0)
            return Entry(above, mFolder.name);
    }
    return new FolderItemImpVirtual(mVolume, mFolder.name, mFolder, true);
}

FolderItemImp* FolderItemImpVirtual::Child(const EncodedString& name, int32_t)
{
    const CatalogRecord record = Record();
    return record.type == kFolderType ? Entry(record, name) : nullptr;
}

int32_t FolderItemImpVirtual::Count()
{
    const CatalogRecord record = Record();
    std::vector<CatalogRecord> children;
    if (record.type != kFolderType || !mVolume->ListFolder(record, children))
        return 0;
    return static_cast<int32_t>(children.size());
}

FolderItemImp* FolderItemImpVirtual::Item(int32_t index, int32_t)
{
    const CatalogRecord record = Record();
    std::vector<CatalogRecord> children;
    if (record.type != kFolderType || !mVolume->ListFolder(record, children) ||
        static_cast<uint32_t>(index) >= children.size())
        return nullptr;
    // The item keeps the name and not the index, so it still finds its entry after others are
    // added or removed.
    return Entry(record, children[index].name);
}

bool FolderItemImpVirtual::CreateAsFolder()
{
    // This is also false for a self item and without a volume, so mVolume can be used below.
    if (!SurelyAbsent())
        return false;
    return mVolume->CreateFolderEntry(mFolder, mName).type != 0;
}

ByteStream* FolderItemImpVirtual::CreateBinaryFile(const EncodedString&)
{
    if (!SurelyAbsent())
        return nullptr;
    const CatalogRecord record = mVolume->CreateFileEntry(mFolder, mName, kUnknownFourCharCode);
    if (record.type == 0)
        return nullptr;
    VolumeForkStream* stream = mVolume->OpenFork(record);
    // No entry is left behind for a file that could not be opened to be written.
    if (!stream)
        mVolume->DeleteEntry(record);
    return stream;
}

bool FolderItemImpVirtual::Delete()
{
    const CatalogRecord record = Record();
    return record.type != 0 && mVolume->DeleteEntry(record);
}

bool FolderItemImpVirtual::MoveTo(FolderItemImp* destination)
{
    if (!mVolume || !destination)
        return false;
    if (destination == this)
        return true;
    auto* target = dynamic_cast<FolderItemImpVirtual*>(destination);
    // Records cannot move between volumes, so the bytes are copied, and the source is deleted only
    // once the copy succeeded.
    if (!target || target->mVolume != mVolume)
        return CopyTo(destination) && Delete();
    const CatalogRecord record = Record();
    if (record.type == 0)
        return false;
    if (target->IsDirectory())
        return mVolume->MoveEntry(record, target->Record());
    if (target->Exists() && !target->Delete())
        return false;
    std::unique_ptr<FolderItemImp> parent(target->Parent());
    auto* folder = dynamic_cast<FolderItemImpVirtual*>(parent.get());
    if (!folder)
        return false;
    // Moving "a.txt" onto the target "b/c.txt" first puts "a.txt" into "b" and then renames it to
    // "c.txt".
    CatalogRecord moved = record;
    return mVolume->MoveEntry(record, folder->Record()) && mVolume->RenameEntry(moved, target->Name());
}
