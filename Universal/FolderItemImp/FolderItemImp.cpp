#include "FolderItemImp.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "TextEncodingUtil.h"

int32_t MapFileError(uint32_t win32Error)
{
    switch (win32Error) {
    case 0:
        return kFileErrorNone;
    case 2:
    case 3:
    case 15:
        return kFileErrorNotFound;
    case 5:
    case 16:
    case 19:
    case 29:
    case 30:
    case 65:
    case 108:
    case 148:
    case 266:
        return kFileErrorAccessDenied;
    case 8:
    case 14:
    case 39:
        return kFileErrorNoSpace;
    case 26:
    case 32:
    case 33:
        return kFileErrorInUse;
    case 123:
    case 161:
    case 267:
    case 1006:
        return kFileErrorInvalidName;
    default:
        return static_cast<int32_t>(win32Error);
    }
}

FolderItemImp::~FolderItemImp() = default;

bool FolderItemImp::Exists() { return false; }
bool FolderItemImp::IsAlias() { return false; }
bool FolderItemImp::IsDirectory() { return false; }
bool FolderItemImp::IsVirtual() { return false; }
bool FolderItemImp::IsTrashDestination() { return false; }
EncodedString FolderItemImp::Name() { return {}; }
bool FolderItemImp::SetName(const EncodedString&) { return false; }
EncodedString FolderItemImp::AlternatePath() { return NativePath(); }
EncodedString FolderItemImp::NativePath() { return Name(); }
EncodedString FolderItemImp::DisplayName() { return Name(); }
bool FolderItemImp::SetNameByValue(const EncodedString& name) { return SetName(name); }
bool FolderItemImp::ReservedAccessor13() { return true; }
bool FolderItemImp::ReservedSetter14(bool) { return false; }
int32_t FolderItemImp::ReservedAccessor15() { return 0; }
bool FolderItemImp::ReservedSetter16(int32_t) { return false; }
bool FolderItemImp::ReservedSetter17(const EncodedString&) { return false; }
EncodedString FolderItemImp::ReservedAccessor18() { return {}; }
bool FolderItemImp::ReservedSetter19(const EncodedString&) { return false; }
EncodedString FolderItemImp::ReservedAccessor20() { return {}; }
bool FolderItemImp::Visible() { return true; }
bool FolderItemImp::SetVisible(bool) { return false; }
bool FolderItemImp::Locked() { return false; }
bool FolderItemImp::SetLocked(bool) { return false; }
EncodedString FolderItemImp::SaveInfo(FolderItemImp*, int32_t) { return {}; }
EncodedString FolderItemImp::ShortPath() { return NativePath(); }
EncodedString FolderItemImp::URLPath() { return BuildURLPath(false); }
uint32_t FolderItemImp::MacType() { return kUnknownFourCharCode; }
bool FolderItemImp::SetMacType(uint32_t) { return false; }
uint32_t FolderItemImp::MacCreator() { return kUnknownFourCharCode; }
bool FolderItemImp::SetMacCreator(uint32_t) { return false; }
double FolderItemImp::CreationDate() { return 0; }
bool FolderItemImp::SetCreationDate(double) { return false; }
double FolderItemImp::ModificationDate() { return CreationDate(); }
bool FolderItemImp::SetModificationDate(double) { return false; }
int32_t FolderItemImp::ReservedAccessor36() { return 0; }
int32_t FolderItemImp::FolderID() { return 0; }
int32_t FolderItemImp::Tag() { return -1; }
bool FolderItemImp::SetTag(int32_t) { return false; }
bool FolderItemImp::IsReadable() { return true; }
int64_t FolderItemImp::Length() { return 0; }
bool FolderItemImp::SetLength(int64_t) { return false; }
int32_t FolderItemImp::ReservedAccessor44() { return 0; }
ByteStream* FolderItemImp::OpenStream(int32_t) { return nullptr; }
ByteStream* FolderItemImp::OpenStreamExclusive(int32_t) { return nullptr; }
FolderItemImp* FolderItemImp::Parent() { return nullptr; }
FolderItemImp* FolderItemImp::Child(const EncodedString&, int32_t) { return nullptr; }
int32_t FolderItemImp::Count() { return 0; }
FolderItemImp* FolderItemImp::Item(int32_t, int32_t) { return nullptr; }
// Callers own what this returns, so "the item itself" is handed out as a copy.
FolderItemImp* FolderItemImp::ResolveAlias(int32_t) { return Clone(); }
void FolderItemImp::ReservedOperation52() {}
void FolderItemImp::ReservedOperation53() {}
bool FolderItemImp::CreateAsFolder() { return false; }
ByteStream* FolderItemImp::CreateBinaryFile(const EncodedString&) { return nullptr; }
bool FolderItemImp::Delete() { return false; }
bool FolderItemImp::Launch(const EncodedString&, bool) { return false; }
bool FolderItemImp::MoveToTrash() { return false; }
void FolderItemImp::SetPath(const EncodedString&) {}

namespace {
bool IsSlash(const EncodedString& name) { return name.Length() == 1 && name.Data()[0] == '/'; }

// A native root stands for itself: a drive by its name (C:), a share by its path with forward
// slashes (//server/share).
EncodedString NativeRootComponent(FolderItemImp& root)
{
    EncodedString path = root.NativePath();
    if (path.Length() < 2 || path.Data()[0] != '\\' || path.Data()[1] != '\\')
        return root.Name();
    path = path.LeftBytes(static_cast<int32_t>(path.Length()) - 1);
    for (int32_t i = 0; i < static_cast<int32_t>(path.Length()); ++i)
        if (path.Data()[i] == '\\')
            *path.MutableByteAt(i) = '/';
    return path;
}
}

EncodedString FolderItemImp::BuildURLPath(bool nativeRoot)
{
    std::vector<EncodedString> components;  // from this item upwards
    std::unique_ptr<FolderItemImp> ancestor;
    FolderItemImp* item = this;
    for (;;) {
        std::unique_ptr<FolderItemImp> parent(item->Parent());
        if (!parent && nativeRoot) {
            components.push_back(NativeRootComponent(*item));
        } else {
            EncodedString name = item->Name();
            if (!IsSlash(name))
                components.push_back(PercentEncode(name));
        }
        if (!parent)
            break;
        ancestor = std::move(parent);
        item = ancestor.get();
    }

    EncodedString url = EncodedString::CreateFromCString("file://");
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (it != components.rbegin())
            url.Append("/");
        url.Append(*it);
    }
    if (IsDirectory())
        url.Append("/");
    return url;
}

namespace {

// One folder being emptied by DeleteAll: its children, listed before any is deleted, and how far
// their deletion has gone.
struct FolderBeingEmptied {
    FolderItemImp* folder;
    std::vector<std::unique_ptr<FolderItemImp>> children;
    size_t next = 0;
    bool childrenGone = true;
    int32_t childError = kFileErrorNone;
};

FolderBeingEmptied ListChildren(FolderItemImp* folder)
{
    FolderBeingEmptied level{folder};
    const int32_t count = folder->Count();
    for (int32_t i = 0; i < count; ++i)
        if (FolderItemImp* child = folder->Item(i, 0))
            level.children.emplace_back(child);
    return level;
}

// Notes whether the next child was removed; the first that was not stops the emptying.
void SettleNextChild(FolderBeingEmptied& level, bool removed)
{
    if (!removed) {
        level.childError = level.children[level.next]->LastErrorCode;
        level.childrenGone = false;
    }
    ++level.next;
}

}  // namespace

// Depth first, with a list of the folders being emptied instead of recursion: how deep a tree
// goes is up to whoever made it.
bool FolderItemImp::DeleteAll()
{
    if (!IsDirectory())
        return false;
    std::vector<FolderBeingEmptied> levels;
    levels.push_back(ListChildren(this));
    for (;;) {
        FolderBeingEmptied& level = levels.back();
        if (level.childrenGone && level.next < level.children.size()) {
            FolderItemImp* child = level.children[level.next].get();
            if (child->IsDirectory())
                levels.push_back(ListChildren(child));
            else
                SettleNextChild(level, child->Delete());
            continue;
        }
        FolderItemImp* folder = level.folder;
        const bool selfGone = folder->Delete();
        // The child's failure is the cause worth reporting, not the non-empty folder it left.
        if (!level.childrenGone)
            folder->LastErrorCode = level.childError;
        const bool removed = level.childrenGone && selfGone;
        levels.pop_back();
        if (levels.empty())
            return removed;
        SettleNextChild(levels.back(), removed);
    }
}

bool FolderItemImp::BeginTransfer(FolderItemImp* destination)
{
    LastErrorCode = destination ? kFileErrorNone : kFileErrorNoDestination;
    return destination != nullptr;
}

namespace {

// Copies the expected bytes from source into copy; true when they all arrived, the source has
// nothing after them and the copy closed. A source that ends before its stated length would
// otherwise never reach it, and a length that could not be read would pass for a short file.
bool CopyBytes(ByteStream& source, ByteStream& copy, int64_t expected)
{
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min<int64_t>(expected, 4096)));
    int64_t copied = 0;
    while (copied < expected) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<int64_t>(expected - copied, 4096));
        uint32_t actual = 0;
        if (!source.Read(buffer.data(), chunk, actual) || actual == 0 || actual > chunk ||
            !copy.Write(buffer.data(), actual))
            return false;
        copied += actual;
    }
    return source.IsEOF() && copy.Close();
}

// An entry beside target whose name no entry has: target's name followed by suffix and digits as
// needed. Null when target has no parent.
FolderItemImp* UnusedSibling(FolderItemImp& target, const char* suffix)
{
    std::unique_ptr<FolderItemImp> folder(target.Parent());
    if (!folder)
        return nullptr;
    EncodedString name = target.Name();
    name.Append(suffix);
    for (;;) {
        std::unique_ptr<FolderItemImp> sibling(folder->Child(name, 0));
        if (!sibling || !sibling->Exists())
            return sibling.release();
        name.Append("0");
    }
}

}  // namespace

bool FolderItemImp::CopyTo(FolderItemImp* destination)
{
    if (!BeginTransfer(destination))
        return false;
    if (destination == this)
        return true;

    std::unique_ptr<ByteStream> source(OpenStream(1));
    if (!source)
        return false;
    std::unique_ptr<FolderItemImp> child;
    FolderItemImp* target = destination;
    if (destination->IsDirectory()) {
        child.reset(destination->Child(Name(), kResolveAliases));
        if (!child)
            return false;
        target = child.get();
    }
    // The copy is made beside the target and takes its name once it is whole, so that a failing
    // copy leaves the target, or the lack of one, as it was.
    std::unique_ptr<FolderItemImp> partial(UnusedSibling(*target, ".partial"));
    if (!partial)
        return false;
    std::unique_ptr<ByteStream> copy(partial->CreateBinaryFile(EncodedString()));
    const bool copied = copy && CopyBytes(*source, *copy, Length());
    copy.reset();
    // Nothing half-written is left behind.
    if (!copied) {
        partial->Delete();
        return false;
    }
    const EncodedString name = target->Name();
    if (!target->Exists()) {
        if (!partial->SetName(name)) {
            partial->Delete();
            return false;
        }
    } else {
        // The target steps aside (under a suffix of its own, so that it can never take the copy's
        // name), the copy takes its name, then the target goes; a step that fails undoes the ones
        // before it.
        std::unique_ptr<FolderItemImp> old(target->Clone());
        std::unique_ptr<FolderItemImp> aside(UnusedSibling(*target, ".replaced"));
        if (!aside || !old->SetName(aside->Name())) {
            partial->Delete();
            return false;
        }
        if (!partial->SetName(name)) {
            old->SetName(name);
            partial->Delete();
            return false;
        }
        if (!old->Delete()) {
            partial->Delete();
            old->SetName(name);
            return false;
        }
    }
    target->SetMacType(MacType());
    target->SetMacCreator(MacCreator());
    return true;
}

bool FolderItemImp::MoveTo(FolderItemImp* destination)
{
    if (!BeginTransfer(destination))
        return false;
    return CopyTo(destination) && Delete();
}

bool FolderItemImp::IsWriteable()
{
    if (Exists() && !IsDirectory()) {
        const double modified = ModificationDate();
        std::unique_ptr<ByteStream> stream(OpenStream(3));
        if (!stream)
            return false;
        unsigned char byte = 0;
        uint32_t actual = 0;
        const bool readOk = stream->Read(&byte, 1, actual);
        if (actual != 1) {
            stream->Close();
            return readOk;
        }
        const bool written = stream->Seek(0) && stream->Write(&byte, 1);
        stream->Close();
        if (written)
            SetModificationDate(modified);
        return written;
    }

    const bool isFolder = IsDirectory();
    std::unique_ptr<FolderItemImp> folder(isFolder ? Clone() : Parent());
    if (!folder)
        return false;
    EncodedString probeName = isFolder ? EncodedString::CreateFromCString("TestFile") : Name();
    for (;;) {
        std::unique_ptr<FolderItemImp> taken(folder->Child(probeName, 0));
        if (!taken || !taken->Exists())
            break;
        probeName.Append("0");
    }
    std::unique_ptr<FolderItemImp> probe(folder->Child(probeName, 0));
    if (!probe)
        return false;
    const double folderModified = folder->ModificationDate();
    std::unique_ptr<ByteStream> stream(probe->CreateBinaryFile(EncodedString::CreateFromCString("????")));
    const bool created = stream != nullptr;
    if (stream) {
        stream->Close();
        stream.reset();
        probe->Delete();
    }
    folder->SetModificationDate(folderModified);
    return created;
}
