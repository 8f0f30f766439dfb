/* A small, clean plug-in (one class with a method and a property, one control) that the
 * validator's fixtures build again with one fault each, chosen by a FAULT_... definition:
 *   FAULT_NULL_RECORD        also registers a null class record
 *   FAULT_UNKNOWN_SUPERCLASS its class names a superclass nobody registers
 *   FAULT_BAD_DECLARATION    its method's parameter has no type
 *   FAULT_ASSERTS            its entry reports a failed assertion to the host
 *   FAULT_RAISES             its entry raises a RuntimeException into the host
 *   FAULT_NOT_UTF8           its class name is Latin-1, not UTF-8
 *   FAULT_OVERSIZED          its class asks for more instance data than an instance can have
 *   FAULT_LEAKS              its entry builds a host string and never releases it
 *   FAULT_MISSING_IMPORT     it imports a function of a DLL that exists nowhere */
#include "FixtureEntries.h"

typedef void (*AssertFunction)(const char* source, int32_t line, const char* condition, const char* a,
                               const char* b);
typedef void* (*ClassTypeFunction)(const char* name);
typedef TULEobject (*CreateFunction)(void* classReference);
typedef void (*ObjectFunction)(TULEobject object);
typedef TULEstring (*BuildStringFunction)(const char* bytes, uint32_t length);

#ifdef FAULT_MISSING_IMPORT
__declspec(dllimport) int VanishedFunction(void);
#endif

static int32_t Ping(TULEobject instance)
{
    (void)instance;
#ifdef FAULT_MISSING_IMPORT
    return VanishedFunction();
#else
    return 1;
#endif
}

#ifdef FAULT_BAD_DECLARATION
#define PING_DECLARATION "Ping( count ) As Integer"
#else
#define PING_DECLARATION "Ping( count As Integer ) As Integer"
#endif

#ifdef FAULT_NOT_UTF8
#define CLASS_NAME "Caf\xE9"
#else
#define CLASS_NAME "FaultClass"
#endif

#ifdef FAULT_UNKNOWN_SUPERCLASS
#define SUPERCLASS "NoSuchClass"
#else
#define SUPERCLASS NULL
#endif

#ifdef FAULT_OVERSIZED
#define DATA_SIZE 0x7FFFFFF0
#else
#define DATA_SIZE 4
#endif

static const MethodEntry kMethods[] = {{.function = (TarnFunction)Ping, .declaration = PING_DECLARATION}};
static const PropertyEntry kProperties[] = {
    {.name = "Level", .type = "Integer", .getter = (TarnFunction)-1, .setter = (TarnFunction)-1, .param = 0}};

static ClassRecord gClass = {.version = 12,
                             .name = CLASS_NAME,
                             .superclass = SUPERCLASS,
                             .dataSize = DATA_SIZE,
                             .properties = kProperties,
                             .propertyCount = 1,
                             .methods = kMethods,
                             .methodCount = 1};

static ControlRecord gControl = {
    .version = 12, .name = "FaultControl", .toolbarPicture = 128, .defaultWidth = 20, .defaultHeight = 10};

void TULEPluginMain(HostResolver resolver)
{
    FixtureRegisterVersion(resolver, 12);
    FixtureRegister(resolver, "PluginRegisterClass", &gClass);
    FixtureRegister(resolver, "PluginRegisterControl", &gControl);
#ifdef FAULT_NULL_RECORD
    FixtureRegister(resolver, "PluginRegisterClass", NULL);
#endif
#ifdef FAULT_ASSERTS
    AssertFunction report = (AssertFunction)resolver("TarnAssert");
    if (report)
        report("Faults.c", 42, "level >= 0", "", "");
#endif
#ifdef FAULT_LEAKS
    BuildStringFunction build = (BuildStringFunction)resolver("TULEBuildString");
    if (build)
        build("kept", 4);
#endif
#ifdef FAULT_RAISES
    ClassTypeFunction type = (ClassTypeFunction)resolver("pluginObjectType");
    CreateFunction create = (CreateFunction)resolver("CreateInstance");
    ObjectFunction raise = (ObjectFunction)resolver("RuntimeRaiseException");
    ObjectFunction unlock = (ObjectFunction)resolver("TULEUnlockObject");
    TULEobject exception = type && create ? create(type("RuntimeException")) : NULL;
    if (exception && raise && unlock) {
        raise(exception);
        unlock(exception);
    }
#endif
}
