/* A plug-in that exercises the resolver it is given while its entry runs: it goes through the
 * resolver that "ResolverPPC" hands back, registers a class whose superclass is another of its
 * own classes, asks for a class reference of its own class and of a host class, creates
 * instances from both, and calls each recorder with values the test can recognise (the data
 * source actions are such values, never to be run). What it got back is kept in
 * BridgeProbeResults for the test to read. */
#include <stddef.h>

#include "PluginRecords.h"
#include "BridgeProbe.h"

typedef void (*RegisterRecordFunction)(const void* record);
typedef void (*RegisterVersionFunction)(int32_t version);
typedef void (*RegisterPairFunction)(void* first, void* second);
typedef void* (*ObjectTypeFunction)(const char* name);
typedef TULEobject (*CreateInstanceFunction)(void* classReference);
typedef void (*UnlockObjectFunction)(TULEobject object);

static ClassRecord gProbeBase = {
    .version = 11, .name = "ProbeBase", .superclass = "Dictionary", .dataSize = 12};
static ClassRecord gProbeDerived = {
    .version = 11, .name = "ProbeDerived", .superclass = "probebase", .dataSize = 8};
static const int gEngineRecord = 0x454E47;
static const int gConnection = 0x434F4E;

static BridgeProbeResults gResults;

const BridgeProbeResults* ProbeResults(void) { return &gResults; }

void TULEPluginMain(HostResolver resolver)
{
    HostResolver bridge = (HostResolver)resolver("ResolverPPC");
    gResults.resolverPPC = (void*)bridge;
    if (!bridge)
        return;

    RegisterVersionFunction registerVersion = (RegisterVersionFunction)bridge("RegisterPluginVersion");
    RegisterRecordFunction registerClass = (RegisterRecordFunction)bridge("PluginRegisterClass");
    ObjectTypeFunction objectType = (ObjectTypeFunction)bridge("pluginObjectType");
    CreateInstanceFunction createInstance = (CreateInstanceFunction)bridge("CreateInstance");
    UnlockObjectFunction unlockObject = (UnlockObjectFunction)bridge("TULEUnlockObject");
    RegisterPairFunction registerSourceInterface =
        (RegisterPairFunction)bridge("RegisterDataSourceInterface");
    RegisterPairFunction registerSource = (RegisterPairFunction)bridge("RegisterDataSource");
    RegisterRecordFunction registerEngine = (RegisterRecordFunction)bridge("PluginRegisterDBEngine");
    RegisterRecordFunction registerConnection = (RegisterRecordFunction)bridge("RegisterDatabaseConnection");

    registerVersion(10);
    registerVersion(12);
    registerClass(&gProbeBase);
    registerClass(&gProbeDerived);

    gResults.ownClassReference = objectType("ProbeDerived");
    gResults.hostClassReference = objectType("Dictionary");
    objectType("probederived");

    gResults.ownInstance = createInstance(gResults.ownClassReference);
    gResults.hostInstance = createInstance(gResults.hostClassReference);
    if (unlockObject) {
        unlockObject(gResults.ownInstance);
        unlockObject(gResults.hostInstance);
    }

    registerSourceInterface((void*)"ProbeSourceInterface", (void*)0x12);
    registerSource((void*)"ProbeSourceA", (void*)0x22);
    registerSource((void*)"ProbeSourceB", (void*)0x32);
    registerEngine(&gEngineRecord);
    registerConnection(&gConnection);
}
