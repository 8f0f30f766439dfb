/* Announces version 13 and registers a class, control, interface and module at versions 10, 11,
 * 12 and 13, a class extension at 10, a class registered twice, a class with negative counts, a
 * version-13 module holding one nested record of each kind, and one global method, structure and
 * enumeration with attributes.
 * As in EarlyRecords, records carry the fields of later versions so that a reader touching a
 * field its version lacks reports members that must not be there. */
#include "FixtureEntries.h"

/* The entry function announces version 13 and then passes each top-level record by address to the
   service for its kind. The member lists come from the tables in FixtureEntries.c, and many
   records share one table, so a member's text says nothing about which record it was read from;
   the record names do that. gInnerModule and the two inner interfaces are reached through the
   pointers of gTwelveModule and gThirteenModule, while gThirteenClass and gThirteenControl are
   both nested and registered directly. Counts are written by hand beside the pointers and must not
   exceed the table they point at. */
static void ClassFinalizer(TULEobject instance) { (void)instance; }

/* With attributeCount 3 the list takes in the pair whose key is null and the pair whose value is
   null, and constantCount 2 takes in "kEmpty =", which has no value. */
static ClassRecord gTenClass = {
    .version = 10,
    .name = "TenClass",
    .dataSize = 12,
    .properties = gProperties10,
    .propertyCount = 1,
    .methods = gMethods10,
    .methodCount = 1,
    FIXTURE_EVENTS_10,
    .interfaces = "Alpha",
    .attributes = gAttributes,
    .attributeCount = 3,
    .constants = gConstants10,
    .constantCount = 2,
    .flags = 0x108,
    FIXTURE_SHARED_10,
    FIXTURE_DELEGATES_AND_ENUMS,
};

/* The superclass is given by name and matches gTenClass, which is registered just before.
   constantCount is 1 although gConstants10 has two entries, so a reader that honours the count
   lists kName and not kEmpty. */
static ClassRecord gElevenClass = {
    .version = 11,
    .name = "ElevenClass",
    .superclass = "TenClass",
    .dataSize = 8,
    .destructor = ClassFinalizer,
    .properties = gProperties10,
    .propertyCount = 1,
    .methods = gMethods10,
    .methodCount = 1,
    FIXTURE_EVENTS_10,
    .attributes = gOneAttribute,
    .attributeCount = 1,
    .constants = gConstants10,
    .constantCount = 1,
    FIXTURE_SHARED_10,
    FIXTURE_DELEGATES_AND_ENUMS,
};

/* The entry function registers this same record twice, so both registrations agree in name and
   members. Fields left out of the initializer are null or zero, which gives it no properties,
   constants or attributes. */
static ClassRecord gTwelveClass = {
    .version = 12,
    .name = "TwelveClass",
    .dataSize = 0,
    .methods = gMethods10,
    .methodCount = 1,
    .delegates = gDelegates10,
    .delegateCount = 1,
};

/* Registered directly and also listed in gNestedClasses, which two modules point at. A change here
   therefore alters what is read in three places. */
static ClassRecord gThirteenClass = {
    .version = 13,
    .name = "ThirteenClass",
    .dataSize = 2,
    .properties = gProperties10,
    .propertyCount = 1,
    .methods = gMethods10,
    .methodCount = 1,
    .attributes = gOneAttribute,
    .attributeCount = 1,
    .enums = gEnums10,
    .enumCount = 1,
};

/* Negative counts mean no entries; the shared method is then numbered from 0. */
static ClassRecord gNegativeCounts = {
    .version = 11,
    .name = "NegativeCounts",
    .properties = gProperties10,
    .propertyCount = -5,
    .methods = gMethods10,
    .methodCount = -1,
    .constants = gConstants10,
    .constantCount = -2,
    .sharedMethods = gSharedMethods10,
    .sharedMethodCount = 1,
    .delegates = gDelegates10,
    .delegateCount = -1,
};

/* A class extension keeps no attribute list, even though its record has one. */
static ClassRecord gTenExtension = {
    .version = 10,
    .name = "Object",
    .methods = gMethods10,
    .methodCount = 1,
    .attributes = gOneAttribute,
    .attributeCount = 1,
};

/* The control counterpart of gTenClass, with the same tables and counts. It is the one control
   here that sets toolbarPicture; in the other three the field is zero. */
static ControlRecord gTenControl = {
    .version = 10,
    .name = "TenControl",
    .dataSize = 4,
    .toolbarPicture = 130,
    .defaultWidth = 60,
    .defaultHeight = 24,
    .properties = gProperties10,
    .propertyCount = 1,
    .methods = gMethods10,
    .methodCount = 1,
    FIXTURE_EVENTS_10,
    .attributes = gAttributes,
    .attributeCount = 3,
    .constants = gConstants10,
    .constantCount = 2,
    FIXTURE_SHARED_10,
    FIXTURE_DELEGATES_AND_ENUMS,
};

/* Has no attribute fields, so the list is null with a count of zero, unlike the other member lists
   it shares with gTenControl. */
static ControlRecord gElevenControl = {
    .version = 11,
    .name = "ElevenControl",
    .dataSize = 0,
    .flags = 0x4,
    .defaultWidth = 10,
    .defaultHeight = 10,
    .properties = gProperties10,
    .propertyCount = 1,
    .methods = gMethods10,
    .methodCount = 1,
    FIXTURE_EVENTS_10,
    .constants = gConstants10,
    .constantCount = 1,
    FIXTURE_SHARED_10,
    FIXTURE_DELEGATES_AND_ENUMS,
};

/* The shared method is set field by field because FIXTURE_SHARED_10 would also bring in the shared
   property Default. The result is one instance method, GetClass, and one shared method, Make. */
static ControlRecord gTwelveControl = {
    .version = 12,
    .name = "TwelveControl",
    .dataSize = 8,
    .flags = 0x10C,
    .defaultWidth = 1,
    .defaultHeight = 2,
    .methods = gMethods10,
    .methodCount = 1,
    .sharedMethods = gSharedMethods10,
    .sharedMethodCount = 1,
};

/* Like gThirteenClass, it is both registered directly and nested, through gNestedControls. It has
   a property but no methods. */
static ControlRecord gThirteenControl = {
    .version = 13,
    .name = "ThirteenControl",
    .dataSize = 12,
    .flags = 0x501,
    .defaultWidth = 5,
    .defaultHeight = 6,
    .properties = gProperties10,
    .propertyCount = 1,
    .attributes = gOneAttribute,
    .attributeCount = 1,
};

static InterfaceRecord gTenInterface = {
    .version = 10,
    .name = "TenInterface",
    .methods = gMethods10,
    .methodCount = 1,
    .attributes = gAttributes,
    .attributeCount = 3,
};
static InterfaceRecord gElevenInterface = {
    .version = 11,
    .name = "ElevenInterface",
    .methods = gMethods10,
    .methodCount = 1,
};
/* Its ordinary method list points at the shared-method table, so it should show Make where the
   other three interfaces show GetClass. Both tables use MethodEntry, so the stride is the same. */
static InterfaceRecord gTwelveInterface = {
    .version = 12,
    .name = "TwelveInterface",
    .methods = gSharedMethods10,
    .methodCount = 1,
};
static InterfaceRecord gThirteenInterface = {
    .version = 13,
    .name = "ThirteenInterface",
    .methods = gMethods10,
    .methodCount = 1,
    .attributes = gOneAttribute,
    .attributeCount = 1,
};

/* Fills every member list that gThirteenModule leaves empty: constants, properties, structures,
   enumerations and delegates. The four nested lists stay null with a count of zero. */
static ModuleRecord gTenModule = {
    .version = 10,
    .name = "TenModule",
    .methods = gMethods10,
    .methodCount = 1,
    .constants = gConstants10,
    .constantCount = 2,
    .properties = gProperties10,
    .propertyCount = 1,
    .structures = gStructures10,
    .structureCount = 1,
    .enums = gEnums10,
    .enumCount = 1,
    .attributes = gAttributes,
    .attributeCount = 3,
    .delegates = gDelegates10,
    .delegateCount = 1,
};
static ModuleRecord gElevenModule = {
    .version = 11,
    .name = "ElevenModule",
    .methods = gMethods10,
    .methodCount = 1,
    .delegates = gDelegates10,
    .delegateCount = 1,
};

/* Classes, controls and modules are nested as arrays of pointers, whereas gNestedInterfaces holds
   the interface records themselves. A reader must step by pointer size through the former and by
   the size of InterfaceRecord through the latter. */
static ClassRecord* const gNestedClasses[] = {&gThirteenClass};
static ControlRecord* const gNestedControls[] = {&gThirteenControl};
/* The two records carry different versions, so a version has to be taken from each record and not
   from its neighbour or the module. InnerTwo has only a version and a name, which leaves its
   method and attribute lists empty. */
static const InterfaceRecord gNestedInterfaces[] = {
    {.version = 13,
     .name = "InnerOne",
     .methods = gMethods10,
     .methodCount = 1,
     .attributes = gOneAttribute,
     .attributeCount = 1},
    {.version = 10, .name = "InnerTwo"},
};
/* Its own nested lists are null, so the nesting ends one level down. Its sole member is kName,
   since the count of 1 stops before kEmpty. */
static ModuleRecord gInnerModule = {
    .version = 13,
    .name = "InnerModule",
    .constants = gConstants10,
    .constantCount = 1,
};
static ModuleRecord* const gNestedModules[] = {&gInnerModule};

/* Points at the same nested lists with the same counts as gThirteenModule. The two records differ
   in version, name and attributes, so a difference in the nested members reported for them comes
   from the version. */
static ModuleRecord gTwelveModule = {
    .version = 12,
    .name = "TwelveModule",
    .methods = gMethods10,
    .methodCount = 1,
    .classes = gNestedClasses,
    .classCount = 1,
    .interfaces = gNestedInterfaces,
    .interfaceCount = 2,
    .modules = gNestedModules,
    .moduleCount = 1,
    .controls = gNestedControls,
    .controlCount = 1,
};
/* interfaceCount is 2 while the other nested counts are 1, matching the arrays above. Adding a
   record to one of those arrays needs the count changed in both modules. */
static ModuleRecord gThirteenModule = {
    .version = 13,
    .name = "ThirteenModule",
    .methods = gMethods10,
    .methodCount = 1,
    .attributes = gOneAttribute,
    .attributeCount = 1,
    .classes = gNestedClasses,
    .classCount = 1,
    .interfaces = gNestedInterfaces,
    .interfaceCount = 2,
    .modules = gNestedModules,
    .moduleCount = 1,
    .controls = gNestedControls,
    .controlCount = 1,
};

/* Registered alone; the announced version 13 makes their attributes count, while the global
 * method's flags word is still ignored. */
static const MethodEntry gGlobalMethod = {
    kFixtureFunction, kFixtureFunction, "LateGlobal( x as Integer ) as Integer", 0x20, 1, gOneAttribute,
};

void TULEPluginMain(HostResolver resolver)
{
    /* Comes first because the method, structure and enumeration registered at the end have no
       version field of their own and depend on the announced one. */
    FixtureRegisterVersion(resolver, 13);
    FixtureRegister(resolver, "PluginRegisterClass", &gTenClass);
    FixtureRegister(resolver, "PluginRegisterClass", &gElevenClass);
    FixtureRegister(resolver, "PluginRegisterClass", &gTwelveClass);
    /* Repeats the previous call on purpose, to register one class twice. */
    FixtureRegister(resolver, "PluginRegisterClass", &gTwelveClass);
    FixtureRegister(resolver, "PluginRegisterClass", &gThirteenClass);
    FixtureRegister(resolver, "PluginRegisterClass", &gNegativeCounts);
    FixtureRegister(resolver, "PluginRegisterClassExtension", &gTenExtension);
    FixtureRegister(resolver, "PluginRegisterControl", &gTenControl);
    FixtureRegister(resolver, "PluginRegisterControl", &gElevenControl);
    FixtureRegister(resolver, "PluginRegisterControl", &gTwelveControl);
    FixtureRegister(resolver, "PluginRegisterControl", &gThirteenControl);
    FixtureRegister(resolver, "PluginRegisterInterface", &gTenInterface);
    FixtureRegister(resolver, "PluginRegisterInterface", &gElevenInterface);
    FixtureRegister(resolver, "PluginRegisterInterface", &gTwelveInterface);
    FixtureRegister(resolver, "PluginRegisterInterface", &gThirteenInterface);
    FixtureRegister(resolver, "PluginRegisterModule", &gTenModule);
    FixtureRegister(resolver, "PluginRegisterModule", &gElevenModule);
    FixtureRegister(resolver, "PluginRegisterModule", &gTwelveModule);
    FixtureRegister(resolver, "PluginRegisterModule", &gThirteenModule);
    FixtureRegister(resolver, "PluginRegisterMethod", &gGlobalMethod);
    /* Passes the address of a single entry, not a record with a list. The same entry is a member
       of gTenModule, so Size is expected both there and on its own; Mode, in the next call, is
       likewise also listed by gTenModule. */
    FixtureRegister(resolver, "PluginRegisterStructure", &gStructures10[0]);
    FixtureRegister(resolver, "PluginRegisterEnum", &gEnums10[0]);
}
