/* What the fixture plug-ins that register records share: the member entries as plug-ins built for
 * interface versions below 10 lay them out (shorter strides than PluginRecords.h's newest layout),
 * the member tables of the record fixtures with groups of record fields pointing at them, and the
 * helpers that announce a version and register one record through the resolver.
 *
 * Every table is a few entries with distinctive texts and flag words, so that a reader using the
 * wrong stride or reading a field its version does not have shows up as a wrong text. */
#ifndef TARN_FIXTURE_ENTRIES_H
#define TARN_FIXTURE_ENTRIES_H

#include "PluginRecords.h"

/* Method entry below version 7 (12 bytes) and from 7 to 9 (16 bytes). */
typedef struct MethodEntry12 {
    TarnFunction function;
    TarnFunction setter;
    const char* declaration;
} MethodEntry12;

typedef struct MethodEntry16 {
    TarnFunction function;
    TarnFunction setter;
    const char* declaration;
    uint32_t flags;
} MethodEntry16;

/* Property entry below version 10 (40 bytes). */
typedef struct PropertyEntry40 {
    const char* group;
    const char* name;
    const char* type;
    uint32_t flags;
    TarnFunction getter;
    TarnFunction setter;
    int32_t param;
    TarnFunction editor;
    int32_t enumCount;
    const char* const* enumEntries;
} PropertyEntry40;

/* Event entry (8 bytes), constant entry (12), enumeration entry (20) and structure entry (16)
 * below version 10. */
typedef struct EventEntry8 {
    const char* declaration;
    int32_t eventId;
} EventEntry8;

typedef struct ConstantEntry12 {
    const char* declaration;
    int32_t reserved;
    uint32_t flags;
} ConstantEntry12;

typedef struct EnumEntry20 {
    const char* name;
    const char* type;
    uint32_t flags;
    const char* const* fields;
    int32_t fieldCount;
} EnumEntry20;

typedef struct StructureEntry16 {
    const char* name;
    uint32_t flags;
    const char* const* fields;
    int32_t fieldCount;
} StructureEntry16;

TARN_STATIC_ASSERT(sizeof(MethodEntry12) == 12, "method entry below 7");
TARN_STATIC_ASSERT(sizeof(MethodEntry16) == 16, "method entry 7 to 9");
TARN_STATIC_ASSERT(sizeof(PropertyEntry40) == 40, "property entry below 10");
TARN_STATIC_ASSERT(sizeof(EventEntry8) == 8, "event entry below 10");
TARN_STATIC_ASSERT(sizeof(ConstantEntry12) == 12, "constant entry below 10");
TARN_STATIC_ASSERT(sizeof(EnumEntry20) == 20, "enumeration entry below 10");
TARN_STATIC_ASSERT(sizeof(StructureEntry16) == 16, "structure entry below 10");

/* A function that does nothing, for every function word that must merely be non-null. */
void FixtureNothing(void);
#define kFixtureFunction ((TarnFunction)FixtureNothing)

/* Entries at the strides below version 7 ("6"), from 7 to 9 ("9") and from 10 ("10"). The
 * texts each table holds are listed beside it. */
extern const PropertyEntry40 gProperties9[1];       /* Width */
extern const PropertyEntry40 gSharedProperties9[1]; /* Instances */
extern const MethodEntry12 gMethods6[2];            /* Resize, Value */
extern const MethodEntry16 gMethods9[2];            /* Reset, DiscardIncompleteText */
extern const MethodEntry16 gSharedMethods9[1];      /* Count */
extern EventEntry8 gEvents9[1];                     /* Changed */
extern const ConstantEntry12 gConstants9[1];        /* kLimit */
extern const StructureEntry16 gStructures9[1];      /* Point */
extern const EnumEntry20 gEnums9[1];                /* Direction */

extern const PropertyEntry gProperties10[1];       /* Caption */
extern const PropertyEntry gSharedProperties10[1]; /* Default */
extern const MethodEntry gMethods10[1];            /* GetClass */
extern const MethodEntry gSharedMethods10[1];      /* Make */
extern EventEntry gEvents10[1];                    /* Selected */
extern const ConstantEntry gConstants10[2];        /* kName, kEmpty */
extern const DelegateEntry gDelegates10[1];        /* Callback */
extern const EnumEntry gEnums10[1];                /* Mode */
extern const StructureEntry gStructures10[1];      /* Size */

extern const EventHandlerEntry gHandlers[1];  /* Open */
extern const AttributeEntry gAttributes[3];   /* Hidden = True, a pair without a key, Note */
extern const AttributeEntry gOneAttribute[1]; /* Hidden = True */

/* Groups of record fields that point at the tables above, one entry each, for the records that
 * carry them. The "9" groups put the shorter-stride tables in the newest entry types' fields, as a
 * plug-in built for those versions would. */
#define FIXTURE_PROPERTIES(table) ((const PropertyEntry*)(table))
#define FIXTURE_METHODS(table) ((const MethodEntry*)(table))
#define FIXTURE_CONSTANTS(table) ((const ConstantEntry*)(table))
#define FIXTURE_EVENTS_9                                                                                     \
    .events = (EventEntry*)gEvents9, .eventCount = 1, .eventHandlers = gHandlers, .eventHandlerCount = 1
#define FIXTURE_SHARED_9                                                                                     \
    .sharedProperties = FIXTURE_PROPERTIES(gSharedProperties9), .sharedPropertyCount = 1,                    \
    .sharedMethods = FIXTURE_METHODS(gSharedMethods9), .sharedMethodCount = 1
#define FIXTURE_EVENTS_10                                                                                    \
    .events = gEvents10, .eventCount = 1, .eventHandlers = gHandlers, .eventHandlerCount = 1
#define FIXTURE_SHARED_10                                                                                    \
    .sharedProperties = gSharedProperties10, .sharedPropertyCount = 1, .sharedMethods = gSharedMethods10,    \
    .sharedMethodCount = 1
/* The fields of version 10 and later: one delegate and one enumeration. */
#define FIXTURE_DELEGATES_AND_ENUMS                                                                          \
    .delegates = gDelegates10, .delegateCount = 1, .enums = gEnums10, .enumCount = 1

/* Registers one record with the named service; a service the resolver lacks is skipped. */
static inline void FixtureRegister(HostResolver resolver, const char* service, const void* record)
{
    void (*entry)(const void*) = (void (*)(const void*))resolver(service);
    if (entry)
        entry(record);
}

static inline void FixtureRegisterVersion(HostResolver resolver, int32_t version)
{
    void (*entry)(int32_t) = (void (*)(int32_t))resolver("RegisterPluginVersion");
    if (entry)
        entry(version);
}

#endif
