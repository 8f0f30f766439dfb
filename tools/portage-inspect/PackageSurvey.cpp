/*
 * Finds out what a path is and what the headers of its libraries say. SurveyFiles takes a bare
 * library as it is, or opens the package and lets SurveyPackage list its plug-in folders and their
 * files; ReadLibrary then fills in each library listed. The questions LibraryFile answers draw on
 * what ReadLibrary left there, so they mean something only once it has run.
 */
#include "PackageSurvey.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "FolderItemImp/FolderItemImpWin32.h"
#include "MemoryStream.h"
#include "PluginPackage.h"
#include "Utf8Text.h"

namespace {

// 268,435,456 bytes. A larger library stays listed, with readWhole false and no image read.
constexpr int64_t kLibraryFileLimit = 256 << 20;

// Reads the library's headers and, for an x86 DLL, looks for the DLLs it imports.
void ReadLibrary(LibraryFile& library)
{
    // Members of archives read forward only, so the header reader works on the whole file.
    std::optional<std::vector<uint8_t>> bytes = ReadWhole(library.item.get(), kLibraryFileLimit);
    if (!bytes)
        return;
    library.readWhole = true;
    library.bytes = std::move(*bytes);
    // The bytes are not moved into the stream, because the library has to keep them for the direct
    // load.
    MemoryStream stream(library.bytes);
    library.image = ReadLibraryImage(stream);
    // Any other file leaves with missingImports empty, so an empty list alone does not mean that
    // its imports were found.
    if (!library.IsX86Dll())
        return;
    for (const std::string& import : library.image.imports) {
        wchar_t found[MAX_PATH];
        // 0 means not found. A path too long for the buffer gives the size needed instead, which
        // rightly counts as found.
        if (SearchPathW(nullptr, WideOf(import).c_str(), nullptr, MAX_PATH, found, nullptr) == 0)
            library.missingImports.push_back(import);
    }
}

// The plug-in folders of a package and the libraries in their "Build Resources/Windows".
void SurveyPackage(Survey& survey)
{
    const PluginPackage& package = *survey.package;
    const int32_t count = package.root->Count();
    for (int32_t i = 0; i < count; ++i) {
        ItemPointer folder(package.root->Item(i, kResolveAliases));
        if (!folder || !folder->IsDirectory() || IsMacArchiveFolder(folder.get()))
            continue;
        const std::string folderName = WithReplacements(Utf8Name(folder.get()));
        ItemPointer buildResources = ChildOf(folder.get(), "Build Resources");
        ItemPointer windows = ChildOf(buildResources.get(), "Windows");
        PluginFolder found{folderName, nullptr, IsFolder(buildResources), 0};
        if (IsFolder(windows)) {
            for (ItemPointer& entry : OrderedListing(windows.get(), package)) {
                if (entry->IsDirectory())
                    continue;
                const std::string fileName = Utf8Name(entry.get());
                // The label is for showing, with bad bytes replaced; the name keeps the bytes as
                // they are.
                survey.libraries.push_back(
                    {folderName + "/Build Resources/Windows/" + WithReplacements(fileName), fileName,
                     std::move(entry)});
                ++found.libraries;
            }
        }
        // Moved only here, since the lookups above still go through folder.
        found.item = std::move(folder);
        survey.folders.push_back(std::move(found));
    }
}

}  // namespace

bool LibraryFile::IsX86Dll() const
{
    return image.valid && image.machine == kMachineI386 && !image.pe32Plus && image.isDll;
}

bool LibraryFile::ExportsEntry() const
{
    // Matches the whole name, case included, so a decorated "_TULEPluginMain" does not count.
    return std::find(image.exports.begin(), image.exports.end(), kEntryName) != image.exports.end();
}

bool LibraryFile::Loadable() const { return IsX86Dll() && missingImports.empty() && ExportsEntry(); }

size_t Survey::LoadableLibraries() const
{
    return static_cast<size_t>(
        std::count_if(libraries.begin(), libraries.end(), [](const LibraryFile& l) { return l.Loadable(); }));
}

Survey SurveyFiles(const std::string& location)
{
    Survey survey;
    survey.location = location;
    ItemPointer file(new FolderItemImpWin32(
        EncodedString::Create(location.data(), kEncodingUTF8, static_cast<int32_t>(location.size()))));
    survey.fileName = Utf8Name(file.get());
    survey.exists = file->Exists();
    if (!survey.exists)
        return survey;
    if (PackageKindOf(file.get()) == PackageKind::kBareLibrary) {
        survey.kind = PackageKind::kBareLibrary;
        // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole location
        // serves as the name.
        const std::string fileName = location.substr(location.find_last_of("\\/") + 1);
        survey.libraries.push_back({WithReplacements(fileName), fileName, std::move(file)});
    } else {
        PackageOpening opening = OpenPackage(file.get());
        // Kept even when the package does not open; survey.kind is set only when it does.
        survey.reason = opening.reason;
        survey.named = opening.kind;
        survey.noPluginFolder = opening.noPluginFolder;
        if (opening.package) {
            survey.package = opening.package;
            survey.kind = opening.kind;
            SurveyPackage(survey);
        }
    }
    for (LibraryFile& library : survey.libraries)
        ReadLibrary(library);
    return survey;
}

std::optional<std::vector<uint8_t>> ReadWhole(FolderItemImp* file, int64_t limit)
{
    const int64_t length = file->Length();
    // Tested before the buffer is made, so a file over the limit costs no memory; a negative
    // length counts as unreadable.
    if (length < 0 || length > limit)
        return std::nullopt;
    std::unique_ptr<ByteStream> stream(file->OpenStream(1));
    if (!stream)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    size_t done = 0;
    // A read may give fewer bytes than asked for, so the loop goes on from done. A read of 0 bytes
    // ends it, or a file shorter than its stated length would keep it running for ever.
    while (done < bytes.size()) {
        uint32_t actual = 0;
        if (!stream->Read(bytes.data() + done, static_cast<uint32_t>(bytes.size() - done), actual) ||
            actual == 0)
            break;
        done += actual;
    }
    stream->Close();
    // A partial read gives nothing, so callers never judge half a file.
    if (done != bytes.size())
        return std::nullopt;
    return bytes;
}

std::string Utf8Name(FolderItemImp* item)
{
    EncodedString name = item->Name();
    return std::string(name.Data(), name.Length());
}

// The pointer comes first, since a child that was not found can be null.
bool IsFolder(const ItemPointer& item) { return item && item->Exists() && item->IsDirectory(); }

