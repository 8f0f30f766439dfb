/*
 * Defines five host classes as static registration records built from tables of properties,
 * methods and events. Three of them come from FixedAnswerClass and share stub getters; the
 * launcher and the signer have their own instance data holding counted references to host objects.
 * For those two, storing an object takes a reference and the destructor gives it back. The
 * accessors Launcher and Signer are declared before the callbacks and defined after the records,
 * because callbacks and records refer to each other.
 */
#include "PhoneTooling.h"

#include "HostErrors.h"
#include "HostReferences.h"
#include "HostValues.h"
#include "InstanceData.h"
#include "ToolshedCatalogue.h"
#include "ToolshedHostClasses.h"

namespace {

// Read-only texts are all empty; the empty host string is null.
TULEstring EmptyText(TULEobject instance, int32_t) { return nullptr; }

bool AlwaysFalse(TULEobject instance, int32_t) { return false; }

// Null is Nil to the caller, not an empty array, so IDE code must test the result before using it.
// AllDevices differs and asks the host for a real array.
TULEobject NoList() { return nullptr; }

// A class that keeps nothing in its 4 bytes of instance data: fixed-answer properties and shared
// methods.
template <size_t PropertyCount, size_t SharedMethodCount>
ClassRecord FixedAnswerClass(const char* name, PropertyEntry (&properties)[PropertyCount],
                             MethodEntry (&sharedMethods)[SharedMethodCount])
{
    // The record keeps pointers to the tables, so they must be static; their sizes are taken from
    // the array types, so a new row is counted by itself.
    return ClassRecord{
        .version = kToolshedRecordVersion,
        .name = name,
        .dataSize = 4,
        .properties = properties,
        .propertyCount = std::size(properties),
        .sharedMethods = sharedMethods,
        .sharedMethodCount = std::size(sharedMethods),
    };
}

// ---- iOSSimulatorDevice ----

TULEobject AllDevices() { return NewEmptyHostArray(kObjectArrayElements); }

void DestroyDevice(TULEobject instance) {}

PropertyEntry sDeviceProperties[] = {
    ComputedProperty("Name", "String", HostEntryAddress<EmptyText>()),
    ComputedProperty("OSVersion", "String", HostEntryAddress<EmptyText>()),
    ComputedProperty("Identifier", "String", HostEntryAddress<EmptyText>()),
    ComputedProperty("Is64BitCapable", "Boolean", HostEntryAddress<AlwaysFalse>()),
};

MethodEntry sDeviceSharedMethods[] = {
    Method(HostEntryAddress<AllDevices>(), "AllDevices() As iOSSimulatorDevice()"),
};

ClassRecord DeviceClass()
{
    ClassRecord record = FixedAnswerClass("iOSSimulatorDevice", sDeviceProperties, sDeviceSharedMethods);
    // The shared builder sets no destructor, so it is added to the returned record.
    record.destructor = HostEntry<DestroyDevice>;
    return record;
}

ClassRecord sDeviceClass = DeviceClass();

// ---- iOSSimulatorLauncher ----

struct LauncherData {
    // This field and the next two back direct properties, which the host reaches at their offsets
    // without calling code here. The arguments field goes through GetArguments and SetArguments
    // instead.
    TULEobject application;
    TULEobject environment;
    TULEobject device;
    TULEobject arguments;
    int32_t unused[3];
};
// Four 4-byte pointers and three 4-byte words make 28, so this holds only in a 32-bit build. The
// offsets are pinned since the property table gives them to the host.
static_assert(sizeof(LauncherData) == 28);
static_assert(offsetof(LauncherData, application) == 0);
static_assert(offsetof(LauncherData, environment) == 4);
static_assert(offsetof(LauncherData, device) == 8);
static_assert(offsetof(LauncherData, arguments) == 12);

LauncherData* Launcher(TULEobject instance);

void ConstructLauncher(TULEobject instance)
{
    // A new launcher starts with an empty argument list rather than Nil, unless the host cannot
    // make arrays.
    Launcher(instance)->arguments = NewEmptyHostArray(kStringArrayElements);
}

void DestroyLauncher(TULEobject instance)
{
    LauncherData* launcher = Launcher(instance);
    // The four fields are released alike, including those set through direct properties; a new
    // object field must be added to this list.
    for (TULEobject* held :
         {&launcher->application, &launcher->environment, &launcher->device, &launcher->arguments})
        ReleaseObjectField(*held);
}

TULEobject GetArguments(TULEobject instance)
{
    TULEobject arguments = Launcher(instance)->arguments;
    // The caller gets a reference of its own, while the launcher keeps the one in its field.
    RetainHostObject(arguments);
    return arguments;
}

void SetArguments(TULEobject instance, TULEobject value)
{
    LauncherData* launcher = Launcher(instance);
    // The reference is taken before the field changes, so assigning the array already held cannot
    // free it on the way.
    RetainHostObject(value);
    SetObjectField(launcher->arguments, value);
}

// Serves both ActivateSimulator and Launch: a launch ends quietly, with neither Error nor
// AppLaunched raised.
void DoNothing(TULEobject instance) {}

PropertyEntry sLauncherProperties[] = {
    DirectProperty("Application", "FolderItem", offsetof(LauncherData, application)),
    DirectProperty("Environment", "Dictionary", offsetof(LauncherData, environment)),
    DirectProperty("Device", "iOSSimulatorDevice", offsetof(LauncherData, device)),
};

MethodEntry sLauncherMethods[] = {
    Method(HostEntryAddress<GetArguments>(), "Arguments() As String()"),
    Method(HostEntryAddress<SetArguments>(), "Arguments(Assigns value() As String)"),
    Method(HostEntryAddress<DoNothing>(), "ActivateSimulator()"),
    Method(HostEntryAddress<DoNothing>(), "Launch()"),
};

EventEntry sLauncherEvents[] = {
    {"Error(message As String)", 0, 0, nullptr},
    {"AppLaunched(ByRef resumeApp As Boolean)", 0, 0, nullptr},
};

ClassRecord sLauncherClass = {
    .version = kToolshedRecordVersion,
    .name = "iOSSimulatorLauncher",
    .dataSize = sizeof(LauncherData),
    .constructor = HostEntry<ConstructLauncher>,
    .destructor = HostEntry<DestroyLauncher>,
    .properties = sLauncherProperties,
    .propertyCount = std::size(sLauncherProperties),
    .methods = sLauncherMethods,
    .methodCount = std::size(sLauncherMethods),
    .events = sLauncherEvents,
    .eventCount = std::size(sLauncherEvents),
};

LauncherData* Launcher(TULEobject instance) { return ObjectData<LauncherData>(instance, sLauncherClass); }

// ---- iOSProvisioningProfile ----

PropertyEntry sProfileProperties[] = {
    ComputedProperty("DisplayName", "String", HostEntryAddress<EmptyText>()),
    ComputedProperty("TeamID", "String", HostEntryAddress<EmptyText>()),
};

MethodEntry sProfileSharedMethods[] = {
    Method(HostEntryAddress<NoList>(), "InstalledProfiles() As iOSProvisioningProfile()"),
};

ClassRecord sProfileClass =
    FixedAnswerClass("iOSProvisioningProfile", sProfileProperties, sProfileSharedMethods);

// ---- iOSAppSigner ----

struct SignerData {
    TULEobject team;
};
static_assert(sizeof(SignerData) == 4);

SignerData* Signer(TULEobject instance);

void ConstructSigner(TULEobject instance, TULEobject team)
{
    // A Nil team is refused before the instance data is touched.
    if (!team)
        RaiseHostException(sNilObjectException);
    RetainHostObject(team);
    SetObjectField(Signer(instance)->team, team);
}

void DestroySigner(TULEobject instance) { ReleaseObjectField(Signer(instance)->team); }

// Signing reports failure and leaves errorMessage as it was, so a caller cannot count on a reason
// text.
bool SignApp(TULEobject instance, TULEobject file, TULEobject entitlementsFile, bool forDistribution,
             TULEstring* errorMessage)
{
    return false;
}

MethodEntry sSignerMethods[] = {
    Method(HostEntryAddress<ConstructSigner>(), "Constructor(team As iOSDevelopmentTeam)"),
    Method(HostEntryAddress<SignApp>(),
           "SignApp(file As FolderItem, entitlementsFile As FolderItem, forDistribution As "
           "Boolean, ByRef errorMessage As String) As Boolean"),
};

ClassRecord sSignerClass = {
    .version = kToolshedRecordVersion,
    .name = "iOSAppSigner",
    .dataSize = sizeof(SignerData),
    .destructor = HostEntry<DestroySigner>,
    .methods = sSignerMethods,
    .methodCount = std::size(sSignerMethods),
};

SignerData* Signer(TULEobject instance) { return ObjectData<SignerData>(instance, sSignerClass); }

// ---- iOSDevelopmentTeam ----

PropertyEntry sTeamProperties[] = {
    ComputedProperty("Name", "String", HostEntryAddress<EmptyText>()),
    ComputedProperty("Identifier", "String", HostEntryAddress<EmptyText>()),
};

MethodEntry sTeamSharedMethods[] = {
    Method(HostEntryAddress<NoList>(), "Teams() As iOSDevelopmentTeam()"),
};

ClassRecord sTeamClass = FixedAnswerClass("iOSDevelopmentTeam", sTeamProperties, sTeamSharedMethods);

}  // namespace

// These functions give the static records themselves, not copies, so what the host writes into a
// record at registration is what the callbacks later read.
ClassRecord* SimulatorDeviceClassRecord() { return &sDeviceClass; }
ClassRecord* SimulatorLauncherClassRecord() { return &sLauncherClass; }
ClassRecord* ProvisioningProfileClassRecord() { return &sProfileClass; }
ClassRecord* AppSignerClassRecord() { return &sSignerClass; }
ClassRecord* DevelopmentTeamClassRecord() { return &sTeamClass; }
