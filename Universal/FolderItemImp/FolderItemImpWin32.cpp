/*
 * Carries out file-item operations on native Windows paths. An item is a UTF-8 path kept without
 * its trailing backslash, plus a flag for volume roots, which need separate treatment because a
 * directory search does not find them. Methods convert the path with WidePath just before a system
 * call and keep no file state, so answers reflect the disk at that moment. SplitPath serves the
 * methods that work on the path text, FindEntry those that read attributes, sizes and dates, and
 * ListFolder the walk over a folder. Operations that report a cause store it in LastErrorCode
 * right after the failing call.
 */
#include "FolderItemImpWin32.h"

#include <windows.h>

#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DataFile.h"
#include "DateImp/DateImpWin32.h"
#include "SystemCalls.h"
#include "TextEncodingUtil.h"
#include "Win32Path.h"

namespace {
// The approximate limit, in UTF-16 units, on the paths the wide Windows functions accept.
constexpr DWORD kLongPathBufferUnits = 32767;

// Labels the bytes as UTF-8 without converting them. The length is passed along, so pieces cut
// from the middle of a path need no terminating zero.
EncodedString UTF8(std::string_view bytes)
{
    return EncodedString::Create(bytes.data(), kEncodingUTF8, static_cast<int32_t>(bytes.size()));
}

EncodedString UTF8FromWide(const wchar_t* text)
{
    return ToUTF8(EncodedString::CreateUTF16(text, static_cast<uint32_t>(wcslen(text))));
}

// The view borrows the string's bytes, so the string must outlive it.
std::string_view Bytes(const EncodedString& s) { return {s.Data(), s.Length()}; }

// Adds a backslash unconditionally, so folder must come without one, as mPath is stored: "C:" and
// "a" give "C:\a".
EncodedString Joined(const EncodedString& folder, const EncodedString& name)
{
    EncodedString path = folder;
    path.Append("\\");
    path.Append(ToUTF8(name));
    return path;
}

// A path split into volume, directory and name. The volume is C:\ or \\ for paths that have
// more after it, and C: for a bare drive; the directory ends in its backslash.
struct PathParts {
    // The parts are views into the text given to SplitPath and are valid only as long as that
    // text.
    std::string_view volume;
    std::string_view directory;
    std::string_view name;
};

// "C:\a\b.txt" splits into "C:\", "a\" and "b.txt", and "\\srv\share\f" into "\\", "srv\share\"
// and "f". Volume, directory and name joined again give the path back, which SetName and Parent
// rely on.
PathParts SplitPath(std::string_view path)
{
    PathParts parts;
    std::string_view rest;
    const size_t colon = path.find(':');
    if (colon != std::string_view::npos) {
        if (path.size() <= colon + 2) {
            // For "C:" or "C:\" the volume text serves as the name too, so a drive item has a name
            // to show.
            parts.volume = parts.name = path.substr(0, colon + 1);
            return parts;
        }
        parts.volume = path.substr(0, colon + 2);
        rest = path.substr(colon + 2);
    } else if (path.size() >= 2 && path[1] == '\\') {
        parts.volume = path.substr(0, 2);
        rest = path.substr(2);
    } else {
        // Without a colon or a leading "\\" the text is a bare name. SetName recognises that case
        // by the empty volume.
        parts.name = path;
        return parts;
    }
    const size_t slash = rest.rfind('\\');
    if (slash == std::string_view::npos) {
        parts.name = rest;
    } else {
        parts.directory = rest.substr(0, slash + 1);
        parts.name = rest.substr(slash + 1);
    }
    return parts;
}

bool IsVolumeRootText(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':' && path.size() <= 3)
        return true;
    // \\server\share: two empty parts, then exactly two more.
    if (path.size() < 2 || path[0] != '\\' || path[1] != '\\')
        return false;
    // "\\server\share" leaves "server\share" with one backslash and is a root; "\\server" leaves
    // none and "\\server\share\dir" leaves two, so neither is.
    const std::string_view rest = path.substr(2);
    const size_t slash = rest.find('\\');
    return slash != std::string_view::npos && rest.find('\\', slash + 1) == std::string_view::npos;
}

// The path must not end in a backslash, since FindFirstFileW finds nothing for such a path. The
// search is closed at once because the first record is all that is needed.
bool FindEntry(const EncodedString& path, WIN32_FIND_DATAW& data)
{
    const EncodedString wide = WidePath(path);
    const HANDLE search = SystemCall::FindFirstFileW(wide.WideData(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// Whole strings are compared, so a name such as ".git" does not count as a dot entry.
bool IsDotEntry(const wchar_t* name)
{
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name, -1, L".", -1) == CSTR_EQUAL ||
           CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name, -1, L"..", -1) == CSTR_EQUAL;
}

// Calls visit with the name of every entry of the folder but "." and "..", until it returns
// false.
template <typename Visit>
void ListFolder(const EncodedString& folder, Visit visit)
{
    EncodedString pattern = folder;
    pattern.Append("\\*.*");
    const EncodedString wide = WidePath(pattern);
    WIN32_FIND_DATAW data;
    const HANDLE search = SystemCall::FindFirstFileW(wide.WideData(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next one
    // is fetched.
    do {
        // Dot entries are skipped before visit is called, so they take up no index in Item and are
        // not counted in Count.
        if (!IsDotEntry(data.cFileName) && !visit(data.cFileName))
            break;
    } while (SystemCall::FindNextFileW(search, &data));
    FindClose(search);
}

// A FILETIME counts 100-nanosecond steps since 1601, split into two 32-bit halves; the high half
// is widened before the shift so that its bits are kept.
uint64_t Ticks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

double SecondsFromFileTime(const FILETIME& ft)
{
    DateImpWin32 date;
    date.SetFromFileTime(Ticks(ft));
    return date.GetSeconds();
}

// Keeps a child name from leading to another folder: "..", "a\b" and "a/b" are refused, while
// "..a" passes because the dots are compared as whole names.
bool IsSinglePathComponent(std::string_view name)
{
    return name != "." && name != ".." && name.find('\\') == std::string_view::npos &&
           name.find('/') == std::string_view::npos;
}

// COM released on scope exit.
template <typename T>
struct ComRef {
    // COM calls write the pointer here through its address. It stays null when the object was not
    // obtained, and then nothing is released.
    T* p = nullptr;
    ~ComRef()
    {
        if (p)
            p->Release();
    }
};
}

FolderItemImpWin32::FolderItemImpWin32(const EncodedString& path, bool volumeRootHint)
{
    EncodedString wide = ToUTF16(path);
    std::vector<wchar_t> expanded(kLongPathBufferUnits);
    // Replaces short 8.3 components with their long names. The call fails for a path that does not
    // exist, and returns the needed size when the buffer is too small; in both cases the text is
    // kept as given.
    const DWORD units = GetLongPathNameW(wide.WideData(), expanded.data(), kLongPathBufferUnits);
    if (units > 0 && units < kLongPathBufferUnits)
        wide = EncodedString::CreateUTF16(expanded.data(), units);
    EncodedString stored = ToUTF8(wide);

    // This view points into stored, which therefore has to stay unchanged until mPath is cut from
    // it. "C:\Temp\" is 8 bytes long and is stored as the first 7, "C:\Temp".
    std::string_view text = Bytes(stored);
    if (!text.empty() && text.back() == '\\')
        text.remove_suffix(1);
    // Judged without the trailing backslash, so \\server\share\ is a root like \\server\share.
    mVolumeRoot = IsVolumeRootText(text) || volumeRootHint;
    mPath = stored.LeftBytes(static_cast<int32_t>(text.size()));
}

// Takes both values over as they are, without asking the disk, so a clone has exactly the same
// path and root flag.
FolderItemImpWin32::FolderItemImpWin32(Copy, const EncodedString& path, bool volumeRoot)
    : mPath(path), mVolumeRoot(volumeRoot)
{}

// The path is neither expanded nor trimmed, and the item is not marked as a volume root. The
// caller has to pass a long path without a trailing backslash.
FolderItemImpWin32* FolderItemImpWin32::ForLongPath(const EncodedString& path)
{
    return new FolderItemImpWin32(Copy{}, ToUTF8(path), false);
}

FolderItemImpWin32::~FolderItemImpWin32() = default;

FolderItemImp* FolderItemImpWin32::Clone() { return new FolderItemImpWin32(Copy{}, mPath, mVolumeRoot); }

bool FolderItemImpWin32::Exists()
{
    // A search never finds a volume root itself (C: or C:\ find nothing), so a root is asked for
    // its attributes instead.
    if (mVolumeRoot) {
        // NativePath() turns "C:" into "C:\". The bare "C:" would mean the current directory of
        // that drive, not its root.
        const EncodedString wide = WidePath(NativePath());
        return GetFileAttributesW(wide.WideData()) != INVALID_FILE_ATTRIBUTES;
    }
    WIN32_FIND_DATAW data;
    return FindEntry(mPath, data);
}

// ShortcutTarget gives back mPath when the file does not load as a shortcut, so a different path
// means an alias. Passing false reads the stored target without searching for one that has moved.
bool FolderItemImpWin32::IsAlias() { return CompareNoCase(ShortcutTarget(false), mPath) != 0; }

bool FolderItemImpWin32::IsDirectory()
{
    // A root counts as a folder without asking the system, even when its drive is not present;
    // Exists() answers that question.
    if (mVolumeRoot)
        return true;
    const EncodedString wide = WidePath(mPath);
    const DWORD attributes = GetFileAttributesW(wide.WideData());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

EncodedString FolderItemImpWin32::Name()
{
    const PathParts parts = SplitPath(Bytes(mPath));
    return UTF8(parts.name.empty() ? parts.volume : parts.name);
}

bool FolderItemImpWin32::SetName(const EncodedString& name)
{
    LastErrorCode = kFileErrorNone;
    const EncodedString newName = ToUTF8(name);
    EncodedString newPath = newName;
    // A bare name replaces the last component: "new.txt" for "C:\a\old.txt" gives "C:\" + "a\" +
    // "new.txt". A name that carries a volume is taken as a complete path, so the item moves
    // there.
    if (SplitPath(Bytes(newName)).volume.empty()) {
        const PathParts parts = SplitPath(Bytes(mPath));
        newPath =
            UTF8(std::string(parts.volume) + std::string(parts.directory) + std::string(Bytes(newName)));
    }
    const EncodedString from = WidePath(mPath);
    const EncodedString to = WidePath(newPath);
    if (!SystemCall::MoveFileW(from.WideData(), to.WideData())) {
        // The error has to be read before another system call can overwrite it.
        SetLastErrorFrom(GetLastError());
        return false;
    }
    // The stored path changes only after the move succeeded, so after a failure the item still
    // names the old entry.
    mPath = newPath;
    return true;
}

// Folders get a trailing backslash, which TargetPath depends on when it appends a name.
// IsDirectory() asks the disk, so a folder not yet created comes back without one.
EncodedString FolderItemImpWin32::NativePath()
{
    if (!IsDirectory())
        return mPath;
    EncodedString path = mPath;
    path.Append("\\");
    return path;
}

bool FolderItemImpWin32::Visible()
{
    WIN32_FIND_DATAW data;
    // An item that is not found counts as visible.
    return !(FindEntry(mPath, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN));
}

bool FolderItemImpWin32::SetVisible(bool visible)
{
    WIN32_FIND_DATAW data;
    if (!FindEntry(mPath, data))
        return false;
    // Starts from the current attributes so that the other flags survive the change.
    const DWORD attributes = visible ? data.dwFileAttributes & ~FILE_ATTRIBUTE_HIDDEN
                                     : data.dwFileAttributes | FILE_ATTRIBUTE_HIDDEN;
    const EncodedString wide = WidePath(mPath, true);
    SetFileAttributesW(wide.WideData(), attributes);
    return true;
}

bool FolderItemImpWin32::Locked()
{
    WIN32_FIND_DATAW data;
    return FindEntry(mPath, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

bool FolderItemImpWin32::SetLocked(bool locked)
{
    WIN32_FIND_DATAW data;
    if (!FindEntry(mPath, data))
        return true;
    const DWORD attributes = locked ? data.dwFileAttributes | FILE_ATTRIBUTE_READONLY
                                    : data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
    const EncodedString wide = WidePath(mPath, true);
    SetFileAttributesW(wide.WideData(), attributes);
    return true;
}

EncodedString FolderItemImpWin32::SaveInfo(FolderItemImp* relativeTo, int32_t kind)
{
    // Magic, 1 for a path relative to relativeTo (0 for an absolute one), the UTF-8 path.
    std::string record("\x00\xF1\xD1\x73", 4);
    std::string_view path = Bytes(mPath);
    std::string base;
    // A null relativeTo or an item of another kind leaves the record absolute.
    if (auto* native = dynamic_cast<FolderItemImpWin32*>(relativeTo)) {
        // The added backslash limits the match to whole components: without it "C:\ab" would pass
        // as lying inside "C:\a".
        base = std::string(Bytes(native->mPath)) + "\\";
        // The size test comes first because the comparison reads base.size() bytes of path. With
        // the base "C:\a\", "C:\a\b.txt" matches its first 5 bytes and is stored as "b.txt".
        if (path.size() > base.size() &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.data(), static_cast<int>(base.size()),
                           base.data(), static_cast<int>(base.size())) == CSTR_EQUAL) {
            path.remove_prefix(base.size());
            record.push_back('\x01');
        } else {
            record.push_back('\x00');
        }
    } else {
        record.push_back('\x00');
    }
    record.append(path);
    // The record contains zero bytes and is not text, so its length is given explicitly and it
    // carries no text encoding.
    return EncodedString::Create(record.data(), kEncodingUnknown, static_cast<int32_t>(record.size()));
}

EncodedString FolderItemImpWin32::ShortPath()
{
    const EncodedString wide = WidePath(mPath, true);
    wchar_t buffer[MAX_PATH];
    const DWORD units = GetShortPathNameW(wide.WideData(), buffer, MAX_PATH);
    // A result of MAX_PATH or more is the size the buffer should have had, not a path, so the long
    // path is given instead.
    if (units == 0 || units >= MAX_PATH)
        return mPath;
    return UTF8FromWide(buffer);
}

EncodedString FolderItemImpWin32::URLPath() { return BuildURLPath(true); }

double FolderItemImpWin32::FileDate(bool creation)
{
    if (IsDirectory()) {
        const EncodedString wide = WidePath(mPath);
        // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. If the folder cannot be
        // opened or its times cannot be read, the search record below supplies the date.
        const HANDLE folder = SystemCall::CreateFileW(wide.WideData(), GENERIC_READ, 0, nullptr,
                                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder != INVALID_HANDLE_VALUE) {
            FILETIME created, written;
            const BOOL ok = GetFileTime(folder, &created, nullptr, &written);
            CloseHandle(folder);
            if (ok)
                return SecondsFromFileTime(creation ? created : written);
        }
    }
    WIN32_FIND_DATAW data;
    if (!FindEntry(mPath, data))
        return 0;
    return SecondsFromFileTime(creation ? data.ftCreationTime : data.ftLastWriteTime);
}

bool FolderItemImpWin32::SetFileDate(bool creation, double seconds)
{
    DateImpWin32 date;
    date.SetSeconds(seconds);
    const uint64_t ticks = date.ToFileTime();
    FILETIME time;
    // The cast keeps the low 32 bits; the high half follows from the shift.
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);

    const DWORD flags = IsDirectory() ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
    const EncodedString wide = WidePath(mPath);
    // Share mode 0 makes the open fail while another handle is reading or writing the file, and
    // the result is then false.
    const HANDLE file =
        SystemCall::CreateFileW(wide.WideData(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // A null pointer leaves that time as it is, so one date changes while the other and the access
    // time stay.
    SetFileTime(file, creation ? &time : nullptr, nullptr, creation ? nullptr : &time);
    CloseHandle(file);
    return true;
}

double FolderItemImpWin32::CreationDate() { return FileDate(true); }
bool FolderItemImpWin32::SetCreationDate(double seconds) { return SetFileDate(true, seconds); }
double FolderItemImpWin32::ModificationDate() { return FileDate(false); }
bool FolderItemImpWin32::SetModificationDate(double seconds) { return SetFileDate(false, seconds); }

int32_t FolderItemImpWin32::Tag() { return mTag; }

bool FolderItemImpWin32::SetTag(int32_t tag)
{
    // The tag lives in this object alone and is not written to disk.
    mTag = tag;
    return true;
}

// Asks whether the current user's token would be granted access, without opening the file. The
// answer rests on the security descriptor; the read-only attribute that Locked() reports plays no
// part.
bool FolderItemImpWin32::AccessCheck(uint32_t access)
{
    // The item itself when it exists, else the nearest folder above it that does.
    EncodedString examined;
    if (Exists()) {
        examined = mPath;
    } else {
        std::unique_ptr<FolderItemImp> ancestor(Parent());
        // Climbs until a folder exists. The climb ends at a volume root, whose Parent() is null,
        // and when not even the root exists the answer is false.
        while (ancestor && !ancestor->Exists())
            ancestor.reset(ancestor->Parent());
        if (!ancestor)
            return false;
        examined = ancestor->NativePath();
    }

    const EncodedString wide = WidePath(examined, true);
    const SECURITY_INFORMATION wanted =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    // This call is meant to fail: with no buffer it reports the descriptor's size in needed, and
    // the second call fetches the data.
    GetFileSecurityW(wide.WideData(), wanted, nullptr, 0, &needed);
    if (needed == 0)
        return false;
    std::vector<unsigned char> descriptor(needed);
    if (!GetFileSecurityW(wide.WideData(), wanted, descriptor.data(), needed, &needed))
        return false;
    // The Win32 check accepts only an impersonation token, so the thread takes on a copy of the
    // process's own. From here on every path must reach RevertToSelf() below.
    if (!ImpersonateSelf(SecurityImpersonation))
        return false;
    bool allowed = false;
    HANDLE token = nullptr;
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
        // Holds the file rights behind generic read, write, execute and all, in that order. The
        // check takes no generic bits, so they are mapped first: GENERIC_READ becomes 0x120089,
        // and read with write becomes 0x12019F.
        GENERIC_MAPPING mapping = {0x120089, 0x120116, 0x1200A0, 0x1F01FF};
        DWORD desired = access;
        MapGenericMask(&desired, &mapping);
        PRIVILEGE_SET privileges;
        DWORD privilegesSize = sizeof privileges;
        DWORD granted = 0;
        BOOL status = FALSE;
        // The leading :: picks the Win32 function over this method of the same name. Its return
        // value says whether the check could be made; status holds the verdict.
        if (::AccessCheck(descriptor.data(), token, desired, &mapping, &privileges, &privilegesSize, &granted,
                          &status))
            allowed = status != FALSE;
        CloseHandle(token);
    }
    RevertToSelf();
    return allowed;
}

bool FolderItemImpWin32::IsReadable() { return AccessCheck(GENERIC_READ); }
bool FolderItemImpWin32::IsWriteable() { return AccessCheck(GENERIC_READ | GENERIC_WRITE); }

int64_t FolderItemImpWin32::Length()
{
    WIN32_FIND_DATAW data;
    if (!FindEntry(mPath, data))
        return 0;
    // The high half is widened before the shift: a high part of 1 and a low part of 5 give
    // 4294967301 bytes.
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// LastErrorCode is written on failure only, so after a success it may still hold an older value.
ByteStream* FolderItemImpWin32::OpenFile(int32_t flags)
{
    int32_t error = 0;
    DataFile* file = OpenDataFile(mPath, &error, flags);
    if (!file)
        LastErrorCode = error;
    return file;
}

ByteStream* FolderItemImpWin32::OpenStream(int32_t mode)
{
    return OpenFile(mode == 1 ? kOpenForReading : kOpenForReading | kOpenForWriting);
}

ByteStream* FolderItemImpWin32::OpenStreamExclusive(int32_t mode)
{
    return OpenFile((mode == 1 ? kOpenForReading : kOpenForReading | kOpenForWriting) | kOpenUnshared);
}

FolderItemImp* FolderItemImpWin32::Parent()
{
    if (mVolumeRoot)
        return nullptr;
    const PathParts parts = SplitPath(Bytes(mPath));
    // "C:\a" has no directory part, so its parent is the volume "C:\", marked as a root.
    // "C:\a\b.txt" yields "C:\a\", from which the constructor trims the backslash.
    if (parts.directory.empty())
        return new FolderItemImpWin32(UTF8(parts.volume), true);
    return new FolderItemImpWin32(UTF8(std::string(parts.volume) + std::string(parts.directory)));
}

// Takes ownership of item: it is either returned or deleted in favour of the resolved one. Any
// flag other than 0 resolves, not just kResolveAliases.
FolderItemImp* FolderItemImpWin32::MaybeResolved(FolderItemImpWin32* item, int32_t flags)
{
    if (!flags)
        return item;
    FolderItemImp* resolved = item->ResolveAlias(flags);
    delete item;
    return resolved;
}

FolderItemImp* FolderItemImpWin32::Child(const EncodedString& name, int32_t flags)
{
    if (!IsDirectory())
        return nullptr;
    const EncodedString utf8 = ToUTF8(name);
    if (!IsSinglePathComponent(Bytes(utf8))) {
        LastErrorCode = kFileErrorInvalidName;
        return nullptr;
    }
    return MaybeResolved(new FolderItemImpWin32(Joined(mPath, utf8)), flags);
}

int32_t FolderItemImpWin32::Count()
{
    int32_t count = 0;
    ListFolder(mPath, [&](const wchar_t*) {
        ++count;
        return true;
    });
    return count;
}

FolderItemImp* FolderItemImpWin32::Item(int32_t index, int32_t flags)
{
    if (index < 0)
        return nullptr;
    FolderItemImpWin32* found = nullptr;
    int32_t at = 0;
    ListFolder(mPath, [&](const wchar_t* name) {
        // For index 2 the first two entries pass with at equal to 0 and 1, and the third is taken.
        // Each call starts a new search, so walking a folder by index costs on the order of n^2
        // steps, and entries added or removed in between shift the positions.
        if (at++ < index)
            return true;
        found = new FolderItemImpWin32(Joined(mPath, UTF8FromWide(name)));
        return false;
    });
    return found ? MaybeResolved(found, flags) : nullptr;
}

EncodedString FolderItemImpWin32::ShortcutTarget(bool resolve)
{
    // The item's own path is the answer unless every step below succeeds.
    EncodedString target = mPath;
    const HRESULT initialised = CoInitialize(nullptr);
    {
        // The inner scope releases both interfaces before CoUninitialize() runs; releasing them
        // afterwards would call into a COM library that may be gone.
        ComRef<IShellLinkW> link;
        ComRef<IPersistFile> file;
        const EncodedString wide = WidePath(mPath, true);
        wchar_t found[MAX_PATH] = {};
        // The chain stops at the first failure, and Load fails for a file that is not a shortcut.
        // The test of found[0] covers shortcuts whose target has no file path.
        if (SUCCEEDED(SystemCall::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                   IID_IShellLinkW, reinterpret_cast<void**>(&link.p))) &&
            SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) &&
            SUCCEEDED(file.p->Load(wide.WideData(), STGM_READ)) &&
            (!resolve || SUCCEEDED(link.p->Resolve(nullptr, 0))) &&
            SUCCEEDED(link.p->GetPath(found, MAX_PATH, nullptr, SLGP_SHORTPATH)) && found[0]) {
            // GetPath was asked for the short 8.3 form, so it is expanded again; when that fails,
            // for instance because the target is gone, the short form is used.
            std::vector<wchar_t> expanded(kLongPathBufferUnits);
            const DWORD units = GetLongPathNameW(found, expanded.data(), kLongPathBufferUnits);
            target = units > 0 && units < kLongPathBufferUnits ? UTF8FromWide(expanded.data())
                                                               : UTF8FromWide(found);
        }
    }
    // S_FALSE means COM was already initialised on this thread and still has to be balanced. A
    // failed CoInitialize must not be.
    if (initialised == S_OK || initialised == S_FALSE)
        CoUninitialize();
    return target;
}

FolderItemImp* FolderItemImpWin32::ResolveAlias(int32_t flags)
{
    // For an item that is not a shortcut this gives a new item with the same path.
    return new FolderItemImpWin32(ShortcutTarget(true));
}

bool FolderItemImpWin32::CreateAsFolder()
{
    LastErrorCode = kFileErrorNone;
    const EncodedString wide = WidePath(mPath);
    // Creates the last component only; the folder above it must exist already.
    if (!SystemCall::CreateDirectoryW(wide.WideData(), nullptr)) {
        SetLastErrorFrom(GetLastError());
        return false;
    }
    return true;
}

ByteStream* FolderItemImpWin32::CreateBinaryFile(const EncodedString&)
{
    int32_t error = 0;
    DataFile* file = CreateDataFile(mPath, &error);
    if (!file)
        LastErrorCode = error;
    return file;
}

bool FolderItemImpWin32::Delete()
{
    LastErrorCode = kFileErrorNone;
    const EncodedString wide = WidePath(mPath);
    // A missing item is no directory either, so it goes to DeleteFileW, which supplies the "not
    // found" error.
    if (!IsDirectory()) {
        if (SystemCall::DeleteFileW(wide.WideData()))
            return true;
        SetLastErrorFrom(GetLastError());
        return false;
    }
    if (SystemCall::RemoveDirectoryW(wide.WideData()))
        return true;
    SetLastErrorFrom(GetLastError());
    if (LastErrorCode == kFileErrorInUse) {
        // The folder may be the process's current directory, which cannot be removed.
        LastErrorCode = kFileErrorNone;
        // Moves the whole process's current directory one level up, and it stays there, which
        // affects relative paths elsewhere. It is done only after the first attempt failed as in
        // use, and the removal is then tried once more.
        SetCurrentDirectoryW(L"..");
        if (SystemCall::RemoveDirectoryW(wide.WideData()))
            return true;
        SetLastErrorFrom(GetLastError());
    }
    return false;
}

// A folder as destination keeps this item's name: "D:\out\" and "a.txt" give "D:\out\a.txt". Any
// other destination is the full target path, so the transfer can rename as well.
EncodedString FolderItemImpWin32::TargetPath(FolderItemImp& destination)
{
    EncodedString target = ToUTF8(destination.NativePath());
    if (destination.IsDirectory())
        target.Append(Name());
    return target;
}

bool FolderItemImpWin32::CopyTo(FolderItemImp* destination)
{
    if (!BeginTransfer(destination))
        return false;
    // A virtual destination has no native path for the system to copy to, so the base class copies
    // the bytes through streams.
    if (destination->IsVirtual())
        return FolderItemImp::CopyTo(destination);
    const EncodedString from = WidePath(mPath);
    const EncodedString to = WidePath(TargetPath(*destination));
    // TRUE makes the copy fail when the target exists, so an existing file is not overwritten.
    if (!SystemCall::CopyFileW(from.WideData(), to.WideData(), TRUE)) {
        SetLastErrorFrom(GetLastError());
        return false;
    }
    return true;
}

bool FolderItemImpWin32::MoveTo(FolderItemImp* destination)
{
    if (!BeginTransfer(destination))
        return false;
    // Comes before the path is used, since a trash destination calls for the shell's delete and
    // not for a move to a path.
    if (destination->IsTrashDestination())
        return MoveToTrash();
    if (destination->IsVirtual())
        return CopyTo(destination) && Delete();
    const EncodedString from = WidePath(mPath);
    const EncodedString to = WidePath(TargetPath(*destination));
    // MoveFileW does not replace an existing target. Unlike SetName, a successful move leaves
    // mPath at the old location.
    if (!SystemCall::MoveFileW(from.WideData(), to.WideData())) {
        SetLastErrorFrom(GetLastError());
        return false;
    }
    return true;
}

bool FolderItemImpWin32::Launch(const EncodedString& arguments, bool activate)
{
    LastErrorCode = kFileErrorNone;
    const EncodedString file = WidePath(mPath, true);
    const EncodedString parameters = ToUTF16(arguments);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.WideData(),
                                           parameters.IsEmpty() ? nullptr : parameters.WideData(), nullptr,
                                           activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    // ShellExecuteW returns a number dressed as a handle: above 32 means success, and smaller
    // values are errors, such as 2 for a file not found.
    const auto code = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
    if (code <= 32) {
        SetLastErrorFrom(code);
        return false;
    }
    return true;
}

bool FolderItemImpWin32::MoveToTrash()
{
    const EncodedString wide = WidePath(mPath, true);
    // Length() counts bytes, so it is divided by the size of a wide character.
    std::wstring from(wide.WideData(), wide.Length() / sizeof(wchar_t));
    from.push_back(L'\0');  // the list ends in a second zero
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // FOF_ALLOWUNDO is what sends the item to the Recycle Bin instead of erasing it.
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
    return SHFileOperationW(&operation) == 0;
}

// The other methods expect UTF-8 without a trailing backslash, so the caller has to supply that
// form. The volume root flag is not judged again.
void FolderItemImpWin32::SetPath(const EncodedString& path) { mPath = path; }

// The caller owns the result. The system's path ends in a backslash, which the constructor trims;
// a length of MAX_PATH or more means it did not fit, and gives null.
FolderItemImp* TemporaryFolder()
{
    wchar_t buffer[MAX_PATH];
    const DWORD units = SystemCall::GetTempPathW(MAX_PATH, buffer);
    if (units == 0 || units >= MAX_PATH)
        return nullptr;
    return new FolderItemImpWin32(EncodedString::CreateUTF16(buffer, units));
}
