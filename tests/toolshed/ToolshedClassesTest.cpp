// Toolshed.dll's classes driven through the host: TextRange, the phone-tooling classes and the
// life of WindowRenderer instances.
#include "ToolshedDll.h"

#include <gmock/gmock.h>

namespace {

using ToolshedClasses = ToolshedDll;

// One TextRange case: the values given to the constructor, the end then written, and the length
// that must result.
struct EndLocationCase {
    int32_t location;
    int32_t length;
    int32_t newEnd;
    int32_t expectedLength;
};

// EndLocation is computed from the two other properties: reading adds them, and writing changes
// Length while Location stays put.
TEST_F(ToolshedClasses, TextRangeEndLocationReadsTheSumAndWritesTheLength)
{
    // The range 5, 1 reads an end of 6; writing 12 gives the length 12 - 5 = 7, and writing 3
    // gives -2, so a negative length is kept and not clamped. For -4, 9 the end is 5, and writing
    // -4 gives 0.
    const EndLocationCase cases[] = {{5, 1, 12, 7}, {5, 1, 3, -2}, {0, 0, 0, 0}, {-4, 9, -4, 0}};
    for (const EndLocationCase& c : cases) {
        TULEobject range = tarnhost::NewObject("TextRange");
        tarnhost::AnyFunction construct =
            tarnhost::FindMethod(range, "Constructor( location as integer, length as integer )");
        ASSERT_NE(construct, nullptr);
        tarnhost::Call<void>(construct, range, c.location, c.length);
        int32_t end = 0;
        ASSERT_TRUE(tarnhost::GetInt(range, "EndLocation", &end));
        EXPECT_EQ(end, c.location + c.length);

        ASSERT_TRUE(tarnhost::SetInt(range, "EndLocation", c.newEnd));
        int32_t location = 0, length = 0;
        // Both fields are read back so that a setter which moved the start instead of changing the
        // length would be caught.
        EXPECT_TRUE(tarnhost::GetInt(range, "Location", &location));
        EXPECT_TRUE(tarnhost::GetInt(range, "Length", &length));
        EXPECT_EQ(location, c.location);
        EXPECT_EQ(length, c.expectedLength) << "location " << c.location << ", end " << c.newEnd;
        tarnhost::Release(range);
    }
}

// The three shared methods differ in how they say "none": the device list is a real array the
// caller must release, while the other two return nil and leave nothing to release.
TEST_F(ToolshedClasses, DeviceListIsAnEmptyArrayWhileProfilesAndTeamsAreNil)
{
    tarnhost::AnyFunction allDevices =
        tarnhost::FindSharedMethod("iOSSimulatorDevice", "AllDevices() As iOSSimulatorDevice()");
    ASSERT_NE(allDevices, nullptr);
    TULEobject devices = tarnhost::Call<TULEobject>(allDevices);
    EXPECT_TRUE(tarnhost::IsArray(devices));
    EXPECT_EQ(tarnhost::ArrayElementKind(devices), 4);
    // An upper bound of -1 is an array with no elements.
    EXPECT_EQ(tarnhost::ArrayUBound(devices), -1);
    // A count of one means the caller holds the only reference, so the release below ends the
    // array.
    EXPECT_EQ(tarnhost::ReferenceCount(devices), 1);
    tarnhost::Release(devices);

    tarnhost::AnyFunction profiles = tarnhost::FindSharedMethod(
        "iOSProvisioningProfile", "InstalledProfiles() As iOSProvisioningProfile()");
    tarnhost::AnyFunction teams =
        tarnhost::FindSharedMethod("iOSDevelopmentTeam", "Teams() As iOSDevelopmentTeam()");
    ASSERT_NE(profiles, nullptr);
    ASSERT_NE(teams, nullptr);
    EXPECT_EQ(tarnhost::Call<TULEobject>(profiles), nullptr);
    EXPECT_EQ(tarnhost::Call<TULEobject>(teams), nullptr);
}

TEST_F(ToolshedClasses, PhoneToolingPropertiesGiveFixedAnswers)
{
    TULEobject device = tarnhost::NewObject("iOSSimulatorDevice");
    for (const char* name : {"Name", "OSVersion", "Identifier"}) {
        // Starting from a text no getter should return shows that the empty string was really
        // written, and not just left over from an untouched variable.
        std::string text = "sentinel";
        EXPECT_TRUE(tarnhost::GetString(device, name, &text)) << name;
        EXPECT_EQ(text, "") << name;
    }
    tarnhost::Release(device);
    TULEobject team = tarnhost::NewObject("iOSDevelopmentTeam");
    std::string identifier = "sentinel";
    EXPECT_TRUE(tarnhost::GetString(team, "Identifier", &identifier));
    EXPECT_EQ(identifier, "");
    tarnhost::Release(team);
}

// The exception is recorded by the host and not thrown through the call, so the constructor
// returns normally and the signer still has to be released.
TEST_F(ToolshedClasses, AppSignerWithNilTeamRaisesNilObjectException)
{
    TULEobject signer = tarnhost::NewObject("iOSAppSigner");
    tarnhost::AnyFunction construct = tarnhost::FindMethod(signer, "Constructor(team As iOSDevelopmentTeam)");
    ASSERT_NE(construct, nullptr);
    tarnhost::Call<void>(construct, signer, static_cast<TULEobject>(nullptr));
    EXPECT_EQ(OnlyRaisedClass(), "NilObjectException");
    tarnhost::Release(signer);
}

// Follows the team's reference count: one for the test, two once the signer is constructed, and
// one again after the signer dies.
TEST_F(ToolshedClasses, AppSignerKeepsItsTeamUntilItDies)
{
    TULEobject team = tarnhost::NewObject("iOSDevelopmentTeam");
    TULEobject signer = tarnhost::NewObject("iOSAppSigner");
    tarnhost::Call<void>(tarnhost::FindMethod(signer, "Constructor(team As iOSDevelopmentTeam)"), signer,
                         team);
    EXPECT_TRUE(tarnhost::RaisedExceptions().empty());
    EXPECT_EQ(tarnhost::ReferenceCount(team), 2);
    tarnhost::Release(signer);
    EXPECT_EQ(tarnhost::ReferenceCount(team), 1);
    tarnhost::Release(team);
}

// Checks ownership on both sides of the Arguments pair: the getter hands out a reference of its
// own, and the setter releases the old array and keeps the new one.
TEST_F(ToolshedClasses, LauncherArgumentsAreAnEmptyStringArrayUntilReplaced)
{
    TULEobject launcher = tarnhost::NewObject("iOSSimulatorLauncher");
    tarnhost::AnyFunction get = tarnhost::FindMethod(launcher, "Arguments() As String()");
    tarnhost::AnyFunction set = tarnhost::FindMethod(launcher, "Arguments(Assigns value() As String)");
    ASSERT_NE(get, nullptr);
    ASSERT_NE(set, nullptr);

    TULEobject initial = tarnhost::Call<TULEobject>(get, launcher);
    EXPECT_EQ(tarnhost::ArrayElementKind(initial), 3);
    EXPECT_EQ(tarnhost::ArrayUBound(initial), -1);
    // One reference is the launcher's and the other came with the getter's result, which is why
    // the test must release initial itself.
    EXPECT_EQ(tarnhost::ReferenceCount(initial), 2);

    TULEobject replacement = tarnhost::NewArray(3, 2);
    tarnhost::Call<void>(set, launcher, replacement);
    // The launcher has let go of the old array, leaving only the test's reference, while the
    // replacement has gained the launcher's.
    EXPECT_EQ(tarnhost::ReferenceCount(initial), 1);
    EXPECT_EQ(tarnhost::ReferenceCount(replacement), 2);
    tarnhost::Release(initial);

    // This call raises the replacement's count from 2 to 3. The test's two releases bring it down
    // to 1, and the launcher's death removes the last.
    TULEobject now = tarnhost::Call<TULEobject>(get, launcher);
    EXPECT_EQ(now, replacement);
    tarnhost::Release(now);
    tarnhost::Release(replacement);
    tarnhost::Release(launcher);  // the ledger check shows the array went with it
}

// The title is stored in only one of the two renderers, so destruction is covered with and without
// one. A string left behind would show in the fixture's ledger check.
TEST_F(ToolshedClasses, RenderersGiveUpTheirTitleWhenTheyDie)
{
    auto setString = reinterpret_cast<bool (*)(TULEobject, const char*, TULEstring)>(
        tarnhost::HostResolver()("TULESetPropValueString"));
    ASSERT_NE(setString, nullptr);
    TULEobject first = tarnhost::NewObject("WindowRenderer");
    TULEobject second = tarnhost::NewObject("WindowRenderer");
    TULEstring title = tarnhost::NewString("Untitled");
    EXPECT_TRUE(setString(first, "Title", title));
    // The test gives up its own reference before reading the title back, so the text can only come
    // from the one the renderer holds.
    tarnhost::ReleaseString(title);
    std::string stored;
    EXPECT_TRUE(tarnhost::GetString(first, "Title", &stored));
    EXPECT_EQ(stored, "Untitled");
    tarnhost::Release(first);
    tarnhost::Release(second);
}

}  // namespace
