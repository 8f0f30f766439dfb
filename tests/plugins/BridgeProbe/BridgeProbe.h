/* What BridgeProbe's entry obtained from the resolver, read by the test through the export
 * ProbeResults. Object pointers are kept only to tell null from non-null: the entry has released
 * them by the time it returns. */
#ifndef BRIDGE_PROBE_H
#define BRIDGE_PROBE_H

#include "PluginRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BridgeProbeResults {
    void* resolverPPC;        /* what "ResolverPPC" answered */
    void* ownClassReference;  /* pluginObjectType("ProbeDerived") */
    void* hostClassReference; /* pluginObjectType("Dictionary") */
    TULEobject ownInstance;   /* CreateInstance(ownClassReference) */
    TULEobject hostInstance;  /* CreateInstance(hostClassReference) */
} BridgeProbeResults;

typedef const BridgeProbeResults* (*ProbeResultsFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
