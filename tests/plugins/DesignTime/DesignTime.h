/* What DesignTime's own code saw when it asked the host about the design-time objects it runs
 * on, read by the tests through the export DesignTimeResults. */
#ifndef DESIGN_TIME_H
#define DESIGN_TIME_H

#include "PluginRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DesignTimeResultsRecord {
    HostResolver bridge;         /* the resolver the entry was given */
    int32_t instanceDuringEntry; /* CreateInstance of its own class inside the entry gave one */

    /* Counter, a class: what its constructor saw, and its destructor's runs. */
    int32_t counterConstructed;
    int32_t counterDestroyed;
    int32_t countReadBack;        /* "count" after setting "COUNT" to 7 */
    int32_t wrongTypeWritten;     /* setting "Count" as a Double */
    int32_t unknownWritten;       /* setting "NoSuch" */
    TarnFunction methodsFound[4]; /* "Reset()", "Reset( hard as Boolean )",
                                       "scale( by as DOUBLE ) as double", "Reset() as Integer" */
    TarnFunction ownMethods[3];   /* the functions of the first three */
    TULEobject projectFolder;     /* TULEGetProjectFolder (released again) */
    uint8_t debugMode;
    uint8_t runtime;
    int32_t fontSize; /* PluginDefaultControlFontSize; the font name goes to "Font" */

    /* Gauge, a control: callbacks in order ("c" constructor, "o" open, "x" close, "d"
     * destructor, "r" redraw, "w" draw) and what they saw. */
    char calls[32];
    void* lastGauge; /* the instance pointer of the last Gauge made */
    ControlBounds boundsAtConstruction;
    int32_t positionsAtOpen[5]; /* ctlPosGetter with 0, 1, 2, 3, 7 */
    uint8_t visibleAtOpen;
    uint8_t enabledAtOpen;
    TULEobject windowAtOpen;
    TarnFunction pokeFound; /* "poke() as integer" on itself */
    TarnFunction pokeFunction;
    int32_t originAtRedraw[2];
} DesignTimeResultsRecord;

typedef DesignTimeResultsRecord* (*DesignTimeResultsFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
