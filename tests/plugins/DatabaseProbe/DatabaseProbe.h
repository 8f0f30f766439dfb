/* What DatabaseProbe's functions received, read by the test through the export ProbeLog: one line
 * per call, texts read through "StringGetCString" ("nil" for a null string), handles shown as
 * "ok" when they are the probe's own and "?" otherwise. */
#ifndef DATABASE_PROBE_H
#define DATABASE_PROBE_H

#include "PluginRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DatabaseProbeLog {
    char text[8192];
    int32_t length;
    TULEobject interfaceSelf; /* the object the data source interface's action was given */
} DatabaseProbeLog;

typedef DatabaseProbeLog* (*ProbeLogFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
