/*
 * Judges one plug-in package by a fixed table of checks, and writes the results as report nodes
 * and as JUnit XML. InspectPackage sets the order: the files are surveyed first, then ReportPlugin
 * runs the plug-in under Portage inside the host, then the libraries that passed the file checks
 * are loaded once more, straight into the host. The steps share one Findings object, which gives
 * one result per check at the end. The host is shared state too: what it noted in a run has to be
 * read before it is reset for the next.
 */
#include "PluginChecks.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "DeclarationSyntax.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "LibraryImage.h"
#include "MemoryStream.h"
#include "PackageLayout.h"
#include "PaletteBitmap.h"
#include "PluginPackage.h"
#include "TarnHost.h"
#include "Utf8Text.h"

namespace {

// The values index the lists in Findings and the rows of CheckTable, so a check added here needs
// its row at the same place there. SkipRest also relies on the order, as it skips from one value
// up to the end.
enum CheckIndex {
    kRecognised,
    kWin32Library,
    kFormat,
    kImports,
    kEntry,
    kLoads,
    kVersions,
    kMisuse,
    kDeclarations,
    kNames,
    kPalette,
    kHelp,
    kAsserts,
    kExceptions,
    kLeaks,
    kInstances,
    kContent,
    kRunCompletes,
};

// A failed check shows this many problems, and the leak check names this many objects; a count
// stands for the rest.
constexpr size_t kListedProblems = 3;
constexpr int64_t kPaletteFileLimit = 16 << 20;
// The message for a library that cannot be read gives this limit as 256 MB, so the two change
// together.
constexpr int64_t kLibraryFileLimit = 256 << 20;
constexpr char kEntryName[] = "TULEPluginMain";

// What the checks found, per check: problems (each a sentence saying what to do), or a reason the
// check could not run, or a note for its passing line.
class Findings {
public:
    Findings() : mProblems(kCheckCount), mSkipped(kCheckCount), mNotes(kCheckCount) {}

    // Problems pile up without a limit here and are shortened in Results. One problem is enough to
    // fail the check, whatever else was skipped or noted for it.
    void Fail(CheckIndex check, std::string problem) { mProblems[check].push_back(std::move(problem)); }
    void Skip(CheckIndex check, std::string reason)
    {
        // The first reason stays, so a later and more general one does not hide it.
        if (mSkipped[check].empty())
            mSkipped[check] = std::move(reason);
    }
    // Unlike a skip reason, a later note replaces the earlier one. It is shown only when the check
    // passes.
    void Note(CheckIndex check, std::string note) { mNotes[check] = std::move(note); }
    bool Failed(CheckIndex check) const { return !mProblems[check].empty(); }
    // Skips every check from first on that has no outcome yet.
    void SkipRest(CheckIndex first, const std::string& reason)
    {
        // A check with a problem keeps it, and one skipped earlier keeps its first reason through
        // Skip.
        for (size_t i = first; i < kCheckCount; ++i)
            if (mProblems[i].empty())
                Skip(static_cast<CheckIndex>(i), reason);
    }

    std::vector<CheckResult> Results() const
    {
        std::vector<CheckResult> results;
        for (size_t i = 0; i < kCheckCount; ++i) {
            // Begins as a pass, with the note, or else the check's title, as its message; the
            // branches below overrule that.
            CheckResult result{&CheckTable()[i], Outcome::Pass, mNotes[i].empty() ? CheckTable()[i].title : mNotes[i]};
            // A failure outranks a skip, so a check that has both shows its problems. Five
            // problems give the first three joined by "; " and then "; and 2 more".
            if (!mProblems[i].empty()) {
                result.outcome = Outcome::Fail;
                result.message.clear();
                for (size_t k = 0; k < mProblems[i].size() && k < kListedProblems; ++k)
                    result.message += (k ? "; " : "") + mProblems[i][k];
                if (mProblems[i].size() > kListedProblems)
                    result.message +=
                        "; and " + std::to_string(mProblems[i].size() - kListedProblems) + " more";
            } else if (!mSkipped[i].empty()) {
                result.outcome = Outcome::Skip;
                result.message = mSkipped[i];
            }
            results.push_back(std::move(result));
        }
        return results;
    }

private:
    std::vector<std::vector<std::string>> mProblems;
    std::vector<std::string> mSkipped;
    std::vector<std::string> mNotes;
};

// For messages only: the replacement makes any text valid to show, so a check of the encoding has
// to look at the text itself and not at this.
std::string Quoted(const std::string& text) { return "\"" + WithReplacements(text) + "\""; }

std::string Utf8Name(FolderItemImp* item)
{
    EncodedString name = item->Name();
    return std::string(name.Data(), name.Length());
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    // Without this the comparison below would begin before the start of a text shorter than the
    // suffix.
    if (text.size() < suffix.size())
        return false;
    return std::equal(
        suffix.begin(), suffix.end(), text.end() - static_cast<ptrdiff_t>(suffix.size()), [](char a, char b) {
            // The casts are needed because tolower is undefined for negative values, which bytes
            // above 127 become where char is signed.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

// A lookup that found nothing can give a null item, so the pointer is tested before the calls
// through it.
bool IsFolder(const ItemPointer& item) { return item && item->Exists() && item->IsDirectory(); }

std::optional<std::vector<uint8_t>> ReadWhole(FolderItemImp* file, int64_t limit)
{
    const int64_t length = file->Length();
    // Refuses the file before memory is taken for it; a length below zero counts as unreadable as
    // well.
    if (length < 0 || length > limit)
        return std::nullopt;
    std::unique_ptr<ByteStream> stream(file->OpenStream(1));
    if (!stream)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    size_t done = 0;
    // Each turn asks for what is still missing, as a read may stop early. No bytes at all ends the
    // loop, which would otherwise never finish on a file shorter than its length says.
    while (done < bytes.size()) {
        uint32_t actual = 0;
        if (!stream->Read(bytes.data() + done, static_cast<uint32_t>(bytes.size() - done), actual) ||
            actual == 0)
            break;
        done += actual;
    }
    stream->Close();
    // All or nothing: a file cut short while being read is treated like one that cannot be opened.
    if (done != bytes.size())
        return std::nullopt;
    return bytes;
}

// A library found by the walk over the package's files, with what its headers said.
struct LibraryFile {
    std::string label;  // "Swatch/Build Resources/Windows/Swatch.dll", or the bare library's name
    std::string name;   // the file name alone
    ItemPointer item;
    // True only once the format, imports and entry checks all passed. The load check and the
    // direct load pass over the libraries where it is false.
    bool passedPreCheck = false;
};

struct Survey {
    std::string kind;  // "folder", "zip", "volume", "library"; empty when not recognised
    // Items of a volume name the volume their package owns, so the package outlives them.
    Counted<PluginPackage> package;
    std::vector<LibraryFile> libraries;
};

// ---- Checks on the files, before anything is loaded ----

void CheckLibraryFile(LibraryFile& library, Findings& findings)
{
    // Members of archives read forward only, so the header reader works on the whole file.
    std::optional<std::vector<uint8_t>> bytes = ReadWhole(library.item.get(), kLibraryFileLimit);
    // This return and the three after it leave passedPreCheck false. They stop at the first format
    // problem, since the import and export lists are of use only for a 32-bit x86 DLL.
    if (!bytes) {
        findings.Fail(kFormat, library.label + " cannot be read whole (or is larger than 256 MB): make it a "
                                               "readable DLL");
        return;
    }
    MemoryStream stream(std::move(*bytes));
    const LibraryImage image = ReadLibraryImage(stream);
    if (!image.valid) {
        findings.Fail(kFormat, library.label + " is no Windows library: " + image.problem +
                                   "; put a 32-bit Windows DLL there");
        return;
    }
    if (image.machine != kMachineI386 || image.pe32Plus) {
        // Chooses the wording alone; a 64-bit DLL and one for another machine fail the same check.
        const bool wide = image.pe32Plus || image.machine == 0x8664 || image.machine == 0xAA64;
        findings.Fail(kFormat, library.label + " is " +
                                   (wide ? "a 64-bit (" + MachineName(image.machine) + ") DLL"
                                         : "a DLL for " + MachineName(image.machine)) +
                                   ": build it for 32-bit Windows (x86)");
        return;
    }
    if (!image.isDll) {
        findings.Fail(kFormat, library.label + " is a Windows program, not a DLL: build it as a DLL");
        return;
    }
    // From here on problems add up, so a library that lacks both an import and the entry is told
    // of both in one run.
    bool passed = true;
    std::vector<std::string> missing;
    for (const std::string& import : image.imports) {
        wchar_t found[MAX_PATH];
        // With no path given, Windows goes through its own search order; 0 means that it found no
        // such file.
        if (SearchPathW(nullptr, WideOf(import).c_str(), nullptr, MAX_PATH, found, nullptr) == 0)
            missing.push_back(import);
    }
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + Quoted(name);
        findings.Fail(kImports, library.label + " imports " + names + ", which this machine does not have: " +
                                    "link " + (missing.size() > 1 ? "them" : "it") +
                                    " statically or install it with the plug-in's prerequisites");
        passed = false;
    }
    if (std::find(image.exports.begin(), image.exports.end(), kEntryName) == image.exports.end()) {
        // Looks for the entry's name anywhere inside an export, so that "_TULEPluginMain" is
        // quoted back as the likely cause, in place of a plain report that the entry is missing.
        auto decorated =
            std::find_if(image.exports.begin(), image.exports.end(),
                         [](const std::string& name) { return name.find(kEntryName) != std::string::npos; });
        if (decorated != image.exports.end())
            findings.Fail(kEntry, library.label + " exports TULEPluginMain only as " + Quoted(*decorated) +
                                      ": export it undecorated (extern \"C\", cdecl, listed in a .def file)");
        else
            findings.Fail(
                kEntry, library.label +
                            " does not export TULEPluginMain: export it (extern \"C\", cdecl, undecorated)");
        passed = false;
    }
    library.passedPreCheck = passed;
}

void CheckHelp(FolderItemImp* pluginFolder, const std::string& folderName, Findings& findings)
{
    // Help is optional: without "IDE Resources", or without a "Help" entry in it, there is nothing
    // to judge. Only an entry that is there and cannot serve as help fails.
    ItemPointer resources = ChildOf(pluginFolder, "IDE Resources");
    if (!IsFolder(resources))
        return;
    ItemPointer help = ChildOf(resources.get(), "Help");
    if (!help || !help->Exists())
        return;
    if (!help->IsDirectory()) {
        findings.Fail(kHelp, folderName +
                                 "/IDE Resources/Help is a file, not a folder: make it a folder holding "
                                 "index.html, or remove it");
        return;
    }
    ItemPointer index = ChildOf(help.get(), "index.html");
    if (!index || !index->Exists())
        findings.Fail(kHelp, folderName +
                                 "/IDE Resources/Help has no index.html, so the IDE shows no help: add "
                                 "index.html to it");
}

// Every ".bmp" file of the palette folder and of its "Windows" subfolder must decode, and a mask
// ("<n>mask.bmp", "<n>-smallmask.bmp") must have its icon's size.
void CheckPaletteFolder(FolderItemImp* folder, const std::string& label, Findings& findings)
{
    std::map<std::string, std::pair<int32_t, int32_t>> sizes;  // lower-case name -> width, height
    const int32_t count = folder->Count();
    for (int32_t i = 0; i < count; ++i) {
        ItemPointer entry(folder->Item(i, kResolveAliases));
        if (!entry || entry->IsDirectory())
            continue;
        const std::string name = Utf8Name(entry.get());
        if (!EndsWithNoCase(name, ".bmp"))
            continue;
        // A file that is too large or unreadable leaves bitmap empty and so gets the same problem
        // as one that does not decode.
        std::optional<std::vector<uint8_t>> bytes = ReadWhole(entry.get(), kPaletteFileLimit);
        std::optional<PaletteBitmap> bitmap;
        if (bytes)
            bitmap = DecodePaletteBitmap(bytes->data(), bytes->size());
        if (!bitmap) {
            findings.Fail(kPalette,
                          label + "/" + WithReplacements(name) +
                              " does not decode (cut short, compressed, top-down or of an unusual depth): "
                              "save it as an uncompressed bottom-up 1, 4, 8, 24 or 32-bit bitmap");
            // Leaves the file out of sizes, so its mask or icon gets no second problem about a
            // size nobody could read.
            continue;
        }
        // Lower case lets "Icon.bmp" and "ICONMASK.BMP" find each other, as they would on Windows.
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        sizes[key] = {bitmap->width, bitmap->height};
    }
    for (const auto& [name, size] : sizes) {
        if (!EndsWithNoCase(name, "mask.bmp"))
            continue;
        // Eight is the length of "mask.bmp": "12mask.bmp" is measured against "12.bmp", and
        // "12-smallmask.bmp" against "12-small.bmp". A mask with no decoded icon beside it is
        // passed over.
        auto icon = sizes.find(name.substr(0, name.size() - 8) + ".bmp");
        if (icon == sizes.end() || icon->second == size)
            continue;
        auto dimensions = [](std::pair<int32_t, int32_t> s) {
            return std::to_string(s.first) + "x" + std::to_string(s.second);
        };
        findings.Fail(kPalette, label + "/" + name + " is " + dimensions(size) + " but its icon is " +
                                    dimensions(icon->second) + ": give the mask its icon's size");
    }
}

void CheckPalette(FolderItemImp* pluginFolder, const std::string& folderName, Findings& findings)
{
    ItemPointer resources = ChildOf(pluginFolder, "IDE Resources");
    ItemPointer palette = ChildOf(resources.get(), "Controls Palette");
    if (!IsFolder(palette))
        return;
    const std::string label = folderName + "/IDE Resources/Controls Palette";
    // The folder and its "Windows" subfolder are checked in separate passes, each with its own
    // sizes, so a mask is compared only with an icon in the same folder.
    CheckPaletteFolder(palette.get(), label, findings);
    ItemPointer windows = ChildOf(palette.get(), "Windows");
    if (IsFolder(windows))
        CheckPaletteFolder(windows.get(), label + "/Windows", findings);
}

Survey SurveyFiles(const std::string& location, Findings& findings)
{
    Survey survey;
    ItemPointer file(new FolderItemImpWin32(
        EncodedString::Create(location.data(), kEncodingUTF8, static_cast<int32_t>(location.size()))));
    const std::string name = Utf8Name(file.get());
    // Both early returns leave kind empty, which InspectPackage takes as the sign to skip the
    // checks after this one.
    if (!file->Exists()) {
        findings.Fail(kRecognised,
                      "nothing exists at " + Quoted(location) + ": give the path of a package or DLL");
        return survey;
    }
    // A folder whose name ends in ".dll" is no bare library; it goes on to the package opening
    // below.
    if (EndsWithNoCase(name, ".dll") && !file->IsDirectory()) {
        survey.kind = "library";
        findings.Note(kRecognised, "a bare library");
        findings.Note(kWin32Library, "a bare library is its own Win32 library");
        // Cuts at either kind of slash. When there is none, npos + 1 wraps to 0 and the whole
        // location is the name.
        const std::string fileName = location.substr(location.find_last_of("\\/") + 1);
        survey.libraries.push_back({WithReplacements(fileName), fileName, std::move(file)});
    } else {
        Counted<PluginPackage> package = OpenPluginPackage(file.get());
        if (!package) {
            findings.Fail(kRecognised, Quoted(name) +
                                           " is no plug-in package: give a folder or zip archive named "
                                           "*.tarn_plugin whose plug-in folder holds \"Build Resources\", "
                                           "a .qzx volume or a .dll");
            return survey;
        }
        survey.package = package;
        // The volume is asked about first, so a package that owns one is called a volume whatever
        // needsExtraction says.
        survey.kind = package->ownsVolume ? "volume" : package->needsExtraction ? "zip" : "folder";
        findings.Note(kRecognised, survey.kind + " package");
        const int32_t count = package->root->Count();
        for (int32_t i = 0; i < count; ++i) {
            ItemPointer folder(package->root->Item(i, kResolveAliases));
            if (!folder || !folder->IsDirectory())
                continue;
            const std::string folderName = WithReplacements(Utf8Name(folder.get()));
            // The length turns the match at the end into a match of the whole name: "__MACOSX",
            // which macOS adds to its archives, is passed over, while "x__MACOSX" is checked like
            // any plug-in folder.
            if (EndsWithNoCase(folderName, "__MACOSX") && folderName.size() == 8)
                continue;
            ItemPointer buildResources = ChildOf(folder.get(), "Build Resources");
            ItemPointer windows = ChildOf(buildResources.get(), "Windows");
            size_t found = 0;
            if (IsFolder(windows)) {
                for (ItemPointer& entry : OrderedListing(windows.get(), *package)) {
                    if (entry->IsDirectory())
                        continue;
                    const std::string fileName = Utf8Name(entry.get());
                    survey.libraries.push_back(
                        {folderName + "/Build Resources/Windows/" + WithReplacements(fileName), fileName,
                         std::move(entry)});
                    // Counts any file, DLL or not; CheckLibraryFile judges what it is once the
                    // walk is over.
                    ++found;
                }
            }
            // At most one of the two problems is given per folder. The second also covers a
            // missing "Windows" folder, as found then stays 0.
            if (!IsFolder(buildResources))
                findings.Fail(kWin32Library,
                              "the plug-in folder " + Quoted(folderName) +
                                  " has no \"Build Resources\" folder: put its 32-bit Windows DLL "
                                  "in \"Build Resources/Windows\"");
            else if (found == 0)
                findings.Fail(kWin32Library,
                              "the plug-in folder " + Quoted(folderName) +
                                  " has no library in \"Build Resources/Windows\": put its 32-bit "
                                  "Windows DLL there");
            CheckHelp(folder.get(), folderName, findings);
            CheckPalette(folder.get(), folderName, findings);
        }
    }
    // Bare and packaged libraries go the same way from here, and the outcome lands in each one's
    // passedPreCheck.
    for (LibraryFile& library : survey.libraries)
        CheckLibraryFile(library, findings);
    return survey;
}

// ---- Checks on what Portage made of the plug-in ----

const ReportNode kNoNode;

// A missing key gives the shared empty node in place of a null pointer, so callers can chain
// lookups and loop over the items without a test at each step. The reference lives no longer than
// the node it was asked of.
const ReportNode& Member(const ReportNode& node, const char* key)
{
    const ReportNode* found = node.Find(key);
    return found ? *found : kNoNode;
}

// Walks every registered type of a definition with its members' declarations.
class DeclarationWalk {
public:
    explicit DeclarationWalk(Findings& findings) : mFindings(findings) {}

    void Definition(const ReportNode& definition)
    {
        Types(definition, "classes", "class");
        Types(definition, "controls", "control");
        Types(definition, "classExtensions", "class extension");
        Types(definition, "interfaces", "interface");
        Modules(definition, 0);
        Methods("", Member(definition, "methods"), "global method");
        // Structures and enumerations are checked for the encoding of their names alone; no
        // declaration of theirs is parsed.
        for (const char* list : {"structures", "enums"})
            for (const auto& [key, item] : Member(definition, list).Items())
                Name("", item);
    }

private:
    void Modules(const ReportNode& owner, int depth)
    {
        for (const auto& [key, module] : Member(owner, "modules").Items()) {
            // Names the innermost module only, so a problem in a nested module does not show the
            // modules around it.
            const std::string where = "module " + Quoted(module.StringOf("Name"));
            Name("", module);
            Methods(where, Member(module, "methods"), "method");
            Constants(where, Member(module, "constants"));
            Properties(where, Member(module, "properties"));
            Delegates(where, Member(module, "delegates"));
            for (const char* list : {"structures", "enums"})
                for (const auto& [k, item] : Member(module, list).Items())
                    Name(where, item);
            Types(module, "classes", "class");
            Types(module, "controls", "control");
            Types(module, "interfaces", "interface");
            // Depths 0 to 32 are walked, 33 levels in all; the bound keeps the recursion finite
            // however deep the report nests.
            if (depth < 32)
                Modules(module, depth + 1);
        }
    }

    void Types(const ReportNode& owner, const char* list, const char* kind)
    {
        for (const auto& [key, type] : Member(owner, list).Items()) {
            const std::string where = std::string(kind) + " " + Quoted(type.StringOf("Name"));
            Name("", type);
            // Only the encoding is judged here. Whether the superclass is known comes out in the
            // direct load, where the host notes it.
            if (const ReportNode* superclass = type.Find("Superclass"))
                Utf8(where + "'s superclass", superclass->StringValue());
            Methods(where, Member(type, "methods"), "method");
            Methods(where, Member(type, "events"), "event");
            Methods(where, Member(type, "newEvents"), "event");
            Constants(where, Member(type, "constants"));
            Properties(where, Member(type, "properties"));
            Delegates(where, Member(type, "delegates"));
            for (const auto& [k, item] : Member(type, "enums").Items())
                Name(where, item);
        }
    }

    // Events and delegates are written like methods, so they share this parser and differ only in
    // the kind the message names.
    void Methods(const std::string& where, const ReportNode& list, const char* kind)
    {
        for (const auto& [key, method] : list.Items()) {
            const std::string declaration = method.StringOf("Declaration");
            Declaration(where, kind, declaration, DeclarationProblem(declaration, DeclarationKind::Method),
                        "Name(parameter As Type, ...) As Type");
        }
    }

    void Delegates(const std::string& where, const ReportNode& list) { Methods(where, list, "delegate"); }

    void Constants(const std::string& where, const ReportNode& list)
    {
        for (const auto& [key, constant] : list.Items()) {
            const std::string declaration = constant.StringOf("Declaration");
            Declaration(where, "constant", declaration,
                        DeclarationProblem(declaration, DeclarationKind::Constant),
                        "Name = value or Name As Type = value");
        }
    }

    void Properties(const std::string& where, const ReportNode& list)
    {
        // The report holds a property's name and type apart. PropertyProblem gets them that way,
        // and they are joined only for the message and the encoding check.
        for (const auto& [key, property] : list.Items()) {
            const std::string name = property.StringOf("Name");
            const std::string type = property.StringOf("ReturnType");
            Declaration(where, "property", name + " As " + type, PropertyProblem(name, type),
                        "a plain name with a type name");
        }
    }

    void Declaration(const std::string& where, const char* kind, const std::string& text,
                     const std::string& problem, const char* form)
    {
        // Reads, for instance, class "Swatch": method "Draw()". An empty problem means that the
        // text parsed; the encoding is tested either way, so one text can fail two checks.
        const std::string owner = (where.empty() ? "" : where + ": ") + kind + " " + Quoted(text);
        if (!problem.empty())
            mFindings.Fail(kDeclarations, owner + " does not parse (" + problem + "): write it as " + form);
        Utf8(owner, text);
    }

    void Name(const std::string& where, const ReportNode& item)
    {
        const std::string name = item.StringOf("Name");
        Utf8((where.empty() ? "" : where + ": ") + "the name " + Quoted(name), name);
    }

    // Give the text as registered, not one that went through WithReplacements: after that the bad
    // bytes are gone and the check would pass. The description in what may be a replaced one.
    void Utf8(const std::string& what, const std::string& text)
    {
        if (!IsValidUtf8(text))
            mFindings.Fail(kNames,
                           what + " is not valid UTF-8 (shown with U+FFFD): write every text the plug-in "
                                  "registers in UTF-8");
    }

    // Held by reference, so the findings have to outlive the walk.
    Findings& mFindings;
};

// Names of the libraries that started, from the definitions' Win32 libraries.
std::vector<std::string> StartedLibraries(const ReportNode& report)
{
    // A name appears once per definition, so two started libraries of the same name are listed
    // twice. CheckLoadedPlugin needs this to give each library its own start.
    std::vector<std::string> names;
    for (const auto& [key, definition] : Member(report, "definitions").Items()) {
        const ReportNode& targets = Member(definition, "targets");
        const ReportNode* win32 = targets.Find("Win32");
        if (!win32 || !win32->BooleanValue())
            continue;
        names.push_back(Member(Member(definition, "libraries"), "1").StringOf("name"));
    }
    return names;
}

bool RegisteredAnything(const ReportNode& report)
{
    for (const auto& [key, definition] : Member(report, "definitions").Items()) {
        for (const auto& [name, value] : definition.Items()) {
            // A list with something in it or a number above 0 counts as a registration. "ID" is
            // left out, or a definition that has nothing but its ID would pass.
            if (value.type() == ReportNode::Type::Array && !value.Items().empty())
                return true;
            if (value.type() == ReportNode::Type::Integer && name != "ID" && value.IntegerValue() > 0)
                return true;
        }
    }
    return false;
}

void CheckLoadedPlugin(const Survey& survey, const PluginReportResult& run, Findings& findings)
{
    const ReportNode& report = run.report;
    // A working copy: each match below removes its name, so two libraries called "Swatch.dll" in
    // different folders need two starts to pass.
    std::vector<std::string> started = StartedLibraries(report);
    const std::vector<std::string> debug = [&] {
        std::vector<std::string> lines;
        for (const auto& [key, line] : Member(report, "debugOutput").Items())
            lines.push_back(line.StringValue());
        return lines;
    }();
    // Counts the libraries that were fit to load. When it stays 0 the load and content checks are
    // skipped rather than failed, since the file checks already say what is wrong.
    size_t tried = 0;
    for (const LibraryFile& library : survey.libraries) {
        if (!library.passedPreCheck)
            continue;
        ++tried;
        bool loaded = false;
        // A bare library is the only one in its survey, so the run's own flag answers for it and
        // no name has to match.
        if (survey.kind == "library") {
            loaded = run.pluginLoaded;
        } else {
            auto found = std::find_if(started.begin(), started.end(), [&](const std::string& name) {
                return CompareNoCase(EncodedString::Create(name.data(), kEncodingUTF8,
                                                           static_cast<int32_t>(name.size())),
                                     EncodedString::Create(library.name.data(), kEncodingUTF8,
                                                           static_cast<int32_t>(library.name.size()))) == 0;
            });
            if (found != started.end()) {
                loaded = true;
                started.erase(found);
            }
        }
        if (!loaded) {
            // The last debug line serves as the reason for every library that did not load, so
            // with several of them they all show the same text.
            std::string reason =
                debug.empty() ? "Windows gave no reason" : "Windows says " + Quoted(debug.back());
            // Takes off the closing quote that Quoted put there together with the line breaks
            // before it, and the quote is then put back: "not found", a line break and a quote
            // become "not found" and a quote.
            while (!reason.empty() &&
                   (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '"'))
                reason.pop_back();
            if (!debug.empty())
                reason += "\"";
            findings.Fail(kLoads, library.label + " did not load (" + reason +
                                      "): check what it needs at load time, such as DLLs it loads itself");
        }
    }
    if (tried == 0)
        findings.Skip(kLoads, "no library passed the checks before loading");

    int refused = 0;
    std::vector<std::string> raised;
    // The name PortageException stands for a refused record and is only counted; other names are
    // exceptions of the plug-in and are listed in the order of the report.
    for (const auto& [key, exception] : Member(report, "exceptions").Items()) {
        if (exception.StringValue() == "PortageException")
            ++refused;
        else
            raised.push_back(exception.StringValue());
    }
    if (refused > 0)
        findings.Fail(kVersions,
                      std::to_string(refused) + " record" + (refused > 1 ? "s were" : " was") +
                          " refused for a version above 13, the highest Portage accepts: build the "
                          "plug-in with an SDK of version 13 or lower");
    if (!raised.empty()) {
        std::string names;
        for (const std::string& name : raised)
            names += (names.empty() ? "" : ", ") + name;
        findings.Fail(kExceptions, "the plug-in let " + names + " reach the host: catch " +
                                       (raised.size() > 1 ? "them" : "it") + " inside the plug-in");
    }
    for (const auto& [key, assertion] : Member(report, "asserts").Items()) {
        findings.Fail(kAsserts, "the assertion " + Quoted(assertion.StringOf("condition")) + " failed at " +
                                    WithReplacements(assertion.StringOf("source")) + ":" +
                                    std::to_string(Member(assertion, "line").IntegerValue()) +
                                    ": make that condition hold");
    }

    DeclarationWalk walk(findings);
    for (const auto& [key, definition] : Member(report, "definitions").Items())
        walk.Definition(definition);
    // When nothing was fit to load, an empty report says nothing about what the plug-in registers,
    // so the check is skipped.
    if (tried == 0)
        findings.Skip(kContent, "no library loaded");
    else if (!RegisteredAnything(report))
        findings.Fail(kContent,
                      "the plug-in registered nothing: register its classes, controls or modules in "
                      "TULEPluginMain");
}

// Every class and control, also inside modules, got a design-time instance; what its constructor
// and destructor let reach the host is counted by the assertion, exception, misuse and leak checks.
void CheckInstanceTypes(const ReportNode& owner, const std::string& where, Findings& findings, int depth)
{
    for (const auto& [list, kind] : {std::pair{"classes", "class"}, std::pair{"controls", "control"}}) {
        for (const auto& [key, type] : Member(owner, list).Items()) {
            // A missing instance and a null one both fail, so the report has to be made with
            // instances; InspectPackage calls this way only when that option is set.
            const ReportNode* instance = type.Find("instance");
            if (instance && instance->type() != ReportNode::Type::Null)
                continue;
            findings.Fail(kInstances,
                          where + kind + " " + Quoted(type.StringOf("Name")) +
                              " gave no design-time instance: check its superclass, data size and "
                              "constructor");
        }
    }
    // The prefix grows with each level, as in module "Outer": module "Inner": class "Swatch". The
    // depth is bounded as in DeclarationWalk.
    if (depth < 32)
        for (const auto& [key, module] : Member(owner, "modules").Items())
            CheckInstanceTypes(module, where + "module " + Quoted(module.StringOf("Name")) + ": ", findings,
                               depth + 1);
}

void CheckInstances(const ReportNode& report, Findings& findings)
{
    // Either sign of a load is enough to go on: a started Win32 library or the report's own
    // "loaded".
    if (StartedLibraries(report).empty() && !Member(report, "loaded").BooleanValue()) {
        findings.Skip(kInstances, "no library loaded");
        return;
    }
    for (const auto& [key, definition] : Member(report, "definitions").Items())
        CheckInstanceTypes(definition, "", findings, 0);
    // Set whatever happened above, since a note shows only when the check has no problem.
    findings.Note(kInstances, "every class and control was created, read and destroyed");
}

void CheckLeaks(const std::vector<std::string>& leaks, Findings& findings)
{
    if (leaks.empty())
        return;
    std::string listed;
    for (size_t i = 0; i < leaks.size() && i < kListedProblems; ++i)
        listed += (i ? ", " : "") + WithReplacements(leaks[i]);
    // The count is of all leaks while the list stops at three: five leaks read "5 host objects or
    // strings were still alive at the end" with three of them named.
    findings.Fail(kLeaks, std::to_string(leaks.size()) + " host object" +
                              (leaks.size() > 1 ? "s or strings were" : " or string was") +
                              " still alive at the end (" + listed +
                              "): release every string and object the plug-in makes or locks");
}

// ---- The direct load into a fresh host ----

// A disk copy of a library inside an archive or volume, deleted with this object.
class LibraryCopy {
public:
    explicit LibraryCopy(FolderItemImp* library)
    {
        // The limit keeps the size within a DWORD, which the single WriteFile below needs.
        std::optional<std::vector<uint8_t>> bytes = ReadWhole(library, INT32_MAX);
        wchar_t folder[MAX_PATH], name[MAX_PATH];
        // Given 0 as its number, GetTempFileNameW picks an unused name and creates an empty file
        // under it, which CREATE_ALWAYS then writes over.
        if (!bytes || !GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"pin", 0, name))
            return;
        // From here the object owns the file on disk. If writing fails, the file goes at once and
        // the path is emptied, which tells the caller that there is no copy.
        mPath = name;
        HANDLE file =
            CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        const bool good =
            file != INVALID_HANDLE_VALUE &&
            WriteFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &written, nullptr) &&
            written == bytes->size();
        // Closed before the file is deleted or loaded: it was opened without sharing, so neither
        // would work while the handle is open.
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (!good) {
            DeleteFileW(mPath.c_str());
            mPath.clear();
        }
    }
    ~LibraryCopy()
    {
        if (!mPath.empty())
            DeleteFileW(mPath.c_str());
    }
    // A copied object would delete the file while the other still points to it.
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;
    const std::wstring& Path() const { return mPath; }

private:
    std::wstring mPath;
};

// Loads every library that started under Portage straight into a fresh host, where its records
// meet the host's own reading (null records, unknown superclasses), and adds what the host noted.
void CheckDirectLoad(const Survey& survey, std::vector<std::string>& misuses, bool anyStarted)
{
    if (!anyStarted)
        return;
    // Kept outside the loop so that the files stay on disk while their libraries are in use; they
    // are deleted on return, after the host is reset.
    std::vector<std::unique_ptr<LibraryCopy>> copies;
    tarnhost::Install();
    for (const LibraryFile& library : survey.libraries) {
        if (!library.passedPreCheck)
            continue;
        std::wstring path;
        // These libraries are files on disk already and load from their own path. Windows loads a
        // DLL from a file, so a member of a zip archive or volume is written out first.
        if (survey.kind == "library" || survey.kind == "folder") {
            EncodedString native = library.item->NativePath();
            path = WideOf(std::string(native.Data(), native.Length()));
        } else {
            copies.push_back(std::make_unique<LibraryCopy>(library.item.get()));
            path = copies.back()->Path();
        }
        // Empty when the copy could not be made; that library is then left out of the direct load
        // without a finding.
        if (!path.empty())
            tarnhost::LoadPlugin(path, nullptr);
    }
    // Added to what the Portage run noted, and read before the host is reset. Leaks are not
    // collected for this second load.
    misuses.insert(misuses.end(), tarnhost::Misuses().begin(), tarnhost::Misuses().end());
    tarnhost::ReleaseRaisedExceptions();
    tarnhost::Reset();
}

void CheckMisuses(std::vector<std::string> misuses, Findings& findings)
{
    // The same misuse often shows in both loads; it is reported once, at its first place. The list
    // is the function's own copy, so its strings can be moved out.
    std::vector<std::string> distinct;
    for (std::string& misuse : misuses)
        if (std::find(distinct.begin(), distinct.end(), misuse) == distinct.end())
            distinct.push_back(std::move(misuse));
    for (const std::string& misuse : distinct) {
        // The first word that matches decides, so a text with both "superclass" and "null" gets
        // the advice on superclasses. Anything unmatched gets the advice on locking and releasing.
        const char* remedy =
            misuse.find("superclass") != std::string::npos
                ? "register the superclass before its subclasses, or name a class the IDE has"
            : misuse.find("null") != std::string::npos  ? "register only records that exist"
            : misuse.find("Raise") != std::string::npos ? "raise only a live exception object"
                                                        : "lock and release only what the plug-in holds";
        findings.Fail(kMisuse, "the host noted \"" + WithReplacements(misuse) +
                                   "\", which the IDE would not survive: " + remedy);
    }
}

}  // namespace

int PackageResult::Errors() const
{
    // Only failed checks count here and in Warnings; a skipped check costs the package nothing.
    return static_cast<int>(std::count_if(checks.begin(), checks.end(), [](const CheckResult& r) {
        return r.outcome == Outcome::Fail && r.check->severity == Severity::Error;
    }));
}

int PackageResult::Warnings() const
{
    return static_cast<int>(std::count_if(checks.begin(), checks.end(), [](const CheckResult& r) {
        return r.outcome == Outcome::Fail && r.check->severity == Severity::Warning;
    }));
}

bool PackageResult::Passed(bool strict) const
{
    // The first test matters when Portage did not load: no checks were recorded then, so there are
    // 0 errors and the package would pass.
    return portageLoaded && Errors() == 0 && (!strict || Warnings() == 0);
}

std::string VerdictText(int errors, int warnings, bool strict)
{
    // One warning and no errors give PASS, and the warning goes unmentioned; with strict the same
    // counts give "FAIL: 0 errors, 1 warnings".
    if (errors == 0 && (!strict || warnings == 0))
        return "PASS";
    return "FAIL: " + std::to_string(errors) + " errors, " + std::to_string(warnings) + " warnings";
}

ReportNode VerdictNode(int errors, int warnings, bool strict)
{
    ReportNode verdict = ReportNode::Object();
    // The same condition as in VerdictText and PackageResult::Passed; the three have to change
    // together, or the report contradicts itself.
    verdict.Add("passed", ReportNode::Boolean(errors == 0 && (!strict || warnings == 0)));
    verdict.Add("errors", ReportNode::Integer(errors));
    verdict.Add("warnings", ReportNode::Integer(warnings));
    verdict.Add("strict", ReportNode::Boolean(strict));
    verdict.Add("text", ReportNode::String(VerdictText(errors, warnings, strict)));
    return verdict;
}

PackageResult InspectPackage(const std::wstring& portageLibrary, const std::wstring& location,
                             const InspectOptions& options)
{
    PackageResult result;
    result.location = Utf8Of(location);
    Findings findings;
    const Survey survey = SurveyFiles(result.location, findings);
    // The survey has then failed the first check, so the rest are skipped with one reason. The
    // report is still made below, for a path that is no package too.
    if (survey.kind.empty())
        findings.SkipRest(kWin32Library, "the path is no package");

    tarnhost::Install();
    PluginReportResult run = ReportPlugin(portageLibrary, location, options.report);
    result.portageLoaded = run.portageLoaded;
    result.pluginLoaded = run.pluginLoaded;
    result.error = run.error;
    // Misuses and leaks are copied out before Reset. The raised exceptions are released before the
    // leaks are listed, so that those the host still holds are not taken for leaks of the plug-in.
    std::vector<std::string> misuses = tarnhost::Misuses();
    tarnhost::ReleaseRaisedExceptions();
    result.leaks = tarnhost::Leaks();
    tarnhost::Reset();
    // Nothing was judged, so checks stays empty and error says why; JUnitXml turns this into a
    // single failed test.
    if (!run.portageLoaded)
        return result;

    if (!survey.kind.empty()) {
        CheckLoadedPlugin(survey, run, findings);
        CheckLeaks(result.leaks, findings);
        // A bare library counts as started by the run's flag, even when no definition names it.
        const bool anyStarted =
            !StartedLibraries(run.report).empty() || (survey.kind == "library" && run.pluginLoaded);
        // Has to come before CheckMisuses, because it appends to the list that CheckMisuses
        // reports.
        CheckDirectLoad(survey, misuses, anyStarted);
        CheckMisuses(misuses, findings);
        if (!options.instances)
            findings.Skip(kInstances, "run with --instances to create every class and control");
        else
            CheckInstances(run.report, findings);
    }
    // Taken once all checks have run; Errors and Warnings below count from this list, so it has to
    // be filled before the verdict is made.
    result.checks = findings.Results();

    // Moved only now, as the checks above read run.report. The kind, checks and verdict are added
    // to the moved report.
    result.report = std::move(run.report);
    result.report.Add("kind", survey.kind.empty() ? ReportNode() : ReportNode::String(survey.kind));
    result.report.Add("checks", ChecksNode(result.checks));
    result.report.Add("verdict", VerdictNode(result.Errors(), result.Warnings(), options.strict));
    return result;
}

ReportNode ChecksNode(const std::vector<CheckResult>& results)
{
    ReportNode checks = ReportNode::Array();
    for (const CheckResult& check : results) {
        // A reference to the node inside checks, so the fields added below land in the list
        // itself.
        ReportNode& entry = checks.Append(ReportNode::Object());
        entry.Add("id", ReportNode::String(check.check->id));
        entry.Add("severity", ReportNode::String(SeverityName(check.check->severity)));
        entry.Add("outcome", ReportNode::String(OutcomeName(check.outcome)));
        entry.Add("message", ReportNode::String(check.message));
    }
    return checks;
}

namespace {

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    // Going byte by byte works because the text is valid UTF-8 after the replacement: the
    // characters to escape are ASCII, and the bytes of longer characters are all above 127 and
    // pass unchanged.
    for (char c : WithReplacements(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // XML 1.0 takes no control characters but tab, line feed and carriage return.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string JUnitXml(const std::vector<PackageResult>& results, bool strict)
{
    // Counts ahead of writing, since a suite's start tag carries the numbers before its test
    // cases.
    auto counts = [&](const PackageResult& result, int& failures, int& skipped) {
        failures = skipped = 0;
        for (const CheckResult& check : result.checks) {
            // Has to agree with the condition of the same name further down, which chooses the
            // element; otherwise the failures attribute would not match the failures written.
            const bool counts = check.check->severity == Severity::Error ||
                                (strict && check.check->severity == Severity::Warning);
            failures += check.outcome == Outcome::Fail && counts;
            skipped += check.outcome == Outcome::Skip;
        }
        // Such a result has no checks; the one test case called "portage" stands in, so it counts
        // as one test and one failure.
        if (!result.portageLoaded)
            failures = 1;
    };
    int allTests = 0, allFailures = 0, allSkipped = 0;
    // Collected apart from the root element, whose totals are known only after the last package.
    std::string suites;
    for (const PackageResult& result : results) {
        int failures = 0, skipped = 0;
        counts(result, failures, skipped);
        const int tests = result.portageLoaded ? static_cast<int>(result.checks.size()) : 1;
        allTests += tests;
        allFailures += failures;
        allSkipped += skipped;
        const std::string name = XmlEscaped(result.location);
        suites += "  <testsuite name=\"" + name + "\" tests=\"" + std::to_string(tests) + "\" failures=\"" +
                  std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\">\n";
        if (!result.portageLoaded) {
            suites += "    <testcase classname=\"" + name +
                      "\" name=\"portage\">\n      <failure type=\"error\" "
                      "message=\"cannot load Portage.dll: " +
                      XmlEscaped(result.error) + "\"/>\n    </testcase>\n";
        }
        for (const CheckResult& check : result.checks) {
            suites += "    <testcase classname=\"" + name + "\" name=\"" + check.check->id + "\">\n";
            const std::string message = XmlEscaped(check.message);
            const char* severity = SeverityName(check.check->severity);
            const bool counts = check.check->severity == Severity::Error ||
                                (strict && check.check->severity == Severity::Warning);
            // A failed warning without strict is no failure here: its text goes to system-out and
            // the test case counts as passed. A check that passed gets an empty test case without
            // its message.
            if (check.outcome == Outcome::Skip)
                suites += "      <skipped message=\"" + message + "\"/>\n";
            else if (check.outcome == Outcome::Fail && counts)
                suites += "      <failure type=\"" + std::string(severity) + "\" message=\"" + message +
                          "\">" + message + "</failure>\n";
            else if (check.outcome == Outcome::Fail)
                suites += "      <system-out>" + std::string(severity) + ": " + message + "</system-out>\n";
            suites += "    </testcase>\n";
        }
        suites += "  </testsuite>\n";
    }
    // Failed checks are all counted as failures, so the errors attribute is 0 here as in the
    // suites.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"portage-inspect\" tests=\"" +
           std::to_string(allTests) + "\" failures=\"" + std::to_string(allFailures) +
           "\" errors=\"0\" skipped=\"" + std::to_string(allSkipped) + "\">\n" + suites + "</testsuites>\n";
}
