/* Registers a class, control, interface and module at versions 6, 7 and 9, a class and a
 * control at 5 (before constants), a class extension at 7, and one global method, structure and enumeration, without ever calling
 * "RegisterPluginVersion". Every record also carries the fields of later versions (attributes,
 * compatibility flags, shared members, delegates, enumerations), pointing at real tables, so that
 * a reader that touches a field its version lacks reports members that must not be there. */
#include "FixtureEntries.h"

/* Static records are handed one by one to the host by the single entry function, each under the
   name of the registration call that fits its kind. Class, control, interface and module records
   state their own version, which tells a reader how far into the record it may look and which
   entry layout its tables use. The tables are shared, so changing one changes what several records
   offer. The empty function here only has to be a valid callback: SixClass uses it as constructor
   and SevenClass as destructor. */
static void ClassConstructor(TULEobject instance) { (void)instance; }

/* Its method table is gMethods6, while the version 7 and 9 records use gMethods9. Table and
   version must be changed together, or a reader would step through the entries with the wrong
   layout. */
static ClassRecord gSixClass = {
    .version = 6,
    .name = "SixClass",
    .dataSize = 12,
    .constructor = ClassConstructor,
    .properties = FIXTURE_PROPERTIES(gProperties9),
    .propertyCount = 1,
    .methods = FIXTURE_METHODS(gMethods6),
    .methodCount = 2,
    FIXTURE_EVENTS_9,
    .interfaces = "Alpha, Beta",
    .attributes = gOneAttribute,
    .attributeCount = 1,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
    .flags = 0x100,
    FIXTURE_SHARED_9,
    FIXTURE_DELEGATES_AND_ENUMS,
};

/* Sets a destructor but neither a constructor nor dataSize. Fields left out of a designated
   initializer are zero or null, so this class asks for no instance data. */
static ClassRecord gSevenClass = {
    .version = 7,
    .name = "SevenClass",
    .destructor = ClassConstructor,
    .properties = FIXTURE_PROPERTIES(gProperties9),
    .propertyCount = 1,
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 2,
    FIXTURE_EVENTS_9,
    .attributes = gOneAttribute,
    .attributeCount = 1,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
    .flags = 0x8,
    FIXTURE_SHARED_9,
};

/* The superclass is given by name, not by pointer, so it must match the name string in gSixClass
   exactly. */
static ClassRecord gNineClass = {
    .version = 9,
    .name = "NineClass",
    .superclass = "SixClass",
    .dataSize = 4,
    .properties = FIXTURE_PROPERTIES(gProperties9),
    .propertyCount = 1,
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 2,
    .attributes = gOneAttribute,
    .attributeCount = 1,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
    .flags = 0x4,
    FIXTURE_SHARED_9,
    FIXTURE_DELEGATES_AND_ENUMS,
};

/* Counts one method where SixClass counts two from the same table, so only one may be reported
   here. The constants pointer and count are both set although version 5 has no constants: a
   correct reader reports none. */
static ClassRecord gFiveClass = {
    .version = 5,
    .name = "FiveClass",
    .methods = FIXTURE_METHODS(gMethods6),
    .methodCount = 1,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
    .flags = 0x100,
};

/* An extension uses the same record type as a class. Only the registration call tells them apart,
   so passing this to "PluginRegisterClass" would declare a class named String. */
static ClassRecord gSevenExtension = {
    .version = 7,
    .name = "String",
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 1,
    .flags = 0x20,
};

/* The only control here with a toolbar picture; in the others that field stays zero. */
static ControlRecord gSixControl = {
    .version = 6,
    .name = "SixControl",
    .dataSize = 4,
    .flags = 0x501,
    .toolbarPicture = 128,
    .defaultWidth = 100,
    .defaultHeight = 20,
    .properties = FIXTURE_PROPERTIES(gProperties9),
    .propertyCount = 1,
    .methods = FIXTURE_METHODS(gMethods6),
    .methodCount = 1,
    FIXTURE_EVENTS_9,
    .attributes = gOneAttribute,
    .attributeCount = 1,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
    FIXTURE_SHARED_9,
    FIXTURE_DELEGATES_AND_ENUMS,
};

/* Has no default size, methods or properties, so a constant in the report could only come from
   reading past the version 5 fields. */
static ControlRecord gFiveControl = {
    .version = 5,
    .name = "FiveControl",
    .flags = 0x501,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
};

/* Leaves properties and events unset, so both must come out empty even though the methods and
   constants around them are filled. */
static ControlRecord gSevenControl = {
    .version = 7,
    .name = "SevenControl",
    .dataSize = 0,
    .flags = 0x501,
    .defaultWidth = 80,
    .defaultHeight = 22,
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 2,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
};

/* Combines an interface list with shared members but has no constants or events, unlike
   SixControl. */
static ControlRecord gNineControl = {
    .version = 9,
    .name = "NineControl",
    .dataSize = 16,
    .flags = 0x8,
    .defaultWidth = 32,
    .defaultHeight = 32,
    .interfaces = "Gamma",
    .properties = FIXTURE_PROPERTIES(gProperties9),
    .propertyCount = 1,
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 1,
    FIXTURE_SHARED_9,
};

/* Interface methods carry function words here, which interface readers must not report. */
static InterfaceRecord gSixInterface = {
    .version = 6,
    .name = "SixInterface",
    .methods = FIXTURE_METHODS(gMethods6),
    .methodCount = 2,
};
/* Takes two methods from gMethods9, where NineInterface takes one from the same table, so the
   count and not the table decides how many are reported. */
static InterfaceRecord gSevenInterface = {
    .version = 7,
    .name = "SevenInterface",
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 2,
};
/* The one interface that carries attributes. */
static InterfaceRecord gNineInterface = {
    .version = 9,
    .name = "NineInterface",
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 1,
    .attributes = gOneAttribute,
    .attributeCount = 1,
};

/* The casts are needed because the version 9 structure and enum tables are declared with a
   different entry type from the one the fields expect. The reader has to pick the real layout from
   the record's version. */
static ModuleRecord gSixModule = {
    .version = 6,
    .name = "SixModule",
    .methods = FIXTURE_METHODS(gMethods6),
    .methodCount = 1,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
    .properties = FIXTURE_PROPERTIES(gProperties9),
    .propertyCount = 1,
    .structures = (const StructureEntry*)gStructures9,
    .structureCount = 1,
    .enums = (const EnumEntry*)gEnums9,
    .enumCount = 1,
};
/* Leaves structures and enums null with zero counts, so this module must report neither. */
static ModuleRecord gSevenModule = {
    .version = 7,
    .name = "SevenModule",
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 2,
    .constants = FIXTURE_CONSTANTS(gConstants9),
    .constantCount = 1,
    .properties = FIXTURE_PROPERTIES(gProperties9),
    .propertyCount = 1,
};
/* The structures and enums are cast from their version 9 tables, while the delegates table is
   assigned without a cast. */
static ModuleRecord gNineModule = {
    .version = 9,
    .name = "NineModule",
    .methods = FIXTURE_METHODS(gMethods9),
    .methodCount = 1,
    .properties = FIXTURE_PROPERTIES(gProperties9),
    .propertyCount = 1,
    .structures = (const StructureEntry*)gStructures9,
    .structureCount = 1,
    .enums = (const EnumEntry*)gEnums9,
    .enumCount = 1,
    .attributes = gOneAttribute,
    .attributeCount = 1,
    .delegates = gDelegates10,
    .delegateCount = 1,
};

/* Registered alone, these are read at the newest layout; without an announced version their
 * flags and attributes must be ignored. */
static const MethodEntry gGlobalMethod = {
    kFixtureFunction, NULL, "EarlyGlobal( s as String ) as String", 0x10, 1, gOneAttribute,
};

/* The records have static storage, so the addresses passed here stay valid after the entry
   returns. */
void TULEPluginMain(HostResolver resolver)
{
    FixtureRegister(resolver, "PluginRegisterClass", &gSixClass);
    FixtureRegister(resolver, "PluginRegisterClass", &gSevenClass);
    /* Registered after SixClass, so the superclass it names is already known to the host by then. */
    FixtureRegister(resolver, "PluginRegisterClass", &gNineClass);
    FixtureRegister(resolver, "PluginRegisterClass", &gFiveClass);
    FixtureRegister(resolver, "PluginRegisterClassExtension", &gSevenExtension);
    FixtureRegister(resolver, "PluginRegisterControl", &gSixControl);
    FixtureRegister(resolver, "PluginRegisterControl", &gSevenControl);
    FixtureRegister(resolver, "PluginRegisterControl", &gNineControl);
    FixtureRegister(resolver, "PluginRegisterControl", &gFiveControl);
    FixtureRegister(resolver, "PluginRegisterInterface", &gSixInterface);
    FixtureRegister(resolver, "PluginRegisterInterface", &gSevenInterface);
    FixtureRegister(resolver, "PluginRegisterInterface", &gNineInterface);
    FixtureRegister(resolver, "PluginRegisterModule", &gSixModule);
    FixtureRegister(resolver, "PluginRegisterModule", &gSevenModule);
    FixtureRegister(resolver, "PluginRegisterModule", &gNineModule);
    /* From here on bare entries are passed, not records. They have no version field, so nothing in
       them tells the reader which layout applies. */
    FixtureRegister(resolver, "PluginRegisterMethod", &gGlobalMethod);
    /* Passes one element of the version 10 table rather than the version 9 table used by the
       modules, since a structure registered alone is read at the newest layout. */
    FixtureRegister(resolver, "PluginRegisterStructure", &gStructures10[0]);
    FixtureRegister(resolver, "PluginRegisterEnum", &gEnums10[0]);
}
