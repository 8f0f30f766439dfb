// The checks on a package's files, before anything is loaded (the Files rows of Checks.def).
#include <algorithm>
#include <map>

#include "CheckContext.h"
#include "PaletteBitmap.h"
#include "VirtualVolumes/VolumeCheck.h"
#include "Utf8Text.h"

namespace {

// 16 * 1,048,576 = 16,777,216 bytes, the "16 MB" of the message below; keep the two in step.
constexpr int64_t kPaletteFileLimit = 16 << 20;

// Joins the quoted names with ", "; an empty list gives an empty string.
std::string Listed(const std::vector<std::string>& names)
{
    std::string listed;
    for (const std::string& name : names)
        listed += (listed.empty() ? "" : ", ") + Quoted(name);
    return listed;
}

// Every ".bmp" file of the palette folder must decode, and a mask ("<n>mask.bmp",
// "<n>-smallmask.bmp") must have its icon's size.
void CheckPaletteFolder(FolderItemImp* folder, const std::string& label, Finding& finding)
{
    // Only pictures that decoded are entered, so a mask whose icon is missing or broken is not
    // compared with anything.
    std::map<std::string, std::pair<int32_t, int32_t>> sizes;  // lower-case name -> width, height
    const int32_t count = folder->Count();
    for (int32_t i = 0; i < count; ++i) {
        ItemPointer entry(folder->Item(i, kResolveAliases));
        if (!entry || entry->IsDirectory())
            continue;
        const std::string name = Utf8Name(entry.get());
        if (!EndsWithIgnoringAsciiCase(name, ".bmp"))
            continue;
        std::optional<std::vector<uint8_t>> bytes = ReadWhole(entry.get(), kPaletteFileLimit);
        BitmapRejection rejection = BitmapRejection::kNone;
        std::optional<PaletteBitmap> bitmap;
        if (bytes)
            bitmap = DecodePaletteBitmap(bytes->data(), bytes->size(), &rejection);
        // Two causes end here: no bytes at all, from a failed or oversized read, or bytes the
        // decoder refused. Only the second sets a rejection to quote.
        if (!bitmap) {
            const std::string reason =
                bytes ? BitmapRejectionText(rejection) : "it cannot be read whole or is larger than 16 MB";
            finding.Fail(label + "/" + WithReplacements(name) + " does not decode (" + reason +
                         "): save it as an uncompressed bottom-up 1, 4, 8, 24 or 32-bit bitmap");
            continue;
        }
        // Lower-case keys let "Cut.bmp" and "CUTMASK.BMP" find each other. Of two names that
        // differ only in case, the later entry replaces the earlier.
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), AsciiLower<char>);
        sizes[key] = {bitmap->width, bitmap->height};
    }
    for (const auto& [name, size] : sizes) {
        if (!EndsWithIgnoringAsciiCase(name, "mask.bmp"))
            continue;
        // "mask.bmp" has 8 characters, so "cutmask.bmp" becomes "cut.bmp" and "cut-smallmask.bmp"
        // becomes "cut-small.bmp". Since the map is complete by now, the order of the files in the
        // folder does not matter.
        auto icon = sizes.find(name.substr(0, name.size() - 8) + ".bmp");
        if (icon == sizes.end() || icon->second == size)
            continue;
        auto dimensions = [](std::pair<int32_t, int32_t> s) {
            return std::to_string(s.first) + "x" + std::to_string(s.second);
        };
        finding.Fail(label + "/" + name + " is " + dimensions(size) + " but its icon is " +
                     dimensions(icon->second) + ": give the mask its icon's size");
    }
}

}  // namespace

// The order of the branches matters: a missing file comes first, then a file whose name promises a
// package but which does not open as one, then whatever else was not recognised. A package without
// a plug-in folder takes the third branch, because its advice says what such a folder must hold.
// Success leaves only a note.
void CheckRecognised(const Inspection& inspection, Finding& finding)
{
    const Survey& survey = inspection.survey;
    if (!survey.exists)
        finding.Fail("nothing exists at " + Quoted(survey.location) + ": give the path of a package or DLL");
    else if (!survey.Recognised() && survey.named != PackageKind::kNotPackage && !survey.noPluginFolder)
        finding.Fail(Quoted(survey.fileName) + " does not open as a " + PackageKindName(survey.named) +
                     " package (" + WithReplacements(survey.reason) +
                     "): make the package again, or copy it whole");
    else if (!survey.Recognised())
        finding.Fail(Quoted(survey.fileName) + " is no plug-in package" +
                     (survey.reason.empty() ? "" : " (" + WithReplacements(survey.reason) + ")") +
                     ": give a folder or zip archive named *.tarn_plugin whose plug-in "
                     "folder holds \"Build Resources\", a .qzx volume or a .dll");
    else
        finding.Note(survey.kind == PackageKind::kBareLibrary
                         ? "a bare library"
                         : PackageKindName(survey.kind) + std::string(" package"));
}

void CheckVolumeStructure(const Inspection& inspection, Finding& finding)
{
    const Counted<PluginPackage>& package = inspection.survey.package;
    if (!package || !package->volume) {
        finding.Fail("the volume did not stay open: make the package again");
        return;
    }
    // The first problem says what is damaged; Finding lists the others after it.
    const std::vector<std::string> problems = CheckVolume(*package->volume).problems;
    // Only the first message carries the introduction, so the advice is given once however many
    // problems follow.
    for (size_t i = 0; i < problems.size(); ++i)
        finding.Fail((i ? "" : "the volume is damaged (make the package again): ") + problems[i]);
}

void CheckWin32Library(const Inspection& inspection, Finding& finding)
{
    if (inspection.survey.kind == PackageKind::kBareLibrary)
        finding.Note("a bare library is its own Win32 library");
    // A folder without "Build Resources" gets that message alone; the library count is looked at
    // only when the folder is there.
    for (const PluginFolder& folder : inspection.survey.folders) {
        if (!folder.hasBuildResources)
            finding.Fail("the plug-in folder " + Quoted(folder.name) +
                         " has no \"Build Resources\" folder: put its 32-bit Windows DLL in \"Build "
                         "Resources/Windows\"");
        else if (folder.libraries == 0)
            finding.Fail("the plug-in folder " + Quoted(folder.name) +
                         " has no library in \"Build Resources/Windows\": put its 32-bit Windows DLL there");
    }
}

void CheckFormat(const Inspection& inspection, Finding& finding)
{
    // The tests go from the most basic to the most specific, and each library gets one failure at
    // most. The later ones read image fields that mean nothing while the file is unread or the
    // image invalid.
    for (const LibraryFile& library : inspection.survey.libraries) {
        const LibraryImage& image = library.image;
        if (!library.readWhole)
            finding.Fail(library.label +
                         " cannot be read whole (or is larger than 256 MB): make it a readable DLL");
        else if (!image.valid)
            finding.Fail(library.label + " is no Windows library: " + image.problem +
                         "; put a 32-bit Windows DLL there");
        else if (image.machine != kMachineI386 || image.pe32Plus) {
            // Either the header form or the machine can make a library 64-bit, so a PE32+ image is
            // called 64-bit even when its machine is the i386 one. Other machines are simply
            // named.
            const bool wide = image.pe32Plus || image.machine == 0x8664 || image.machine == 0xAA64;
            finding.Fail(library.label + " is " +
                         (wide ? "a 64-bit (" + MachineName(image.machine) + ") DLL"
                               : "a DLL for " + MachineName(image.machine)) +
                         ": build it for 32-bit Windows (x86)");
        } else if (!image.isDll)
            finding.Fail(library.label + " is a Windows program, not a DLL: build it as a DLL");
    }
}

void CheckImports(const Inspection& inspection, Finding& finding)
{
    // One message per library lists all its missing imports together; a library that lacks none is
    // passed over.
    for (const LibraryFile& library : inspection.survey.libraries)
        if (!library.missingImports.empty())
            finding.Fail(library.label + " imports " + Listed(library.missingImports) +
                         ", which this machine does not have: link " +
                         (library.missingImports.size() > 1 ? "them" : "it") +
                         " statically or install it with the plug-in's prerequisites");
}

void CheckEntry(const Inspection& inspection, Finding& finding)
{
    for (const LibraryFile& library : inspection.survey.libraries) {
        // Libraries that are no 32-bit x86 DLL are left out, since telling their author about an
        // export would hide the real problem, which CheckFormat reports.
        if (!library.IsX86Dll() || library.ExportsEntry())
            continue;
        const std::vector<std::string>& exports = library.image.exports;
        // Looks for the entry's name anywhere inside an export, as C++ mangling and stdcall
        // decoration both wrap it in other characters. The first such export is quoted, so the
        // author sees what the linker made of it.
        auto decorated = std::find_if(exports.begin(), exports.end(), [](const std::string& name) {
            return name.find(kEntryName) != std::string::npos;
        });
        if (decorated != exports.end())
            finding.Fail(library.label + " exports TULEPluginMain only as " + Quoted(*decorated) +
                         ": export it undecorated (extern \"C\", cdecl, listed in a .def file)");
        else
            finding.Fail(library.label + " does not export TULEPluginMain: export it (extern \"C\", cdecl, "
                                         "undecorated)");
    }
}

void CheckPalette(const Inspection& inspection, Finding& finding)
{
    for (const PluginFolder& folder : inspection.survey.folders) {
        ItemPointer resources = ChildOf(folder.item.get(), "IDE Resources");
        ItemPointer palette = ChildOf(resources.get(), "Controls Palette");
        // The palette is optional, so a plug-in folder without one passes.
        if (!IsFolder(palette))
            continue;
        const std::string label = folder.name + "/IDE Resources/Controls Palette";
        // Each call pairs masks with icons inside its own folder only: a mask in "Windows" is not
        // measured against an icon one level up. CheckPaletteFolder skips directories, so
        // "Windows" needs this second call.
        CheckPaletteFolder(palette.get(), label, finding);
        ItemPointer windows = ChildOf(palette.get(), "Windows");
        if (IsFolder(windows))
            CheckPaletteFolder(windows.get(), label + "/Windows", finding);
    }
}

void CheckHelp(const Inspection& inspection, Finding& finding)
{
    for (const PluginFolder& folder : inspection.survey.folders) {
        ItemPointer resources = ChildOf(folder.item.get(), "IDE Resources");
        if (!IsFolder(resources))
            continue;
        ItemPointer help = ChildOf(resources.get(), "Help");
        // Having no help is allowed. Only a "Help" entry that exists is held to the rules below.
        if (!help || !help->Exists())
            continue;
        if (!help->IsDirectory()) {
            finding.Fail(
                folder.name +
                "/IDE Resources/Help is a file, not a folder: make it a folder holding index.html, or "
                "remove it");
            continue;
        }
        // Reached only when "Help" is a folder, so a plug-in gets one of the two help messages,
        // not both.
        ItemPointer index = ChildOf(help.get(), "index.html");
        if (!index || !index->Exists())
            finding.Fail(
                folder.name +
                "/IDE Resources/Help has no index.html, so the IDE shows no help: add index.html to it");
    }
}
