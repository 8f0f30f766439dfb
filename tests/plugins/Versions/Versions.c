/* A plug-in whose API the inspector's --diff compares across versions: the first version, and
 * later versions built with one change each, chosen by a VERSION_... definition:
 *   VERSION_METHOD_REMOVED    the class Tinter lost its method Darken
 *   VERSION_METHOD_ADDED      the class Tinter has a method Lighten more
 *   VERSION_CONSTANT_CHANGED  the constant kLevels is 16 instead of 8
 *   VERSION_PROPERTY_TYPE     the property Depth is a Double instead of an Integer
 *   VERSION_CLASS_REMOVED     the class Legacy is gone */
#include "FixtureEntries.h"

static int32_t Tint(TULEobject instance, int32_t amount)
{
    (void)instance;
    return amount;
}

static const MethodEntry kTinterMethods[] = {
#ifndef VERSION_METHOD_REMOVED
    {.function = (TarnFunction)Tint, .declaration = "Darken( amount As Integer ) As Integer"},
#endif
#ifdef VERSION_METHOD_ADDED
    {.function = (TarnFunction)Tint, .declaration = "Lighten( amount As Integer ) As Integer"},
#endif
    {.function = (TarnFunction)Tint, .declaration = "Mix( amount As Integer ) As Integer"},
};

#ifdef VERSION_PROPERTY_TYPE
#define DEPTH_TYPE "Double"
#else
#define DEPTH_TYPE "Integer"
#endif

static const PropertyEntry kTinterProperties[] = {
    {.name = "Depth", .type = DEPTH_TYPE, .getter = (TarnFunction)-1, .setter = (TarnFunction)-1, .param = 0}};

#ifdef VERSION_CONSTANT_CHANGED
#define LEVELS "kLevels = 16"
#else
#define LEVELS "kLevels = 8"
#endif

static const ConstantEntry kTinterConstants[] = {{LEVELS, 0, 0, 0, NULL}};

static ClassRecord gTinter = {.version = 12,
                              .name = "Tinter",
                              .dataSize = 8,
                              .properties = kTinterProperties,
                              .propertyCount = 1,
                              .methods = kTinterMethods,
                              .methodCount = sizeof kTinterMethods / sizeof kTinterMethods[0],
                              .constants = kTinterConstants,
                              .constantCount = 1};

#ifndef VERSION_CLASS_REMOVED
static const MethodEntry kLegacyMethods[] = {
    {.function = (TarnFunction)Tint, .declaration = "Fade( amount As Integer ) As Integer"}};

static ClassRecord gLegacy = {.version = 12, .name = "Legacy", .methods = kLegacyMethods, .methodCount = 1};
#endif

void TULEPluginMain(HostResolver resolver)
{
    FixtureRegisterVersion(resolver, 12);
    FixtureRegister(resolver, "PluginRegisterClass", &gTinter);
#ifndef VERSION_CLASS_REMOVED
    FixtureRegister(resolver, "PluginRegisterClass", &gLegacy);
#endif
}
