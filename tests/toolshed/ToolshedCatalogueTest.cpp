// What Toolshed.dll registers, observed through the host.
#include "PluginRecords.h"
#include "ToolshedDll.h"

#include <windows.h>

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

namespace {

using tarnhost::Kind;
using testing::ElementsAre;
using testing::ElementsAreArray;

// The texts keep their registration order, so callers can compare the result by position; a kind
// with no members gives an empty vector.
std::vector<std::string> MembersOfKind(const tarnhost::Registered& registered, const std::string& kind)
{
    std::vector<std::string> texts;
    for (const tarnhost::Member& member : registered.members)
        if (member.kind == kind)
            texts.push_back(member.text);
    return texts;
}

// "3 property, 2 method" in the order the kinds first appear.
std::string MemberSummary(const tarnhost::Registered& registered)
{
    // The kinds are kept in a vector beside the map because a std::map iterates alphabetically,
    // which would lose the order of first appearance.
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    // Indexing the map creates a missing count as zero, so only the first member of a kind passes
    // the test and adds the kind to order. Members property, property, method leave order as
    // property, method and the counts as 2 and 1.
    for (const tarnhost::Member& member : registered.members)
        if (counts[member.kind]++ == 0)
            order.push_back(member.kind);
    // The separator is added only once summary holds text, so there is no leading comma, and an
    // item without members gives an empty string.
    std::string summary;
    for (const std::string& kind : order)
        summary += (summary.empty() ? "" : ", ") + std::to_string(counts[kind]) + " " + kind;
    return summary;
}

// One expected registration. Not every field is compared for every kind: a module row has only its
// name, version and members checked, a control row adds dataSize, and only a class row uses the
// constructor and destructor flags.
struct CatalogueEntry {
    Kind kind;
    const char* name;
    int32_t dataSize;
    bool constructor;
    bool destructor;
    // Must be spelled exactly as MemberSummary builds it, with the kinds in the order the item
    // first registers them.
    const char* members;
};

// Rows are matched to registrations by index, so their order is part of the expectation. An item
// added to the library needs its row at the same place here.
const CatalogueEntry kCatalogue[] = {
    {Kind::Module, "Toolshed", 0, false, false, "4 method"},
    {Kind::Class, "TextRange", 8, false, false, "3 property, 2 method"},
    {Kind::Control, "TextInputCanvas", 4, false, false, "2 method, 22 event, 97 constant"},
    {Kind::Class, "WindowRenderer", 28, true, true, "10 property, 3 method, 1 sharedMethod"},
    {Kind::Module, "WindowTaskBar", 0, false, false, "3 method, 5 constant"},
    {Kind::Module, "CrashReporter", 0, false, false, "5 method"},
    {Kind::Class, "iOSSimulatorDevice", 4, false, true, "4 property, 1 sharedMethod"},
    {Kind::Class, "iOSSimulatorLauncher", 28, true, true, "3 property, 4 method, 2 event"},
    {Kind::Class, "iOSProvisioningProfile", 4, false, false, "2 property, 1 sharedMethod"},
    {Kind::Class, "iOSAppSigner", 4, false, true, "2 method"},
    {Kind::Class, "iOSDevelopmentTeam", 4, false, false, "2 property, 1 sharedMethod"},
};

using ToolshedCatalogue = ToolshedDll;

// The fixture has already loaded the library, so the test only reads what the host recorded during
// that load.
TEST_F(ToolshedCatalogue, RegistersEveryItemInOrderAtVersion12)
{
    EXPECT_EQ(tarnhost::AnnouncedVersion(), 12);
    std::vector<tarnhost::Registered> registered = tarnhost::Registrations();
    // This has to stop the test on a mismatch, because the loop uses the registration index to
    // read kCatalogue and a longer list would run past its end.
    ASSERT_EQ(registered.size(), std::size(kCatalogue));
    for (size_t i = 0; i < registered.size(); ++i) {
        const CatalogueEntry& expected = kCatalogue[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(registered[i].kind, expected.kind);
        EXPECT_EQ(registered[i].name, expected.name);
        EXPECT_EQ(registered[i].version, 12);
        EXPECT_EQ(MemberSummary(registered[i]), expected.members);
        // The zero and false values in module rows are fillers, so the loop leaves before they are
        // compared.
        if (expected.kind == Kind::Module)
            continue;
        EXPECT_EQ(registered[i].dataSize, expected.dataSize);
        // For a control the size is the last thing compared here; its record is examined in the
        // canvas test below.
        if (expected.kind == Kind::Control)
            continue;
        EXPECT_EQ(registered[i].superclass, "");
        EXPECT_EQ(registered[i].hasConstructor, expected.constructor);
        EXPECT_EQ(registered[i].hasDestructor, expected.destructor);
    }
}

// Compares each module's method table entry by entry. The declarations must match to the
// character, including the spaces inside the parentheses, since the other tests look methods up by
// the same texts.
TEST_F(ToolshedCatalogue, ModuleMethodsCarryTheirDeclarationsAndFlags)
{
    struct Declared {
        const char* declaration;
        uint32_t flags;
    };
    // The map only groups the expectations by module, and its alphabetical order has no meaning.
    // The order within each vector does, because it is compared with the record's method table by
    // index.
    const std::map<std::string, std::vector<Declared>> expected = {
        {"Toolshed",
         {{"InitializePhoneTools(overrideLibrary As FolderItem)", 0x40},
          {"HasAgreedToXcodeEULA() As Boolean", 0x40},
          {"DecodeBackslashEscapeVCP(s As String) As String", 0},
          {"EncodeBackslashEscapeVCP(s As String) As String", 0}}},
        {"CrashReporter",
         {{"EnableCrashReports()", 0},
          {"HasReport() As Boolean", 0x40},
          {"GetReportData() As MemoryBlock", 0x40},
          {"CreateLiveReport() As MemoryBlock", 0x40},
          {"ExtractInformation( report As MemoryBlock, ByRef frameName As String, ByRef "
           "isTarnThread As Boolean, ByRef isAssertion As Boolean ) As Boolean",
           0x40}}},
        {"WindowTaskBar",
         {{"SetProgress( w As Window, percent As Double )", 0},
          {"SetState( w As Window, state As Integer )", 0},
          {"Release()", 0}}},
    };
    for (const auto& [name, methods] : expected) {
        SCOPED_TRACE(name);
        const tarnhost::Registered* module = tarnhost::FindRegistered(Kind::Module, name);
        ASSERT_NE(module, nullptr);
        // The cast relies on the lookup above having asked for Kind::Module; classes and controls
        // are read through other record types.
        const auto* record = static_cast<const ModuleRecord*>(module->record);
        // Equal counts are required before the loop, which uses one index for both tables.
        ASSERT_EQ(record->methodCount, static_cast<int32_t>(methods.size()));
        for (size_t i = 0; i < methods.size(); ++i) {
            EXPECT_STREQ(record->methods[i].declaration, methods[i].declaration);
            EXPECT_EQ(record->methods[i].flags, methods[i].flags) << methods[i].declaration;
            // The function pointers are only checked for presence here; calling them is left to
            // the module tests.
            EXPECT_NE(record->methods[i].function, nullptr) << methods[i].declaration;
        }
    }
}

// The values are those of the Windows TBPFLAG enumeration, which ITaskbarList3::SetProgressState
// takes. They are not consecutive: after Normal = 2 come Error = 4 and Paused = 8.
TEST_F(ToolshedCatalogue, TaskBarConstantsAreTheShellProgressStates)
{
    const tarnhost::Registered* module = tarnhost::FindRegistered(Kind::Module, "WindowTaskBar");
    ASSERT_NE(module, nullptr);
    EXPECT_THAT(MembersOfKind(*module, "constant"),
                ElementsAre("NoProgress = 0", "Indeterminate = 1", "Normal = 2", "Error = 4", "Paused = 8"));
    // The member texts carry only the name and value of a constant, so its flags have to be read
    // from the record itself.
    const auto* record = static_cast<const ModuleRecord*>(module->record);
    for (int32_t i = 0; i < record->constantCount; ++i)
        EXPECT_EQ(record->constants[i].flags, 0x20u) << record->constants[i].declaration;
}

// Checks the control's record field by field, then its events, methods and constants, and last
// which entries of its behaviour table are filled.
TEST_F(ToolshedCatalogue, CanvasRecordDeclaresItsEventsConstantsAndBehaviour)
{
    const tarnhost::Registered* canvas = tarnhost::FindRegistered(Kind::Control, "TextInputCanvas");
    ASSERT_NE(canvas, nullptr);
    const auto* record = static_cast<const ControlRecord*>(canvas->record);
    EXPECT_EQ(record->flags, 0x501u);
    EXPECT_EQ(record->toolbarPicture, 0);
    EXPECT_EQ(record->toolbarDownPicture, 0);
    EXPECT_EQ(record->defaultWidth, 100);
    EXPECT_EQ(record->defaultHeight, 100);
    EXPECT_EQ(record->propertyCount, 0);
    EXPECT_EQ(record->eventHandlerCount, 0);
    EXPECT_EQ(record->interfaces, nullptr);
    EXPECT_EQ(record->attributeCount, 0);

    std::vector<std::string> events = MembersOfKind(*canvas, "event");
    // The count is asserted first because the checks below index up to 21, the last of the 22
    // events.
    ASSERT_EQ(events.size(), 22u);
    // Events are sampled by position, with the first and last among them, so one inserted or moved
    // in between shifts a later sample and fails. The trailing space in the TextForRange text
    // belongs to the declaration.
    EXPECT_EQ(events[0], "BaselineAtIndex( index as integer ) as integer");
    EXPECT_EQ(events[7], "SetIncompleteText( text as string, replacementRange as TextRange, "
                         "relativeSelection as TextRange )");
    EXPECT_EQ(events[11], "Paint( g as Graphics, areas() as object )");
    EXPECT_EQ(events[14], "TextForRange( range as TextRange ) as string ");
    EXPECT_EQ(events[21], "EnableMenuItems()");
    // The sampled texts say nothing about identifiers, so this loop visits every event in the
    // record. A zero means that event was left without one.
    for (int32_t i = 0; i < record->eventCount; ++i)
        EXPECT_NE(record->events[i].eventId, 0) << "the host writes an identifier into event " << i;

    EXPECT_THAT(MembersOfKind(*canvas, "method"),
                ElementsAre("InvalidateTextRects()", "LinuxSelectInputMethod()"));

    std::vector<std::string> constants = MembersOfKind(*canvas, "constant");
    // Also guards front() and back(), which must not be called on an empty vector.
    ASSERT_EQ(constants.size(), 97u);
    EXPECT_EQ(constants.front(), "CmdMoveForward = \"moveForward:\"");
    EXPECT_EQ(constants.back(), "CmdUndo = \"qzUndo\"");
    // The samples cover the forms a value can take: with a closing colon, without one as in
    // changeCaseOfLetter, and with the qz prefix. Their quotation marks are part of the member
    // text.
    for (const char* sample : {"CmdMoveWordLeft = \"moveWordLeft:\"",
                               "CmdMoveToBeginningOfDocumentAndModifySelection = "
                               "\"moveToBeginningOfDocumentAndModifySelection:\"",
                               "CmdInsertNewlineIgnoringFieldEditor = "
                               "\"insertNewlineIgnoringFieldEditor:\"",
                               "CmdChangeCaseOfLetter = \"changeCaseOfLetter\"",
                               "CmdToggleOverwriteMode = \"qzToggleOverwriteMode\"", "CmdCopy = \"qzCopy\"",
                               "CmdCut = \"qzCut\"", "CmdPaste = \"qzPaste\"", "CmdUndo = \"qzUndo\""})
        EXPECT_THAT(constants, testing::Contains(sample));
    // Unlike the task bar's constants, which carry 0x20, these have no flags set.
    for (int32_t i = 0; i < record->constantCount; ++i)
        EXPECT_EQ(record->constants[i].flags, 0u) << record->constants[i].declaration;

    // Slots the control fills; every other slot stays null.
    const auto* slots = reinterpret_cast<const TarnFunction*>(record->behaviour);
    const std::vector<int> filled = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 21, 23};
    // Comparing the two truth values checks both directions: slot 10 must be filled, while slots
    // 1, 11 to 20 and 22 must be null. A newly filled slot fails until it is added to the list.
    for (int slot = 0; slot < 24; ++slot)
        EXPECT_EQ(slots[slot] != nullptr, std::find(filled.begin(), filled.end(), slot) != filled.end())
            << "behaviour slot " << slot;
}

// Covers the classes whose members kCatalogue only counts: the renderer in full, the launcher's
// properties and events, and the signer's methods.
TEST_F(ToolshedCatalogue, RendererAndPhoneToolingDeclareTheirMembers)
{
    const tarnhost::Registered* renderer = tarnhost::FindRegistered(Kind::Class, "WindowRenderer");
    ASSERT_NE(renderer, nullptr);
    EXPECT_THAT(MembersOfKind(*renderer, "property"),
                ElementsAre("Frame As Integer", "Title As String", "MinimizeButton As Boolean",
                            "MaximizeButton As Boolean", "CloseButton As Boolean", "ResizeWidget As Boolean",
                            "HasBackgroundColor As Boolean", "BackgroundColor As Color",
                            "Backdrop As Picture", "FullscreenButton As Boolean"));
    const auto* record = static_cast<const ClassRecord*>(renderer->record);
    // One byte offset for each property, in the order listed above. The four-byte values sit at
    // multiples of four and the five Booleans fill 8 to 12, so BackgroundColor starts at 16. The
    // last Boolean, at 24, ends at 25, which rounds up to the 28 bytes given as dataSize in
    // kCatalogue.
    const int32_t offsets[] = {0, 4, 8, 9, 10, 11, 12, 16, 20, 24};
    for (int32_t i = 0; i < record->propertyCount; ++i) {
        // The same marker in both places means the property has no accessor functions; param then
        // holds the offset of its field in the instance data.
        EXPECT_EQ(record->properties[i].getter, kTarnDirectAccess);
        EXPECT_EQ(record->properties[i].setter, kTarnDirectAccess);
        EXPECT_EQ(record->properties[i].param, offsets[i]) << record->properties[i].name;
    }
    EXPECT_THAT(MembersOfKind(*renderer, "method"),
                ElementsAre("ContentBoundsFromFrame( frameArea As Object ) As Variant",
                            "FrameBoundsFromContent( contentArea As Object ) As Variant",
                            "Render( width as integer, height as integer ) as Picture"));
    EXPECT_THAT(MembersOfKind(*renderer, "sharedMethod"), ElementsAre("MakeWindowLookActive( w as Window )"));

    const tarnhost::Registered* launcher = tarnhost::FindRegistered(Kind::Class, "iOSSimulatorLauncher");
    ASSERT_NE(launcher, nullptr);
    EXPECT_THAT(MembersOfKind(*launcher, "property"),
                ElementsAre("Application As FolderItem", "Environment As Dictionary",
                            "Device As iOSSimulatorDevice"));
    // The ByRef in AppLaunched is part of the declaration, so changing how resumeApp is passed
    // fails here.
    EXPECT_THAT(MembersOfKind(*launcher, "event"),
                ElementsAre("Error(message As String)", "AppLaunched(ByRef resumeApp As Boolean)"));

    const tarnhost::Registered* signer = tarnhost::FindRegistered(Kind::Class, "iOSAppSigner");
    ASSERT_NE(signer, nullptr);
    EXPECT_THAT(MembersOfKind(*signer, "method"),
                ElementsAre("Constructor(team As iOSDevelopmentTeam)",
                            "SignApp(file As FolderItem, entitlementsFile As FolderItem, "
                            "forDistribution As Boolean, ByRef errorMessage As String) As Boolean"));
}

// ---- The start-up sequence, seen from a resolver that logs every registration and lookup ----

std::vector<std::string> gStartUp;
// The host's real resolver, to which the logging one forwards. It and the log are globals because
// the wrappers are plain function pointers and can't capture anything; it must be set before the
// plugin's entry function runs.
tarnhost::Resolver gHost = nullptr;

// Logs one registration and then passes it on. The service name serves both as the log prefix and
// as the key for finding the real function, giving entries such as "PluginRegisterClass TextRange
// v12".
template <typename Record>
void LogRegistration(const char* service, Record* record)
{
    gStartUp.push_back(std::string(service) + " " + record->name + " v" + std::to_string(record->version));
    // Record is deduced from the wrapper that calls this, so the pointer is cast to a function
    // taking that same record type.
    reinterpret_cast<void (*)(Record*)>(gHost(service))(record);
}

// Stands between the plugin and the host: five services are answered with logging wrappers. The
// unary plus turns each lambda into a function pointer, which the cast to void* needs.
void* LoggingResolver(const char* name)
{
    const std::string service(name);
    // The version is logged but not passed on, so the host's announced version is not touched by
    // this second start-up.
    if (service == "RegisterPluginVersion")
        return reinterpret_cast<void*>(
            +[](int32_t version) { gStartUp.push_back("RegisterPluginVersion " + std::to_string(version)); });
    // The host's answer is returned unchanged, so the plugin goes on with the class it asked for.
    if (service == "pluginObjectType")
        return reinterpret_cast<void*>(+[](const char* className) -> void* {
            gStartUp.push_back(std::string("pluginObjectType ") + className);
            return reinterpret_cast<void* (*)(const char*)>(gHost("pluginObjectType"))(className);
        });
    if (service == "PluginRegisterClass")
        return reinterpret_cast<void*>(
            +[](ClassRecord* record) { LogRegistration("PluginRegisterClass", record); });
    if (service == "PluginRegisterControl")
        return reinterpret_cast<void*>(
            +[](ControlRecord* record) { LogRegistration("PluginRegisterControl", record); });
    if (service == "PluginRegisterModule")
        return reinterpret_cast<void*>(
            +[](ModuleRecord* record) { LogRegistration("PluginRegisterModule", record); });
    // Any other service goes straight to the host without an entry, which keeps the log to the
    // start-up steps under test.
    return gHost(name);
}

// Runs the entry function again with LoggingResolver in place of the host's resolver, so that
// lookups and registrations land in one list and their relative order can be checked.
TEST_F(ToolshedCatalogue, StartUpLooksUpHostClassesAtTheirPlacesInTheSequence)
{
    // If the library is already in the process this only raises its reference count, which
    // FreeLibrary at the end lowers again.
    HMODULE library = LoadLibraryW(ToolshedLibraryPath().c_str());
    ASSERT_NE(library, nullptr);
    auto entry = reinterpret_cast<TULEPluginMainFunction>(GetProcAddress(library, "TULEPluginMain"));
    ASSERT_NE(entry, nullptr);
    // Both must be ready before entry is called, since the wrappers use gHost and append to
    // gStartUp while it runs.
    gHost = tarnhost::HostResolver();
    gStartUp.clear();
    entry(LoggingResolver);
    // Class lookups are tied to their places: UnsupportedFormatException before the first
    // registration, Brume.Rect just before WindowRenderer, and NilObjectException just before
    // iOSAppSigner.
    EXPECT_THAT(gStartUp, ElementsAreArray({
                              "RegisterPluginVersion 12",
                              "pluginObjectType UnsupportedFormatException",
                              "PluginRegisterModule Toolshed v12",
                              "PluginRegisterClass TextRange v12",
                              "PluginRegisterControl TextInputCanvas v12",
                              "pluginObjectType Brume.Rect",
                              "PluginRegisterClass WindowRenderer v12",
                              "PluginRegisterModule WindowTaskBar v12",
                              "PluginRegisterModule CrashReporter v12",
                              "PluginRegisterClass iOSSimulatorDevice v12",
                              "PluginRegisterClass iOSSimulatorLauncher v12",
                              "PluginRegisterClass iOSProvisioningProfile v12",
                              "pluginObjectType NilObjectException",
                              "PluginRegisterClass iOSAppSigner v12",
                              "PluginRegisterClass iOSDevelopmentTeam v12",
                          }));
    FreeLibrary(library);
}

TEST_F(ToolshedCatalogue, MissingRegistrationServicesAreSkippedAndTheRestGoOn)
{
    // The fixture has already loaded the plugin with its services present, so the host is set up
    // afresh. The services are withheld before the second load because the plugin registers its
    // items during it.
    tarnhost::Reset();
    tarnhost::Install();
    tarnhost::Withhold("PluginRegisterClass");
    tarnhost::Withhold("RegisterPluginVersion");
    std::string error;
    ASSERT_TRUE(tarnhost::LoadPlugin(ToolshedLibraryPath(), &error)) << error;
    // With the version service withheld nothing is announced, and the host reports -1 instead of
    // 12.
    EXPECT_EQ(tarnhost::AnnouncedVersion(), -1);
    std::vector<std::string> names;
    for (const tarnhost::Registered& registered : tarnhost::Registrations())
        names.push_back(registered.name);
    // Seven of the eleven catalogue items are classes and drop out; the three modules and the
    // control remain in their usual order.
    EXPECT_THAT(names, ElementsAre("Toolshed", "TextInputCanvas", "WindowTaskBar", "CrashReporter"));
}

}  // namespace
