/* Registers one record of every versioned kind at version 14, which must each be refused with
 * an exception, and beside them records at the edge of what is accepted: a module at 13, a class
 * at -1 and an interface at 0. */
#include "FixtureEntries.h"

static ClassRecord gClass14 = {.version = 14, .name = "Class14"};
static ClassRecord gExtension14 = {.version = 14, .name = "Extension14"};
static ControlRecord gControl14 = {.version = 14, .name = "Control14"};
static InterfaceRecord gInterface14 = {.version = 14, .name = "Interface14"};
static ModuleRecord gModule14 = {.version = 14, .name = "Module14"};
static ModuleRecord gModule13 = {.version = 13, .name = "Module13"};
static ClassRecord gClassNegative = {.version = -1, .name = "ClassNegative"};
static InterfaceRecord gInterface0 = {.version = 0, .name = "Interface0"};

void TULEPluginMain(HostResolver resolver)
{
    FixtureRegister(resolver, "PluginRegisterClass", &gClass14);
    FixtureRegister(resolver, "PluginRegisterClassExtension", &gExtension14);
    FixtureRegister(resolver, "PluginRegisterControl", &gControl14);
    FixtureRegister(resolver, "PluginRegisterInterface", &gInterface14);
    FixtureRegister(resolver, "PluginRegisterModule", &gModule14);
    FixtureRegister(resolver, "PluginRegisterModule", &gModule13);
    FixtureRegister(resolver, "PluginRegisterClass", &gClassNegative);
    FixtureRegister(resolver, "PluginRegisterInterface", &gInterface0);
}
