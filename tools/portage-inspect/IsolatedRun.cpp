/*
 * Runs an inspection in a child process and turns whatever the child leaves behind into one
 * PackageResult. InspectIsolated starts the child and waits; in the child, RunIsolatedChild arms a
 * crash handler, inspects, and leaves a result file or a crash file in the run's folder, which
 * ResultOfChild then weighs in a fixed order. ResultJson and ResultFromJson are the two ends of
 * the result file's format, so a key changed in one must change in the other. The crash handlers
 * of the child and of a run in process share PutCrash and DescribeCrash, so a crash is worded
 * alike in both.
 */
#include "IsolatedRun.h"

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <exception>
#include <memory>
#include <utility>

#include "Base64.h"
#include "CommandLine.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "PluginPackage.h"
#include "ProcessJob.h"
#include "RunFolders.h"
#include "TarnHost.h"
#include "TextFiles.h"
#include "Utf8Text.h"
#include "Verdict.h"

namespace {

constexpr wchar_t kResultFile[] = L"result.json";
constexpr wchar_t kCrashFile[] = L"crash.txt";

// ---- The child's crash handler ----
//
// It runs in a process whose heap a plug-in may have broken, so it allocates nothing: texts are
// put together in a buffer on the stack and written with one WriteFile.

wchar_t sCrashFilePath[MAX_PATH];

// Text that stops growing when it is full: what does not fit is cut off. The bytes carry no
// terminating zero, so a reader must go by used.
struct CrashText {
    char bytes[2048];
    size_t used = 0;

    void Put(const char* text)
    {
        while (*text && used + 1 < sizeof bytes)
            bytes[used++] = *text++;
    }
    void PutHex(uint32_t value)
    {
        char digits[11] = "0x";
        // Takes four bits at a time from the top, with shifts of 28, 24 and so on down to 0, so
        // leading zeros are kept: 5 becomes 0x00000005.
        for (int i = 0; i < 8; ++i)
            digits[2 + i] = "0123456789ABCDEF"[(value >> (28 - 4 * i)) & 0xF];
        digits[10] = 0;
        Put(digits);
    }
    void PutWide(const wchar_t* text)
    {
        // UTF-8 needs at most three bytes for one UTF-16 unit, so a name from a MAX_PATH buffer
        // fits with its terminator, which the length of -1 includes and Put relies on.
        char utf8[MAX_PATH * 3];
        if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr) > 0)
            Put(utf8);
    }
};

// The name the module was linked under, from its export directory (plug-in copies are loaded
// under temporary names); null when it has none.
const char* LinkedName(HMODULE module)
{
    // A module handle is the address the module is loaded at, and the offsets in its headers count
    // from there. Each offset is held to a range before it is followed, because a second fault
    // here would strike inside the crash handler.
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0 || dos->e_lfanew > 4096)
        return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    // Reads the 32-bit header layout only; a module with another magic counts as having no linked
    // name. The export entry exists only if NumberOfRvaAndSizes is above its index.
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC ||
        nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
        return nullptr;
    const uint32_t imageSize = nt->OptionalHeader.SizeOfImage;
    const IMAGE_DATA_DIRECTORY& exports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // Subtracts instead of adding the directory's size to VirtualAddress, a sum that could wrap
    // around in 32 bits. The subtraction cannot, as VirtualAddress is already known to be below
    // imageSize.
    if (exports.VirtualAddress == 0 || exports.VirtualAddress >= imageSize ||
        imageSize - exports.VirtualAddress < sizeof(IMAGE_EXPORT_DIRECTORY))
        return nullptr;
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exports.VirtualAddress);
    if (directory->Name == 0 || directory->Name >= imageSize)
        return nullptr;
    const char* name = reinterpret_cast<const char*>(base + directory->Name);
    const size_t room = imageSize - directory->Name;
    // The name must end inside the image and within MAX_PATH bytes: with 100 bytes left in the
    // image, only those 100 are searched. The pointer leads into the module itself and holds only
    // while that stays loaded.
    return memchr(name, 0, room < MAX_PATH ? room : MAX_PATH) ? name : nullptr;
}

// What crashed, in lines "key value" that DescribeCrash reads.
void PutCrash(const EXCEPTION_RECORD* record, CrashText& text)
{
    // The lines fit CrashText even at their longest: 777 bytes for a file name of 259 characters,
    // 259 for a linked name and about a hundred for keys and numbers, against 2048.
    text.Put("code ");
    text.PutHex(record->ExceptionCode);
    text.Put("\naddress ");
    text.PutHex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->ExceptionAddress)));
    text.Put("\n");
    HMODULE module = nullptr;
    // Finds the module by an address inside it and takes no reference, so there is none to
    // release. A jump through a bad pointer leads to no module; the file, module and offset lines
    // are then left out.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(record->ExceptionAddress), &module)) {
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
        // A length equal to the buffer's size means the path was cut short, and its end, the part
        // wanted here, would be missing.
        if (length > 0 && length < MAX_PATH) {
            const wchar_t* slash = wcsrchr(path, L'\\');
            text.Put("file ");
            text.PutWide(slash ? slash + 1 : path);
            text.Put("\n");
        }
        if (const char* name = LinkedName(module)) {
            text.Put("module ");
            text.Put(name);
            text.Put("\n");
        }
        // Counted from the module's base, so it does not depend on where the module was loaded: a
        // fault at 0x10012345 in a module at 0x10000000 gives 0x00012345.
        text.Put("offset ");
        text.PutHex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->ExceptionAddress) -
                                          reinterpret_cast<uintptr_t>(module)));
        text.Put("\n");
    }
    // The first parameter tells what was tried (0 reading, 1 writing, 8 executing), the second
    // which address was touched, as opposed to the address of the faulting instruction.
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        const ULONG_PTR kind = record->ExceptionInformation[0];
        text.Put(kind == 0 ? "access reading " : kind == 8 ? "access executing " : "access writing ");
        text.PutHex(static_cast<uint32_t>(record->ExceptionInformation[1]));
        text.Put("\n");
    }
}

// Writes what crashed into the crash file and ends the process with the exception code as its
// exit status.
LONG WINAPI RecordCrashAndEnd(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    CrashText text;
    PutCrash(record, text);
    // The path was put in place by RunIsolatedChild, so nothing is built here. If the file cannot
    // be created, the process still ends with the exception code, which is then all the parent
    // learns of the crash.
    HANDLE file =
        CreateFileW(sCrashFilePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, text.bytes, static_cast<DWORD>(text.used), &written, nullptr);
        CloseHandle(file);
    }
    // Runs no destructors, exit functions or library detach code, which could fault again in a
    // process in this state.
    TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// ---- The parent's side ----

std::wstring InFolder(const std::wstring& folder, const wchar_t* name) { return folder + L"\\" + name; }

// This process's environment with TEMP and TMP set to folder, as CreateProcessW takes it.
std::wstring ChildEnvironment(const std::wstring& folder)
{
    std::wstring block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
            // The inherited values are dropped because the block gets its own below. Case is
            // ignored, as Windows does with variable names, and the equals sign is compared too,
            // so that a variable such as TEMPLATE stays.
            if (_wcsnicmp(entry, L"TEMP=", 5) != 0 && _wcsnicmp(entry, L"TMP=", 4) != 0)
                block.append(entry).push_back(L'\0');
        }
        FreeEnvironmentStringsW(strings);
    }
    for (const wchar_t* name : {L"TEMP=", L"TMP="})
        block.append(name).append(folder).append(L"\\").push_back(L'\0');
    // An empty entry ends the block: this zero follows the one that closed the last variable.
    block.push_back(L'\0');
    return block;
}

// Names of the exception codes a crash may end with.
constexpr std::pair<uint32_t, const char*> kExceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {EXCEPTION_INT_OVERFLOW, "integer overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    {EXCEPTION_BREAKPOINT, "breakpoint"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "misaligned data"},
    {EXCEPTION_IN_PAGE_ERROR, "page could not be read in"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "floating-point division by zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, "invalid floating-point operation"},
    {0xC0000374, "heap corruption"},
    {0xC0000409, "stack buffer overrun"},
};

// A code that is not in the table is called just "exception"; the message still shows its number.
const char* ExceptionName(uint32_t code)
{
    for (const auto& [known, name] : kExceptionNames)
        if (known == code)
            return name;
    return "exception";
}

// The crash file's "key value" lines as a crash; the message naming them.
std::string DescribeCrash(const std::string& text, report::Crash& crash)
{
    std::string code, file, module, offset, access;
    for (size_t start = 0; start < text.size();) {
        // A last line without a newline is read like the others.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Only the first space separates, so "file My Plugin.dll" keeps "My Plugin.dll" whole.
        // Lines without a space or with a key not asked for below are passed over.
        const size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "code")
            code = value;
        else if (key == "file")
            file = value;
        else if (key == "module")
            module = value;
        else if (key == "offset")
            offset = value;
        else if (key == "access")
            access = value;
    }
    // Base 16 accepts the 0x that PutHex writes. A missing code gives 0, which is named
    // "exception".
    const uint32_t number = static_cast<uint32_t>(std::strtoul(code.c_str(), nullptr, 16));
    auto given = [](const std::string& value) {
        return value.empty() ? report::Text() : report::Text(value);
    };
    crash = {code, ExceptionName(number), given(module), given(file), given(offset)};
    std::string message = "the plug-in crashed: " + std::string(ExceptionName(number)) + " (" + code + ")";
    if (!access.empty())
        message += " " + access;
    // The linked name is preferred, as the file may be a copy under a temporary name; the file is
    // added only where the two differ in more than case. For example: "in Foo.dll (loaded as
    // tmp1.dll) at offset 0x00012345".
    const std::string& shown = module.empty() ? file : module;
    if (!shown.empty()) {
        message += " in " + shown;
        if (!module.empty() && !file.empty() && _stricmp(module.c_str(), file.c_str()) != 0)
            message += " (loaded as " + file + ")";
        message += " at offset " + offset;
    } else {
        message += " outside every module";
    }
    return message + ": find the fault there, then inspect it again";
}

// Prints what crashed on standard error and ends the process with kCrashStatus. Describing the
// crash takes memory from a heap the crash may have broken; the lines are put together first, on
// the stack, like the child's.
LONG WINAPI DescribeCrashAndEnd(EXCEPTION_POINTERS* pointers)
{
    CrashText text;
    PutCrash(pointers->ExceptionRecord, text);
    // Needed only because DescribeCrash fills one in; the message is all that is used here.
    report::Crash crash;
    const std::string message =
        "portage-inspect: " + DescribeCrash(std::string(text.bytes, text.used), crash) +
        " (run with --isolate to continue past it)\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message.data(), static_cast<DWORD>(message.size()), &written,
              nullptr);
    TerminateProcess(GetCurrentProcess(), kCrashStatus);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Says on standard error that the run ended through abort or std::terminate and ends the process
// with kCrashStatus. Every library has its C++ runtime linked in, so an exception nothing in a
// plug-in catches ends in that plug-in's own std::terminate, which prints the exception and calls
// abort: the abort of the C runtime the inspector shares with it is where the run can be told.
void DescribeAbortAndEnd()
{
    // A fixed text, so that nothing is allocated or formatted at this point; the size written
    // leaves out its terminating zero.
    static const char kMessage[] =
        "portage-inspect: the run was ended through abort, as a C++ exception nothing catches or a failed "
        "assertion in the plug-in's code ends it (what its runtime said, if anything, is above): find the "
        "fault there, then inspect it again (run with --isolate to continue past it)\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kMessage, sizeof kMessage - 1, &written, nullptr);
    TerminateProcess(GetCurrentProcess(), kCrashStatus);
}

// Gives DescribeAbortAndEnd the signature signal asks for. Were the handler to return, abort would
// go on and end the process with its own status.
void DescribeAbortSignal(int) { DescribeAbortAndEnd(); }

// What kind of package location is: a run that failed in the child got past recognising it.
report::Text KindOf(const std::string& location)
{
    // A failed run hands over no report to take the kind from, so it is worked out again from the
    // location.
    FolderItemImpWin32 item(
        EncodedString::Create(location.data(), kEncodingUTF8, static_cast<int32_t>(location.size())));
    const PackageKind kind = PackageKindOf(&item);
    return kind == PackageKind::kNotPackage ? report::Text() : report::Text(PackageKindName(kind));
}

// The result the child wrote, read back; false when the file is missing or holds none.
bool ReadResultFile(const std::wstring& path, PackageResult* result)
{
    std::string text, error;
    Json json;
    // Stops at the first step that fails, so a file cut off because the child died while writing
    // it counts as no result. The parse error is dropped: callers report how the child ended
    // instead.
    return ReadFileText(path, &text) && ParseJson(text, &json, &error) && ResultFromJson(json, result);
}

}  // namespace

void DescribeCrashes()
{
    // Otherwise Windows may show a dialog for a crash or a missing library and wait for somebody
    // to close it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(DescribeCrashAndEnd);
    // A terminate handler must not return; this one ends the process.
    std::set_terminate(DescribeAbortAndEnd);
    std::signal(SIGABRT, DescribeAbortSignal);
}

int RunIsolatedChild(const std::wstring& folder, const std::wstring& location, const InspectOptions& options)
{
    // With a dialog open the child would sit there until the time limit, and its crash would be
    // reported as a hang.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    const std::wstring crashFile = InFolder(folder, kCrashFile);
    // The path has to be in the buffer before the handler is installed, since the handler uses
    // what it finds there.
    if (wcscpy_s(sCrashFilePath, crashFile.c_str()) != 0)
        return 2;
    SetUnhandledExceptionFilter(RecordCrashAndEnd);

    // The result is written only after InspectPackage has returned. A plug-in that ends the
    // process before that leaves no result file, and the parent recognises an early end by its
    // absence.
    const PackageResult result = InspectPackage(tarnhost::BesideProgram(L"Portage.dll"), location, options);
    return WriteFileText(InFolder(folder, kResultFile), JsonLine(ResultJson(result, options.report.pictures)))
               ? 0
               : 2;
}

namespace {

// Calls visit(control) for every control of the package, the definitions' and their modules'
// (depth first), in report order.
template <typename Owner, typename Visit>
void ForEachControl(Owner& owner, Visit& visit)
{
    // An owner's own controls come before those of its modules: controls A and B and a module
    // holding C are visited as A, B, C.
    for (auto& control : owner.controls)
        visit(control);
    for (auto& module : owner.modules)
        ForEachControl(module, visit);
}

// Pictures are written, counted and read back through this one walk, so entry n belongs to control
// n on both sides. Package may be const or not, which lets the same walk read a report and fill
// one in.
template <typename Package, typename Visit>
void ForEachControlOf(Package& package, Visit visit)
{
    for (auto& definition : package.definitions)
        ForEachControl(definition, visit);
}

Json PictureJson(const std::optional<report::Picture>& picture)
{
    // No picture becomes null, which PictureFromJson reads back as no picture.
    if (!picture)
        return Json();
    return {{"width", picture->width}, {"height", picture->height}, {"png", Base64Of(picture->png)}};
}

// A picture from its JSON value; empty for null or for anything that is not one.
std::optional<report::Picture> PictureFromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    // A missing key yields null here and fails the type tests below, rather than throwing.
    const Json width = json.value("width", Json()), height = json.value("height", Json()),
               png = json.value("png", Json());
    report::Picture picture;
    // The types are tested first, as get throws on a wrong one, and the sizes are compared in 64
    // bits before they are narrowed: 4294967297 would turn into 1 in an int32_t.
    if (!width.is_number_integer() || !height.is_number_integer() || !png.is_string() ||
        width.get<int64_t>() <= 0 || width.get<int64_t>() > INT32_MAX || height.get<int64_t>() <= 0 ||
        height.get<int64_t>() > INT32_MAX || !BytesOfBase64(png.get<std::string>(), &picture.png))
        return std::nullopt;
    picture.width = static_cast<int32_t>(width.get<int64_t>());
    picture.height = static_cast<int32_t>(height.get<int64_t>());
    return picture;
}

Json PicturesJson(const report::Package& report)
{
    Json pictures = Json::array();
    ForEachControlOf(report, [&](const report::Control& control) {
        // An empty picture that lives as long as the reference below, so that drawn has something
        // to refer to when the control has no instance.
        const std::optional<report::Picture> none;
        const std::optional<report::Picture>& drawn = control.instance ? control.instance->drawn : none;
        // A control without pictures still takes up an entry; left out, it would shift the
        // pictures of all later controls by one.
        if (!control.toolbarIcon && !control.toolbarIconMask && !drawn)
            pictures.push_back(Json());
        else
            pictures.push_back({{"toolbarIcon", PictureJson(control.toolbarIcon)},
                                {"toolbarIconMask", PictureJson(control.toolbarIconMask)},
                                {"drawn", PictureJson(drawn)}});
    });
    return pictures;
}

// The pictures back into the report's controls, when there is one entry for each.
void ReadPictures(const Json& pictures, report::Package& report)
{
    // Entries carry no names and are matched by position alone. With three controls and two
    // entries there is no telling which is missing, so none is used.
    size_t controls = 0;
    ForEachControlOf(report, [&](const report::Control&) { ++controls; });
    if (!pictures.is_array() || pictures.size() != controls)
        return;
    size_t at = 0;
    ForEachControlOf(report, [&](report::Control& control) {
        const Json& entry = pictures[at++];
        // The index has already moved on, so a null entry leaves this control without pictures and
        // the following ones in step.
        if (!entry.is_object())
            return;
        control.toolbarIcon = PictureFromJson(entry.value("toolbarIcon", Json()));
        control.toolbarIconMask = PictureFromJson(entry.value("toolbarIconMask", Json()));
        if (control.instance)
            control.instance->drawn = PictureFromJson(entry.value("drawn", Json()));
    });
}

// How long each check ran, which reports do not keep: the child hands it on beside its report.
Json CheckSeconds(const std::vector<CheckResult>& checks)
{
    Json seconds = Json::array();
    for (const CheckResult& check : checks)
        seconds.push_back(check.seconds);
    return seconds;
}

}  // namespace

Json ResultJson(const PackageResult& result, bool pictures)
{
    // The report's key is written even when Portage.dll was not loaded, then with null, because
    // ResultFromJson refuses a value without it.
    Json json = {{"location", result.location},
                 {"portageLoaded", result.portageLoaded},
                 {"pluginLoaded", result.pluginLoaded},
                 {"error", result.error},
                 {"leaks", result.leaks},
                 {"seconds", result.seconds},
                 {"checkSeconds", CheckSeconds(result.report.checks)},
                 {"report", result.portageLoaded ? PackageJson(result.report) : Json()}};
    if (pictures && result.portageLoaded)
        json["pictures"] = PicturesJson(result.report);
    return json;
}

bool ResultFromJson(const Json& json, PackageResult* result)
{
    const Json none;
    // Returns a reference, either into the object or to none, so both must outlive its use. A
    // missing key and a value that is no object look the same to callers: null, which fails their
    // type tests.
    auto member = [&](const Json& object, const char* key) -> const Json& {
        if (!object.is_object())
            return none;
        auto found = object.find(key);
        return found == object.end() ? none : *found;
    };
    const Json& report = member(json, "report");
    const Json& portage = member(json, "portageLoaded");
    const Json& plugin = member(json, "pluginLoaded");
    // Up to here *result is untouched. The last line can also return false, but by then *result
    // has been filled, so a caller must not use it after a false.
    if (!json.is_object() || !json.contains("report") || !portage.is_boolean() || !plugin.is_boolean())
        return false;
    *result = PackageResult();
    result->portageLoaded = portage.get<bool>();
    result->pluginLoaded = plugin.get<bool>();
    if (member(json, "location").is_string())
        result->location = member(json, "location").get<std::string>();
    if (member(json, "error").is_string())
        result->error = member(json, "error").get<std::string>();
    // Null is an empty range, so a value without leaks adds none.
    for (const Json& leak : member(json, "leaks"))
        if (leak.is_string())
            result->leaks.push_back(leak.get<std::string>());
    if (!result->portageLoaded)
        return true;
    // Checks are in the report only when Portage.dll could be loaded, and then every one, each
    // known to this inspector.
    result->report = PackageFromJson(report);
    // Has to follow PackageFromJson, as the pictures are matched against the controls it produced.
    ReadPictures(member(json, "pictures"), result->report);
    const Json& checks = member(report, "checks");
    if (member(json, "seconds").is_number())
        result->seconds = member(json, "seconds").get<double>();
    const Json& seconds = member(json, "checkSeconds");
    // Times are matched to checks by position too, so they are used only when the counts agree.
    if (seconds.is_array() && seconds.size() == result->report.checks.size())
        for (size_t i = 0; i < seconds.size(); ++i)
            if (seconds[i].is_number())
                result->report.checks[i].seconds = seconds[i].get<double>();
    // Counts the checks read back as well as the entries in the JSON, so a kept result with one
    // more or one fewer than this inspector's checks is refused.
    return result->report.checks.size() == kCheckCount && checks.size() == kCheckCount;
}

PackageResult FailedRunResult(const std::string& location, const std::string& message,
                              const std::string& skipReason, bool strict)
{
    PackageResult result;
    // Marks the report as one to keep: without it ResultJson would write null in its place and the
    // failed check would be lost.
    result.portageLoaded = true;
    result.location = location;
    report::Package& report = result.report;
    for (const CheckInfo& check : CheckTable()) {
        const bool run = check.check == CheckId::RunCompletes;
        report.checks.push_back({&check, run ? Outcome::Fail : Outcome::Skip, run ? message : skipReason});
    }
    report.location = location;
    report.checked = true;
    report.kind = KindOf(location);
    // Made last, from a result whose checks are already filled in.
    report.verdict = MakeVerdict(result.Errors(), result.Warnings(), strict);
    return result;
}

std::vector<std::wstring> ChildOptions(const InspectOptions& options)
{
    // An option reaches the child only if it is turned into an argument here, so a new field in
    // InspectOptions that matters to an inspection needs a line of its own.
    std::vector<std::wstring> arguments;
    if (options.strict)
        arguments.push_back(L"--strict");
    if (options.report.databases)
        arguments.push_back(L"--databases");
    // A render folder calls for instances by itself, so --instances is passed only without one.
    if (!options.report.renderFolder.empty())
        arguments.insert(arguments.end(), {L"--render", options.report.renderFolder});
    else if (options.instances)
        arguments.push_back(L"--instances");
    if (!options.report.iconFolder.empty())
        arguments.insert(arguments.end(), {L"--icons", options.report.iconFolder});
    if (options.report.pictures)
        arguments.push_back(kKeepPicturesOption);
    return arguments;
}

namespace {

// A failed result whose isolation, with what went wrong filled in by the caller, is given.
PackageResult FailedChildResult(const ChildEnding& ending, report::Isolation isolation,
                                const std::string& message)
{
    // The verdict is made in the parent here, which is why the ending carries strict along.
    PackageResult result =
        FailedRunResult(Utf8Of(ending.location), message, "the inspection did not complete", ending.strict);
    isolation.milliseconds = static_cast<int64_t>(GetTickCount64() - ending.started);
    result.report.isolation = std::move(isolation);
    return result;
}

}  // namespace

PackageResult ResultOfChild(const ChildEnding& ending)
{
    // The order of these tests decides the outcome. A child that never started has left nothing to
    // read, so this comes first.
    if (!ending.startError.empty())
        return FailedChildResult(ending, {"not started"}, ending.startError);
    PackageResult result;
    std::string crash;
    // Comes before the files are looked at: a child stopped at the limit counts as hung even if it
    // had just written one of them.
    if (ending.hung) {
        report::Isolation isolation{"hung"};
        isolation.timeLimit = ending.timeoutSeconds;
        return FailedChildResult(ending, std::move(isolation),
                                 "the plug-in did not finish within the time limit of " +
                                     std::to_string(ending.timeoutSeconds) +
                                     " seconds and was stopped: find where it waits or loops (or give "
                                     "--timeout more)");
    }
    // Looked for before the result, because the child's handler stays installed after the result
    // is written: a crash while the process shuts down can leave both files, and it must not pass
    // as completed.
    if (ReadFileText(InFolder(ending.folder, kCrashFile), &crash)) {
        report::Isolation isolation{"crashed"};
        // The crash must exist before DescribeCrash fills it in, and isolation may be moved away
        // only after that.
        isolation.crash.emplace();
        const std::string message = DescribeCrash(crash, *isolation.crash);
        return FailedChildResult(ending, std::move(isolation), message);
    }
    if (ReadResultFile(InFolder(ending.folder, kResultFile), &result)) {
        // The location is reported as the parent was given it, whatever the child wrote.
        result.location = Utf8Of(ending.location);
        result.report.isolation =
            report::Isolation{"completed", static_cast<int64_t>(GetTickCount64() - ending.started)};
        return result;
    }
    report::Isolation isolation{"exited"};
    isolation.exitCode = ending.exitStatus;
    return FailedChildResult(
        ending, std::move(isolation),
        "the process ended before the inspection finished (exit status " + std::to_string(ending.exitStatus) +
            "): the plug-in ended it, with ExitProcess for instance; a plug-in must never end the IDE");
}

DWORD MillisecondsLeft(const ChildEnding& ending)
{
    // Widened before multiplying, as the product would overflow an int from 2,147,484 seconds on.
    const ULONGLONG limit = static_cast<ULONGLONG>(ending.timeoutSeconds) * 1000;
    const ULONGLONG elapsed = GetTickCount64() - ending.started;
    // The comparison comes first because the unsigned difference would wrap around to a huge wait
    // once the limit has passed. With a limit of 30 seconds and 12,000 milliseconds gone, 18,000
    // are left.
    return elapsed >= limit ? 0 : static_cast<DWORD>(limit - elapsed);
}

PackageResult InspectIsolated(const std::wstring& location, const InspectOptions& options, int timeoutSeconds)
{
    ChildEnding ending;
    ending.location = location;
    ending.timeoutSeconds = timeoutSeconds;
    ending.strict = options.strict;
    // The clock starts before the folder and the process are made, so the time they take counts
    // towards the limit.
    ending.started = GetTickCount64();
    ending.folder = MakeRunFolder();
    HANDLE process = nullptr;
    if (ending.folder.empty()) {
        // With process left null, this failure skips the wait and reaches ResultOfChild like any
        // other ending.
        ending.startError = "no temporary folder could be made for the child process";
    } else {
        // The folder must directly follow kChildOption, and the location comes after the other
        // options.
        std::vector<std::wstring> arguments = {ProgramPath(), kChildOption, ending.folder};
        for (std::wstring& option : ChildOptions(options))
            arguments.push_back(std::move(option));
        arguments.push_back(location);
        std::wstring environment = ChildEnvironment(ending.folder);
        process = StartChildProcess(arguments, environment.data(), {}, &ending.startError);
    }
    if (process) {
        // With no time left this only polls, so a child that has already ended is not taken for
        // hung.
        if (WaitForSingleObject(process, MillisecondsLeft(ending)) == WAIT_TIMEOUT) {
            StopChild(process);
            ending.hung = true;
        }
        // The handle is needed for this, so it is closed afterwards.
        GetExitCodeProcess(process, &ending.exitStatus);
        CloseHandle(process);
    }
    // Reads the child's files, so it must come before the folder is removed.
    PackageResult result = ResultOfChild(ending);
    RemoveRunFolder(ending.folder);
    return result;
}
