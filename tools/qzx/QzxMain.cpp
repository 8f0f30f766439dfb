// qzx: makes, lists, checks, extracts and changes virtual volumes (".qzx" files) through the
// product's own volume code.
//
//   qzx create VOLUME FOLDER     a new volume holding a copy of FOLDER's tree
//   qzx list [--json] VOLUME     every entry, depth first in stored order
//   qzx extract VOLUME DIR       the tree written under DIR
//   qzx add VOLUME FILE PATH     FILE copied in at PATH (into PATH when it is a folder)
//   qzx mkdir VOLUME PATH
//   qzx rm VOLUME PATH           a file, or a folder with everything in it
//   qzx check VOLUME             every problem of its blocks, map and nodes, then the counts
//
// Options and arguments may come in any order; -h/--help and --version answer on standard output.
// Exit status: 0 success (check: sound; --help, --version), 1 failure, damage found or anything
// skipped, 2 a bad command line (named on standard error).
// Paths inside a volume use "/" between names; text is written as UTF-8.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataFile.h"
#include "DateImp/DateImpWin32.h"
#include "FolderItemImp/FolderItemImpVirtual.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "HelpExtraction.h"
#include "VirtualVolumes/VolumeCheck.h"
#include "VirtualVolumes/VolumeForkStream.h"

#include "QzxOptions.h"
#include "ToolStreams.h"
#include "WideText.h"

#include <nlohmann/json.hpp>

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

using Item = std::unique_ptr<FolderItemImp>;

std::string Text(const EncodedString& s) { return std::string(s.Data(), s.Length()); }

EncodedString Utf8(const std::string& s)
{
    return EncodedString::Create(s.data(), kEncodingUTF8, static_cast<int32_t>(s.size()));
}

void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int Fail(const std::string& why)
{
    std::fprintf(stderr, "qzx: %s\n", why.c_str());
    return kFailure;
}

Item NativeItem(const std::wstring& path)
{
    return Item(
        new FolderItemImpWin32(EncodedString::CreateUTF16(path.data(), static_cast<uint32_t>(path.size()))));
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A volume opened on its file, with the root item; null with the reason printed.
struct OpenedVolume {
    std::unique_ptr<VHFS> volume;
    std::unique_ptr<FolderItemImpVirtual> root;
};

bool OpenVolume(const std::wstring& path, bool writable, OpenedVolume& opened)
{
    int32_t error = 0;
    const int32_t flags = kOpenForReading | (writable ? kOpenForWriting : 0);
    DataFile* file = OpenDataFile(EncodedString::CreateUTF16(path.data(), static_cast<uint32_t>(path.size())),
                                  &error, flags);
    if (!file) {
        Fail(Utf8Of(path) + ": cannot be opened (Windows error " + std::to_string(error) + ")");
        return false;
    }
    opened.volume.reset(VHFS::Open(file, CurrentSeconds));
    if (!opened.volume->IsOpen()) {
        Fail(Utf8Of(path) + ": is no virtual volume this reader opens");
        return false;
    }
    opened.root = std::make_unique<FolderItemImpVirtual>(opened.volume.get(), opened.volume->RootRecord());
    if (!opened.root->IsDirectory()) {
        Fail(Utf8Of(path) + ": has no root folder");
        return false;
    }
    return true;
}

// The names of a path inside a volume (a leading and a trailing "/" allowed); false for an empty
// name, ".", ".." or a name longer than a node holds.
bool SplitVolumePath(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    size_t start = path.size() > 1 && path[0] == '/' ? 1 : 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!(slash == std::string::npos && name.empty() && !names.empty())) {
            if (name.empty() || name == "." || name == ".." || name.size() > kNodeNameLimit)
                return false;
            names.push_back(name);
        }
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// The item a volume path names below root (which need not exist); null when a folder on the way
// is missing.
Item VolumeItem(FolderItemImp& root, const std::vector<std::string>& names)
{
    Item item(root.Clone());
    for (const std::string& name : names) {
        if (!item->IsDirectory())
            return nullptr;
        item.reset(item->Child(Utf8(name), 0));
    }
    return item;
}

// Copies a file's bytes into a new file made by target, then its dates; false with the reason.
bool CopyFileInto(FolderItemImp& source, FolderItemImp& target, std::string& why)
{
    std::unique_ptr<ByteStream> from(source.OpenStream(1));
    if (!from) {
        why = "cannot be read";
        return false;
    }
    std::unique_ptr<ByteStream> to(target.CreateBinaryFile(EncodedString::CreateFromCString("????")));
    if (!to) {
        why = "cannot be created";
        return false;
    }
    const int64_t length = source.Length();
    std::vector<char> buffer(65536);
    int64_t copied = 0;
    while (copied < length) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<int64_t>(length - copied, buffer.size()));
        uint32_t actual = 0;
        const bool read = from->Read(buffer.data(), chunk, actual);
        if (actual == 0 || !to->Write(buffer.data(), actual)) {
            why = read ? "could not be written whole" : "could not be read whole";
            to->Close();
            to.reset();
            target.Delete();
            return false;
        }
        copied += actual;
    }
    if (!to->Close()) {
        why = "could not be completed";
        return false;
    }
    to.reset();
    target.SetCreationDate(source.CreationDate());
    target.SetModificationDate(source.ModificationDate());
    return true;
}

// ---- create ----

// The entries of a native folder, by name without regard to case, so that a volume lists them in
// the order a folder package gives them.
std::vector<Item> SortedEntries(FolderItemImp& folder)
{
    std::vector<Item> entries;
    const int32_t count = folder.Count();
    for (int32_t i = 0; i < count; ++i)
        if (FolderItemImp* entry = folder.Item(i, 0))
            entries.emplace_back(entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Item& a, const Item& b) { return CompareNoCase(a->Name(), b->Name()) < 0; });
    return entries;
}

bool CopyTreeInto(FolderItemImp& from, FolderItemImp& into, const std::string& prefix)
{
    bool whole = true;
    for (Item& entry : SortedEntries(from)) {
        const EncodedString name = entry->Name();
        const std::string path = prefix + Text(name);
        if (name.Length() > static_cast<uint32_t>(kNodeNameLimit)) {
            Fail(path + ": skipped, its name is longer than 223 bytes");
            whole = false;
            continue;
        }
        Item target(into.Child(name, 0));
        if (entry->IsDirectory()) {
            if (!target || !target->CreateAsFolder()) {
                Fail(path + ": the folder cannot be made in the volume");
                whole = false;
                continue;
            }
            whole = CopyTreeInto(*entry, *target, path + "/") && whole;
            continue;
        }
        std::string why;
        if (!target || !CopyFileInto(*entry, *target, why)) {
            Fail(path + ": " + why);
            whole = false;
        }
    }
    return whole;
}

int Create(const std::wstring& volumePath, const std::wstring& folderPath)
{
    Item folder = NativeItem(folderPath);
    if (!folder->Exists() || !folder->IsDirectory())
        return Fail(Utf8Of(folderPath) + ": is no folder");
    if (Exists(volumePath))
        return Fail(Utf8Of(volumePath) + ": exists already");
    int32_t error = 0;
    DataFile* file = CreateDataFile(
        EncodedString::CreateUTF16(volumePath.data(), static_cast<uint32_t>(volumePath.size())), &error);
    if (!file)
        return Fail(Utf8Of(volumePath) + ": cannot be created (Windows error " + std::to_string(error) + ")");
    std::unique_ptr<VHFS> volume(VHFS::Create(file, folder->Name(), CurrentSeconds));
    if (!volume)
        return Fail(Utf8Of(volumePath) + ": the volume cannot be written");
    FolderItemImpVirtual root(volume.get(), volume->RootRecord());
    const bool whole = CopyTreeInto(*folder, root, "");
    volume.reset();
    return whole ? kSuccess : kFailure;
}

// ---- list ----

std::string FourCharacters(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((code >> shift) & 0xFF);
    return text;
}

using Json = nlohmann::ordered_json;

// ISO 8601 local time of a date value; null for one no calendar holds.
Json IsoDate(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return nullptr;
    DateImpWin32 date;
    date.SetSeconds(seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.GetField(kDateYear),
                  date.GetField(kDateMonth), date.GetField(kDateDay), date.GetField(kDateHour),
                  date.GetField(kDateMinute), date.GetField(kDateSecond));
    return text;
}

// A length as a JSON number, whole when it is one; null when it is no number at all.
Json LengthValue(double length)
{
    if (!std::isfinite(length))
        return nullptr;
    if (length == std::trunc(length) && std::fabs(length) < 9e15)
        return static_cast<int64_t>(length);
    return length;
}

std::string LengthText(double length)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", length);
    return text;
}

// Prints the entries below folder as text lines, or with json set appends them to entries.
void ListTree(VHFS& volume, const CatalogRecord& folder, const std::string& prefix, bool json, Json& entries)
{
    std::vector<CatalogRecord> children;
    volume.ListFolder(folder, children);
    for (const CatalogRecord& child : children) {
        const bool isFolder = child.type == kFolderType;
        const std::string path = prefix + Text(child.name) + (isFolder ? "/" : "");
        NodeInfo info;
        volume.GetNodeInfo(child, info);
        if (json) {
            entries.push_back(Json{{"path", path},
                                   {"type", FourCharacters(child.type)},
                                   {"length", LengthValue(info.dataLength)},
                                   {"created", IsoDate(info.creationDate)},
                                   {"modified", IsoDate(info.modificationDate)}});
        } else {
            Out(isFolder ? path + "\n" : path + "\t" + LengthText(info.dataLength) + "\n");
        }
        if (isFolder)
            ListTree(volume, child, path, json, entries);
    }
}

int List(const std::wstring& volumePath, bool json)
{
    OpenedVolume opened;
    if (!OpenVolume(volumePath, false, opened))
        return kFailure;
    Json entries = Json::array();
    ListTree(*opened.volume, opened.volume->RootRecord(), "", json, entries);
    // Names that are no UTF-8 get U+FFFD for their bad bytes.
    if (json)
        Out(entries.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
    return kSuccess;
}

// ---- extract ----

bool MakeFolders(const std::wstring& path)
{
    if (Exists(path))
        return GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY;
    const size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0 && path[slash - 1] != L':' &&
        !MakeFolders(path.substr(0, slash)))
        return false;
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool ExtractTree(FolderItemImp& from, FolderItemImp& into, const std::string& prefix)
{
    bool whole = true;
    const int32_t count = from.Count();
    for (int32_t i = 0; i < count; ++i) {
        Item entry(from.Item(i, 0));
        if (!entry)
            continue;
        const EncodedString name = entry->Name();
        const std::string path = prefix + Text(name);
        Item target(IsWritableEntryName(name) ? into.Child(name, 0) : nullptr);
        if (!target || !LiesInside(target.get(), &into)) {
            Fail(path + ": skipped, its name cannot be written here");
            whole = false;
            continue;
        }
        if (entry->IsDirectory()) {
            if (target->Exists() ? !target->IsDirectory() : !target->CreateAsFolder()) {
                Fail(path + ": the folder cannot be made");
                whole = false;
                continue;
            }
            whole = ExtractTree(*entry, *target, path + "/") && whole;
            continue;
        }
        std::string why;
        if (target->Exists() && !target->Delete()) {
            Fail(path + ": the file there cannot be replaced");
            whole = false;
        } else if (!CopyFileInto(*entry, *target, why)) {
            Fail(path + ": " + why);
            whole = false;
        }
    }
    return whole;
}

int Extract(const std::wstring& volumePath, const std::wstring& dirPath)
{
    OpenedVolume opened;
    if (!OpenVolume(volumePath, false, opened))
        return kFailure;
    if (!MakeFolders(dirPath))
        return Fail(Utf8Of(dirPath) + ": cannot be made");
    Item dir = NativeItem(dirPath);
    return ExtractTree(*opened.root, *dir, "") ? kSuccess : kFailure;
}

// ---- add, mkdir, rm ----

bool VolumeTarget(OpenedVolume& opened, const std::string& path, Item& target)
{
    std::vector<std::string> names;
    if (!SplitVolumePath(path, names)) {
        Fail(path + ": is no path of names of 1 to 223 bytes");
        return false;
    }
    target = VolumeItem(*opened.root, names);
    if (!target) {
        Fail(path + ": a folder on the way does not exist");
        return false;
    }
    return true;
}

int Add(const std::wstring& volumePath, const std::wstring& filePath, const std::string& path)
{
    Item file = NativeItem(filePath);
    if (!file->Exists() || file->IsDirectory())
        return Fail(Utf8Of(filePath) + ": is no file");
    OpenedVolume opened;
    Item target;
    if (!OpenVolume(volumePath, true, opened) || !VolumeTarget(opened, path, target))
        return kFailure;
    if (target->IsDirectory()) {
        if (file->Name().Length() > static_cast<uint32_t>(kNodeNameLimit))
            return Fail(Utf8Of(filePath) + ": its name is longer than 223 bytes");
        target.reset(target->Child(file->Name(), 0));
    }
    if (target->Exists() && !target->Delete())
        return Fail(path + ": the entry there cannot be replaced");
    std::string why;
    if (!CopyFileInto(*file, *target, why))
        return Fail(path + ": " + why);
    return kSuccess;
}

int MakeFolder(const std::wstring& volumePath, const std::string& path)
{
    OpenedVolume opened;
    Item target;
    if (!OpenVolume(volumePath, true, opened) || !VolumeTarget(opened, path, target))
        return kFailure;
    if (target->Exists())
        return Fail(path + ": exists already");
    return target->CreateAsFolder() ? kSuccess : Fail(path + ": the folder cannot be made");
}

int Remove(const std::wstring& volumePath, const std::string& path)
{
    OpenedVolume opened;
    Item target;
    if (!OpenVolume(volumePath, true, opened) || !VolumeTarget(opened, path, target))
        return kFailure;
    if (!target->Exists())
        return Fail(path + ": does not exist");
    const bool removed = target->IsDirectory() ? target->DeleteAll() : target->Delete();
    return removed ? kSuccess : Fail(path + ": cannot be removed");
}

// ---- check ----

int Check(const std::wstring& volumePath)
{
    int32_t error = 0;
    DataFile* file =
        OpenDataFile(EncodedString::CreateUTF16(volumePath.data(), static_cast<uint32_t>(volumePath.size())),
                     &error, kOpenForReading);
    if (!file)
        return Fail(Utf8Of(volumePath) + ": cannot be opened (Windows error " + std::to_string(error) + ")");
    std::unique_ptr<VHFS> volume(VHFS::Open(file, CurrentSeconds));
    const VolumeCheckReport report = CheckVolume(*volume);
    for (const std::string& problem : report.problems)
        Out(problem + "\n");
    Out(std::to_string(report.blocks) + " blocks (" + std::to_string(report.freeBlocks) + " free), " +
        std::to_string(report.folders) + " folders, " + std::to_string(report.files) +
        " files: " + std::to_string(report.problems.size()) + " problems\n");
    return report.Sound() ? kSuccess : kFailure;
}

// A path of this machine with "\" between names, as the file items split it.
std::wstring Native(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    UseLfLineEndings();
    QzxOptions options;
    if (const std::optional<CommandLineAnswer> answer = ParseQzxCommandLine(argc, argv, options))
        return Answer(*answer);

    const std::wstring volumePath = Native(WideOf(options.volume));
    switch (options.command) {
    case QzxCommand::kCreate:
        return Create(volumePath, Native(WideOf(options.folder)));
    case QzxCommand::kList:
        return List(volumePath, options.json);
    case QzxCommand::kExtract:
        return Extract(volumePath, Native(WideOf(options.dir)));
    case QzxCommand::kAdd:
        return Add(volumePath, Native(WideOf(options.file)), options.path);
    case QzxCommand::kMakeFolder:
        return MakeFolder(volumePath, options.path);
    case QzxCommand::kRemove:
        return Remove(volumePath, options.path);
    case QzxCommand::kCheck:
        break;
    }
    return Check(volumePath);
}
