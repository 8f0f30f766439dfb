// The phone-tooling classes: `iOSSimulatorDevice`, `iOSSimulatorLauncher`,
// `iOSProvisioningProfile`, `iOSAppSigner` and `iOSDevelopmentTeam`. They exist so that IDE code
// written against them compiles and runs on Windows, where there are no simulators, profiles or
// teams: every answer is fixed (empty texts, False, an empty device list, Nil profile and team
// lists). The launcher and the signer keep the objects they are given and release them when they
// die.
#pragma once

#include "PluginRecords.h"

ClassRecord* SimulatorDeviceClassRecord();
ClassRecord* SimulatorLauncherClassRecord();
ClassRecord* ProvisioningProfileClassRecord();
ClassRecord* AppSignerClassRecord();
ClassRecord* DevelopmentTeamClassRecord();
