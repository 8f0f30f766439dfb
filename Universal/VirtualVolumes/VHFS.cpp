/*
 * Keeps a tree of folders and files in a block-store volume, one internal file per node, starting
 * with a fixed head; a folder follows its head with a child count and child ids. Membership is
 * stored twice, in the folder's id list and in the child's parent field, and a listing shows a
 * node only where both agree. Creating, moving and deleting therefore write in a fixed order and
 * undo earlier steps when a later one fails. A Node holds the internal file open for a scope,
 * which has to end before the core will delete that file.
 */
#include "VHFS.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "PluginRuntimeError.h"
#include "TextEncodingUtil.h"
#include "UniversalReportSources.h"
#include "VolumeForkStream.h"

namespace {

constexpr const char* kSource = kVHFSSource;
// Byte positions in a node's internal file. The name's 224 bytes run from 32 to 255, so the child
// count at 256 follows directly. A folder's data length counts from there: 4 bytes for the count
// and 4 for each id.
constexpr double kLengthField = 0;
constexpr double kTypeField = 8;
constexpr double kParentField = 12;
constexpr double kCreatedField = 16;
constexpr double kModifiedField = 24;
constexpr double kNameField = 32;
constexpr double kChildCountField = 256;
constexpr double kChildIdsField = 260;

// Keeps ids below the root, including internal file 1 with the block map, from being opened as
// nodes.
bool IsNodeId(int32_t id) { return id >= kRootNodeId; }
bool IsFileType(uint32_t type) { return type != 0 && type != kFolderType; }

// One node opened for the length of a scope.
class Node {
public:
    // A bad id or a refused open leaves the handle at -1, and the accessors then fail without
    // touching the core, so callers can chain them with && and test only the final result.
    Node(VFSCore& core, int32_t id) : mCore(core), mHandle(IsNodeId(id) ? core.OpenFile(id) : -1) {}
    ~Node()
    {
        if (mHandle >= 0)
            mCore.CloseFile(mHandle);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    bool IsOpen() const { return mHandle >= 0; }
    bool Int32At(double position, int32_t& value)
    {
        return IsOpen() && mCore.SetFilePosition(mHandle, position) && mCore.ReadFileInt32(mHandle, value);
    }
    bool TypeAt(uint32_t& type)
    {
        int32_t value = 0;
        if (!Int32At(kTypeField, value))
            return false;
        type = static_cast<uint32_t>(value);
        return true;
    }
    bool DoubleAt(double position, double& value)
    {
        return IsOpen() && mCore.SetFilePosition(mHandle, position) && mCore.ReadFileDouble(mHandle, value);
    }
    bool BytesAt(double position, void* buffer, int32_t count)
    {
        // ReadBytes replaces this with the count it read; a short read counts as a failure.
        int32_t actual = count;
        return IsOpen() && mCore.SetFilePosition(mHandle, position) &&
               mCore.ReadBytes(mHandle, &actual, buffer) && actual == count;
    }
    bool PutInt32At(double position, int32_t value)
    {
        return IsOpen() && mCore.SetFilePosition(mHandle, position) && mCore.WriteFileInt32(mHandle, value);
    }
    bool PutDoubleAt(double position, double value)
    {
        return IsOpen() && mCore.SetFilePosition(mHandle, position) && mCore.WriteFileDouble(mHandle, value);
    }
    bool PutBytesAt(double position, const void* bytes, int32_t count)
    {
        return IsOpen() && mCore.SetFilePosition(mHandle, position) &&
               mCore.WriteBytes(mHandle, bytes, count);
    }
    int16_t Handle() const { return mHandle; }

private:
    VFSCore& mCore;
    int16_t mHandle;
};

// The 224 bytes of a name field: at most 223 bytes of the name, zero-filled.
void NameField(const EncodedString& name, char (&field)[kNodeNameField])
{
    // The limit is one byte less than the field, so the last byte stays zero and ends the string
    // even for a name that was cut. The cut counts bytes, not characters.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.Data(), std::min<uint32_t>(name.Length(), kNodeNameLimit));
}

// Assembles an id from raw bytes, lowest byte first: 2 is stored as 00 00 00 02 when big-endian,
// where i = 0 takes bytes[3], and as 02 00 00 00 otherwise. Needed where ids are read in bulk
// instead of through ReadFileInt32.
int32_t DecodeId(const uint8_t* bytes, bool bigEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(bytes[bigEndian ? 3 - i : i]) << (8 * i);
    return static_cast<int32_t>(value);
}

}  // namespace

VHFS::VHFS(VFSCore* core, VolumeClock clock) : mCore(core), mClock(clock) {}

VHFS::~VHFS() = default;

// Returns an object even when the volume could not be opened; IsOpen tells. The byte order is set
// first because the core's constructor already reads the stream.
VHFS* VHFS::Open(ByteStream* stream, VolumeClock clock)
{
    if (stream)
        stream->SetBigEndian();
    return new VHFS(new VFSCore(stream), clock);
}

// Takes over the stream: a failed format deletes it here, and from Open on the volume owns it. It
// must arrive empty and set to big-endian, since formatting happens before Open sets the order.
VHFS* VHFS::Create(ByteStream* stream, const EncodedString& rootName, VolumeClock clock)
{
    if (!stream)
        return nullptr;
    if (!VFSCore::FormatVolume(*stream)) {
        delete stream;
        return nullptr;
    }
    auto volume = std::unique_ptr<VHFS>(Open(stream, clock));
    // The fresh volume hands out its first free id here, so the root must be created before any
    // other node.
    if (!volume->IsOpen() || volume->mCore->NewFile() != kRootNodeId)
        return nullptr;
    const double now = clock ? clock() : 0;
    char name[kNodeNameField];
    NameField(ToUTF8(rootName), name);
    // Declared after volume, so an early return closes this handle before the core is destroyed.
    Node root(*volume->mCore, kRootNodeId);
    // The root has no folder above it; its parent field names no node.
    if (!root.PutDoubleAt(kLengthField, 4) ||
        !root.PutInt32At(kTypeField, static_cast<int32_t>(kFolderType)) ||
        !root.PutInt32At(kParentField, 0) || !root.PutDoubleAt(kCreatedField, now) ||
        !root.PutDoubleAt(kModifiedField, now) || !root.PutBytesAt(kNameField, name, sizeof name) ||
        !root.PutInt32At(kChildCountField, 0))
        return nullptr;
    return volume.release();
}

bool VHFS::ReadNodeHead(int32_t nodeId, uint32_t& type, int32_t& parent, EncodedString& name)
{
    // Type, parent, dates and name in one read: a listing does this for every child.
    constexpr int32_t kHeadLength = kNodeNameField + 24;
    // The 248 bytes start at the type field, which puts the parent at 4 and the name at 32 - 8 =
    // 24. The extra zero byte stops strlen even when a damaged name fills its field without a
    // terminator.
    uint8_t head[kHeadLength + 1] = {};
    Node node(*mCore, nodeId);
    if (!node.BytesAt(kTypeField, head, kHeadLength))
        return false;
    // The same rule the core's File* helpers follow: big-endian from version 3 on.
    const bool bigEndian = mCore->Version() > 2;
    type = static_cast<uint32_t>(DecodeId(head, bigEndian));
    parent = DecodeId(head + 4, bigEndian);
    const char* field = reinterpret_cast<const char*>(head + 24);
    name = EncodedString::Create(field, kEncodingUTF8, static_cast<int32_t>(std::strlen(field)));
    return true;
}

bool VHFS::ReadParentId(int32_t nodeId, int32_t& parent)
{
    Node node(*mCore, nodeId);
    return node.Int32At(kParentField, parent);
}

// Leaves type and name untouched when the node cannot be read. Callers here pass a fresh record
// and recognise failure by its type.
void VHFS::FillRecord(CatalogRecord* ioRef)
{
    if (!ioRef) {
        PluginRuntimeError(kSource, __LINE__, "ioRef");
        return;
    }
    uint32_t type = 0;
    int32_t parent = 0;
    EncodedString name;
    if (IsOpen() && ReadNodeHead(ioRef->nodeId, type, parent, name)) {
        ioRef->type = type;
        ioRef->name = name;
    }
}

CatalogRecord VHFS::RootRecord()
{
    CatalogRecord root;
    root.nodeId = kRootNodeId;
    FillRecord(&root);
    return root;
}

// Tells a folder that cannot be read, or is no folder on the volume, from one whose count
// contradicts its data length. ids is empty unless the result is kRead.
VHFS::FolderData VHFS::ReadChildIds(int32_t folderId, std::vector<int32_t>& ids)
{
    ids.clear();
    if (!IsOpen())
        return FolderData::kUnreadable;
    Node node(*mCore, folderId);
    double dataLength = 0;
    uint32_t type = 0;
    int32_t count = 0;
    if (!node.DoubleAt(kLengthField, dataLength) || !node.TypeAt(type) || type != kFolderType ||
        !node.Int32At(kChildCountField, count))
        return FolderData::kUnreadable;
    // Checked before the buffer is sized, so a damaged count cannot ask for memory beyond the
    // stream's length. Writing the test as !(count <= ...) also rejects a NaN length. A length
    // larger than the count needs is accepted, because RemoveChild lowers the count without
    // shortening the length.
    if (count < 0 || !(count <= dataLength / 4) || count > mCore->StreamLength() / 4)
        return FolderData::kInconsistent;
    std::vector<uint8_t> bytes(4 * static_cast<size_t>(count));
    if (count > 0 && !node.BytesAt(kChildIdsField, bytes.data(), static_cast<int32_t>(bytes.size())))
        return FolderData::kUnreadable;
    const bool bigEndian = mCore->Version() > 2;
    for (size_t at = 0; at < bytes.size(); at += 4)
        ids.push_back(DecodeId(bytes.data() + at, bigEndian));
    return FolderData::kRead;
}

// An inconsistent folder is reported and then listed as empty with a true result; an unreadable
// one returns false. Children that cannot be read are left out without failing the listing.
bool VHFS::ListFolder(const CatalogRecord& folder, std::vector<CatalogRecord>& children)
{
    children.clear();
    if (!IsOpen() || folder.type != kFolderType)
        return false;
    if (const std::vector<CatalogRecord>* kept = KeptListing(folder.nodeId)) {
        children = *kept;
        return true;
    }
    std::vector<int32_t> ids;
    const FolderData data = ReadChildIds(folder.nodeId, ids);
    if (data == FolderData::kInconsistent)
        PluginRuntimeError(kSource, __LINE__, "count <= dataLength / 4");
    if (data != FolderData::kRead)
        return data == FolderData::kInconsistent;
    std::unordered_set<int32_t> seen;
    bool everyNodeRead = true;
    for (const int32_t id : ids) {
        CatalogRecord child;
        child.nodeId = id;
        int32_t parent = 0;
        // Only a node that names this folder as its own belongs here: so no folder is ever
        // reached twice and no walk of the tree runs in a circle.
        if (child.nodeId <= kRootNodeId || !seen.insert(child.nodeId).second)
            continue;
        if (!ReadNodeHead(child.nodeId, child.type, parent, child.name)) {
            everyNodeRead = false;
            continue;
        }
        // During a move both folders name the entry for a while; this test shows it only in the
        // one its parent field names.
        if (parent == folder.nodeId)
            children.push_back(std::move(child));
    }
    // Only a listing that read every node it names is kept; one that missed some is read again.
    if (everyNodeRead)
        KeepListing(folder.nodeId, children);
    return true;
}

// Any write to the volume changes the counter and drops all kept listings, not just those of the
// folder concerned. The pointer reaches into mListings, so it must be used before the next call
// that keeps or drops listings.
const std::vector<CatalogRecord>* VHFS::KeptListing(int32_t folderId)
{
    if (mListingsChanges != mCore->Changes()) {
        mListings.clear();
        mListingsChanges = mCore->Changes();
    }
    for (const Listing& listing : mListings)
        if (listing.folderId == folderId)
            return &listing.children;
    return nullptr;
}

// Does not look for an older listing of the same folder: ListFolder calls it only after
// KeptListing found none.
void VHFS::KeepListing(int32_t folderId, const std::vector<CatalogRecord>& children)
{
    if (mListingsChanges != mCore->Changes()) {
        mListings.clear();
        mListingsChanges = mCore->Changes();
    }
    // Entries are appended, so the first is the one kept longest.
    if (mListings.size() == kKeptListings)
        mListings.erase(mListings.begin());
    mListings.push_back({folderId, children});
}

// The parent id comes from the volume, not from the record. For the root it is 0, which opens no
// node, so the result keeps its initial type.
CatalogRecord VHFS::GetParentRecord(const CatalogRecord& record)
{
    CatalogRecord parent;
    if (IsOpen() && ReadParentId(record.nodeId, parent.nodeId))
        FillRecord(&parent);
    return parent;
}

bool VHFS::GetNodeInfo(const CatalogRecord& record, NodeInfo& info)
{
    info.record = record;
    if (!IsOpen())
        return false;
    Node node(*mCore, record.nodeId);
    return node.DoubleAt(kLengthField, info.dataLength) && node.DoubleAt(kCreatedField, info.creationDate) &&
           node.DoubleAt(kModifiedField, info.modificationDate);
}

// Stops at the first failed write, leaving earlier fields changed. For a folder, dataLength must
// still cover its ids: with 3 children, a length below 12 makes ReadChildIds call the folder
// inconsistent.
bool VHFS::SetNodeInfo(const NodeInfo& info)
{
    if (!IsOpen() || info.record.type == 0)
        return false;
    Node node(*mCore, info.record.nodeId);
    return node.PutDoubleAt(kLengthField, info.dataLength) &&
           node.PutDoubleAt(kCreatedField, info.creationDate) &&
           node.PutDoubleAt(kModifiedField, info.modificationDate);
}

// Works on a handle the caller already holds. The whole field is written, so nothing of a longer
// earlier name remains behind the new one.
bool VHFS::WriteName(int16_t handle, const EncodedString& utf8Name)
{
    char field[kNodeNameField];
    NameField(utf8Name, field);
    return mCore->SetFilePosition(handle, kNameField) && mCore->WriteBytes(handle, field, sizeof field);
}

// Builds the node completely before AddChild makes it visible in the folder. Any failure after
// NewFile deletes the node and returns an empty record.
CatalogRecord VHFS::CreateFileEntry(const CatalogRecord& folder, const EncodedString& name, uint32_t type)
{
    const EncodedString utf8 = ToUTF8(name);
    if (!IsOpen() || utf8.IsEmpty() || folder.type != kFolderType || !IsFileType(type))
        return {};
    {
        // The caller's record is a copy that may be outdated, so the type is checked on the volume
        // too.
        Node parent(*mCore, folder.nodeId);
        uint32_t parentType = 0;
        if (!parent.TypeAt(parentType) || parentType != kFolderType)
            return {};
    }
    const int32_t id = mCore->NewFile();
    if (id == 0)
        return {};
    CatalogRecord record;
    record.nodeId = id;
    bool made = false;
    {
        // This scope has to close before the DeleteFile below, which the core refuses while a
        // handle is open.
        Node node(*mCore, id);
        const double now = mClock ? mClock() : 0;
        made = node.PutDoubleAt(kLengthField, 0) && node.PutInt32At(kTypeField, static_cast<int32_t>(type)) &&
               node.PutInt32At(kParentField, folder.nodeId) && node.PutDoubleAt(kCreatedField, now) &&
               node.PutDoubleAt(kModifiedField, now) && WriteName(node.Handle(), utf8);
    }
    if (made) {
        // Reads the node back, so the returned record holds the name as stored, including any cut.
        FillRecord(&record);
        made = record.type == type && AddChild(record, folder);
    }
    if (!made) {
        // A node nothing lists would only hold blocks.
        mCore->DeleteFile(id);
        return {};
    }
    return record;
}

// Creates the entry under the provisional type kNewFolderType, because CreateFileEntry refuses
// kFolderType, then turns it into an empty folder. The data length of 4 covers the count alone.
CatalogRecord VHFS::CreateFolderEntry(const CatalogRecord& folder, const EncodedString& name)
{
    CatalogRecord record = CreateFileEntry(folder, name, kNewFolderType);
    if (record.type == 0)
        return {};
    bool made = false;
    {
        Node node(*mCore, record.nodeId);
        made = node.PutDoubleAt(kLengthField, 4) &&
               node.PutInt32At(kTypeField, static_cast<int32_t>(kFolderType)) &&
               node.PutInt32At(kChildCountField, 0);
    }
    if (!made) {
        RemoveChild(record, folder);
        mCore->DeleteFile(record.nodeId);
        return {};
    }
    record.type = kFolderType;
    return record;
}

// Appends without looking for duplicates. With 2 children the new id goes to 260 + 8 = 268, the
// length becomes 16 and the count 3. The child's parent field is left to the caller.
bool VHFS::AddChild(const CatalogRecord& child, const CatalogRecord& folder)
{
    if (!IsOpen() || child.type == 0 || folder.type != kFolderType)
        return false;
    Node node(*mCore, folder.nodeId);
    int32_t count = 0;
    // INT32_MAX is refused because count + 1 would overflow.
    if (!node.Int32At(kChildCountField, count) || count < 0 || count == INT32_MAX)
        return false;
    // The id and the data length that holds it go in before the count that makes the id part of
    // the list: until the count is written, the folder lists what it listed before.
    return node.PutInt32At(kChildIdsField + 4.0 * count, child.nodeId) &&
           node.PutDoubleAt(kLengthField, 4 + 4.0 * (count + 1.0)) &&
           node.PutInt32At(kChildCountField, count + 1);
}

// Fills the gap with the last id instead of shifting the rest, so order is not kept: removing 5
// from 5, 7, 9 leaves 9, 7. When the child is last, lowering the count is enough.
bool VHFS::RemoveChild(const CatalogRecord& child, const CatalogRecord& folder)
{
    if (!IsOpen())
        return false;
    std::vector<int32_t> ids;
    const FolderData data = ReadChildIds(folder.nodeId, ids);
    if (data == FolderData::kInconsistent)
        PluginRuntimeError(kSource, __LINE__, "count <= dataLength / 4");
    if (data != FolderData::kRead || ids.empty())
        return false;
    const int32_t count = static_cast<int32_t>(ids.size());
    const int32_t last = ids.back();
    Node node(*mCore, folder.nodeId);
    if (last != child.nodeId) {
        // The last id is already known to differ, so the search ends before it; reaching count - 1
        // means the child is not listed.
        int32_t slot = 0;
        while (slot < count - 1 && ids[slot] != child.nodeId)
            ++slot;
        // A child that is not in the list must not cost the folder its last entry.
        if (slot == count - 1 || !node.PutInt32At(kChildIdsField + 4.0 * slot, last))
            return false;
        if (!node.PutInt32At(kChildCountField, count - 1)) {
            // The last id stands twice now: the child goes back where it was.
            node.PutInt32At(kChildIdsField + 4.0 * slot, child.nodeId);
            return false;
        }
        return true;
    }
    return node.PutInt32At(kChildCountField, count - 1);
}

// Refuses the root, folders that still list children, and nodes with an open handle. The handle is
// checked before unlinking because DeleteFile would refuse afterwards. An entry put back after a
// failed deletion lands at the end of its folder's list.
bool VHFS::DeleteEntry(const CatalogRecord& record)
{
    if (!IsOpen() || record.type == 0 || record.nodeId == kRootNodeId)
        return false;
    if (record.type == kFolderType) {
        std::vector<CatalogRecord> children;
        if (!ListFolder(record, children) || !children.empty())
            return false;
    }
    const CatalogRecord parent = GetParentRecord(record);
    if (parent.type != kFolderType || mCore->FileIsOpen(record.nodeId))
        return false;
    // Out of its folder first, then deleted; a deletion that fails puts it back in the folder, so
    // that no folder ever names a node that is gone.
    if (!RemoveChild(record, parent))
        return false;
    if (mCore->DeleteFile(record.nodeId))
        return true;
    AddChild(record, parent);
    return false;
}

// Climbs the parent fields from nodeId. A node counts as inside itself, which also stops MoveEntry
// from putting a folder into itself.
bool VHFS::IsInside(int32_t nodeId, int32_t folderId)
{
    int32_t id = nodeId;
    // Each node occupies at least one block, so a climb with more steps than the volume has blocks
    // must be repeating nodes.
    for (size_t steps = 0; steps <= mCore->Layout().size(); ++steps) {
        if (id == folderId)
            return true;
        if (id == kRootNodeId)
            return false;
        if (!ReadParentId(id, id))
            return false;
    }
    return true;  // parents in a circle: nothing can be moved below them safely
}

// Order of writes: target list, parent field, old list. Up to the parent write the entry still
// shows in its old folder, and after it in the new one. Each failure undoes the steps already
// taken.
bool VHFS::MoveEntry(const CatalogRecord& record, const CatalogRecord& folder)
{
    if (!IsOpen() || record.type == 0 || folder.type != kFolderType)
        return false;
    int32_t current = 0;
    if (!ReadParentId(record.nodeId, current))
        return false;
    // Already there: succeeds without writing, where AddChild would list the id a second time.
    if (current == folder.nodeId)
        return true;
    if (record.nodeId == kRootNodeId ||
        (record.type == kFolderType && IsInside(folder.nodeId, record.nodeId)))
        return false;
    // Confirmed as a folder before the first write, since the last step has to remove the entry
    // from its list.
    CatalogRecord oldParent;
    oldParent.nodeId = current;
    FillRecord(&oldParent);
    if (oldParent.type != kFolderType)
        return false;
    // Added to the target before it leaves its folder, so that a failing step never leaves the
    // entry in no folder at all.
    if (!AddChild(record, folder))
        return false;
    bool reparented = false;
    {
        Node node(*mCore, record.nodeId);
        reparented = node.PutInt32At(kParentField, folder.nodeId);
    }
    if (!reparented) {
        // The id was just appended, so removing it only lowers the target's count again.
        RemoveChild(record, folder);
        return false;
    }
    if (RemoveChild(record, oldParent))
        return true;
    // Still in its old folder: it goes back to being only there.
    {
        Node node(*mCore, record.nodeId);
        node.PutInt32At(kParentField, oldParent.nodeId);
    }
    RemoveChild(record, folder);
    return false;
}

// The caller's record changes only after the write succeeded, and gets the name cut to the stored
// limit.
bool VHFS::RenameEntry(CatalogRecord& record, const EncodedString& name)
{
    const EncodedString utf8 = ToUTF8(name);
    if (!IsOpen() || record.type == 0 || utf8.IsEmpty())
        return false;
    Node node(*mCore, record.nodeId);
    if (!node.IsOpen() || !WriteName(node.Handle(), utf8))
        return false;
    record.name = utf8.LeftBytes(kNodeNameLimit);
    return true;
}

// Changes one file type into another; folders are refused on both sides, since their data is a
// child list.
bool VHFS::SetEntryType(CatalogRecord& record, uint32_t type)
{
    if (!IsOpen() || !IsFileType(record.type) || !IsFileType(type))
        return false;
    Node node(*mCore, record.nodeId);
    if (!node.PutInt32At(kTypeField, static_cast<int32_t>(type)))
        return false;
    record.type = type;
    return true;
}

// On success the handle goes to the returned stream and stays open, and DeleteEntry refuses the
// file while it is.
VolumeForkStream* VHFS::OpenFork(const CatalogRecord& record)
{
    if (!IsOpen() || !IsFileType(record.type) || !IsNodeId(record.nodeId))
        return nullptr;
    const int16_t handle = mCore->OpenFile(record.nodeId);
    if (handle < 0)
        return nullptr;
    double dataLength = 0;
    // A fresh handle stands at 0, where the length field lies, so no seek is needed. !(dataLength
    // >= 0) rejects negatives and NaN, and the upper bound comes before the cast because
    // converting an out-of-range double is undefined. The comparison rejects fractions: 12.5
    // converts to 12, which differs.
    if (!mCore->ReadFileDouble(handle, dataLength) || !(dataLength >= 0) || dataLength > 4294967295.0 ||
        dataLength != static_cast<double>(static_cast<uint32_t>(dataLength))) {
        mCore->CloseFile(handle);
        return nullptr;
    }
    return new VolumeForkStream(*mCore, handle, static_cast<uint32_t>(dataLength));
}
