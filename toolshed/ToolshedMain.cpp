// Toolshed.dll's entry: stores the host's resolver, announces interface version 12 and registers
// the control, classes and modules in a fixed order, looking up the host classes Toolshed needs
// at their places in that order.
#include "CrashReporter.h"
#include "HostEntry.h"
#include "HostServices.h"
#include "PhoneTooling.h"
#include "TextInputCanvas.h"
#include "TextRange.h"
#include "ToolshedHostClasses.h"
#include "ToolshedModule.h"
#include "WindowRenderer.h"
#include "WindowTaskBar.h"

namespace {

constexpr int32_t kToolshedInterfaceVersion = 12;

void RegisterModule(ModuleRecord* record)
{
    if (auto registerModule = HostService::PluginRegisterModule())
        registerModule(record);
}

void RegisterClass(ClassRecord* record)
{
    if (auto registerClass = HostService::PluginRegisterClass())
        registerClass(record);
}

void RegisterControl(ControlRecord* record)
{
    if (auto registerControl = HostService::PluginRegisterControl())
        registerControl(record);
}

}  // namespace

namespace {

void StartToolshed(HostResolver resolver)
{
    SetHostResolver(resolver);
    if (auto announce = HostService::RegisterPluginVersion())
        announce(kToolshedInterfaceVersion);
    sUnsupportedFormatException.Get();
    RegisterModule(ToolshedModuleRecord());
    RegisterClass(TextRangeClassRecord());
    RegisterControl(TextInputCanvasControlRecord());
    sBrumeRect.Get();
    RegisterClass(WindowRendererClassRecord());
    RegisterModule(WindowTaskBarModuleRecord());
    RegisterModule(CrashReporterModuleRecord());
    RegisterClass(SimulatorDeviceClassRecord());
    RegisterClass(SimulatorLauncherClassRecord());
    RegisterClass(ProvisioningProfileClassRecord());
    sNilObjectException.Get();
    RegisterClass(AppSignerClassRecord());
    RegisterClass(DevelopmentTeamClassRecord());
}

}  // namespace

extern "C" void TULEPluginMain(HostResolver resolver) { HostEntry<StartToolshed>(resolver); }
