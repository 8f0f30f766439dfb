/* A plug-in whose own code calls back into the host about the design-time objects it runs on.
 * Counter (a class) and Gauge (a control) keep their properties in every way a record allows
 * (stored directly, through accessors, of every type word), and their constructors, open and
 * draw callbacks and accessors ask the host through the resolver the entry was given: bounds,
 * position, visibility, enabled, property reads and writes on themselves, method lookup,
 * project folder, default font. What they saw goes into DesignTimeResults. Dial has both draw
 * slots; Huge is one byte too large for a design-time instance and Exact just fits. */
#include <string.h>

#include "PluginRecords.h"
#include "DesignTime.h"

/* Static, so it starts zeroed: the bridge is null and the call log is an empty string until the
   entry and the callbacks fill them. */
static DesignTimeResultsRecord gResults;

DesignTimeResultsRecord* DesignTimeResults(void);
DesignTimeResultsRecord* DesignTimeResults(void) { return &gResults; }

/* ---- Host services through the resolver ---- */

static void* Service(const char* name) { return gResults.bridge ? gResults.bridge(name) : NULL; }

/* Answers 0 when the service is missing, which a caller can't tell from a 0 the host returned. */
static int SetInt(TULEobject o, const char* name, int32_t v)
{
    int (*set)(TULEobject, const char*, int32_t) =
        (int (*)(TULEobject, const char*, int32_t))Service("TULESetPropValueInt");
    return set ? set(o, name, v) : 0;
}

/* Leaves *v untouched when the service is missing, so callers that care set a fallback first, as
   GetMirror does with -1. */
static int GetInt(TULEobject o, const char* name, int32_t* v)
{
    int (*get)(TULEobject, const char*, int32_t*) =
        (int (*)(TULEobject, const char*, int32_t*))Service("TULEGetPropValueInt");
    return get ? get(o, name, v) : 0;
}

static int SetDouble(TULEobject o, const char* name, double v)
{
    int (*set)(TULEobject, const char*, double) =
        (int (*)(TULEobject, const char*, double))Service("TULESetPropValueDouble");
    return set ? set(o, name, v) : 0;
}

static int SetString(TULEobject o, const char* name, TULEstring v)
{
    int (*set)(TULEobject, const char*, TULEstring) =
        (int (*)(TULEobject, const char*, TULEstring))Service("TULESetPropValueString");
    return set ? set(o, name, v) : 0;
}

/* The caller owns the reference it gets and drops it with UnlockString. The length passed leaves
   out the terminator. */
static TULEstring NewString(const char* text)
{
    TULEstring (*build)(const char*, uint32_t, uint32_t) =
        (TULEstring(*)(const char*, uint32_t, uint32_t))Service("TULEBuildStringWithEncoding");
    return build ? build(text, (uint32_t)strlen(text), 0x08000100) : NULL;
}

/* Null is accepted and ignored, so callers can release a string without testing whether it was
   ever made. */
static void UnlockString(TULEstring s)
{
    void (*unlock)(TULEstring) = (void (*)(TULEstring))Service("TULEUnlockString");
    if (unlock && s)
        unlock(s);
}

static void LockString(TULEstring s)
{
    void (*lock)(TULEstring) = (void (*)(TULEstring))Service("TULELockString");
    if (lock && s)
        lock(s);
}

static void UnlockObject(TULEobject o)
{
    void (*unlock)(TULEobject) = (void (*)(TULEobject))Service("TULEUnlockObject");
    if (unlock && o)
        unlock(o);
}

/* Returns an untyped function pointer. It must be cast to the signature named in the declaration
   before it is called, as GaugeRedraw does for FillRect. */
static TarnFunction LoadMethod(TULEobject o, const char* declaration)
{
    TarnFunction (*load)(TULEobject, const char*) =
        (TarnFunction(*)(TULEobject, const char*))Service("TULELoadObjectMethod");
    return load ? load(o, declaration) : NULL;
}

/* Adds one letter to the call trace and moves the terminator behind it, so the letters stand in
   the order of the callbacks. A full buffer drops further letters and stays terminated. */
static void Log(char call)
{
    size_t n = strlen(gResults.calls);
    if (n + 1 < sizeof gResults.calls) {
        gResults.calls[n] = call;
        gResults.calls[n + 1] = 0;
    }
}

/* ---- Counter ---- */

typedef struct CounterData {
    /* The offsets noted here are repeated as plain numbers in gCounterProperties, so moving a
       field means changing both. They hold only where pointers take 4 bytes: label at 4 then ends
       at 8, where ratio begins. */
    int32_t count;    /* 0  Count, ReadOnly, WriteOnly */
    TULEstring label; /* 4  Label */
    double ratio;     /* 8  Ratio */
    uint8_t flag;     /* 16 Flag */
    /* Fills 17 to 19, so that tint starts at 20. */
    uint8_t pad[3];
    uint32_t tint;    /* 20 Tint */
    int32_t width;    /* 24 Width, through accessors */
    /* Two entries named "Twice" point at different fields, so the field that changes shows which
       entry a write went through. */
    int32_t twiceA;   /* 28 Twice */
    int32_t twiceB;   /* 32 Twice */
    TULEstring title; /* 36 Title, through accessors */
    float shade;      /* 40 Shade */
    TULEobject photo; /* 44 Photo */
    TULEstring font;  /* 48 Font */
    int32_t stopped;  /* 52 Stop */
} CounterData;

/* A tentative definition, which C merges with the full one further down. It lets Counter read the
   record before the callbacks that the initialiser names are defined. */
static ClassRecord gCounter;

/* The plug-in's data lies dataOffset bytes into the object. The offset is read from the record at
   each call and isn't part of the initialiser, so the record has to stay writable and its address
   stable. */
static CounterData* Counter(TULEobject self) { return (CounterData*)((char*)self + gCounter.dataOffset); }

/* The property's param serves as a byte offset into CounterData: Width passes 24, which reaches
   the width field. Another Integer property could use the same pair of accessors with its own
   offset. */
static int32_t GetWidth(TULEobject self, int32_t param) { return *(int32_t*)((char*)Counter(self) + param); }
static void SetWidth(TULEobject self, int32_t param, int32_t v)
{
    *(int32_t*)((char*)Counter(self) + param) = v;
}

/* A getter hands out a reference of its own; a setter keeps one of its own. */
static TULEstring GetTitle(TULEobject self, int32_t param)
{
    (void)param;
    /* Locked before it is returned, so the caller can release its reference without taking away
       the one the field holds. A null title is skipped. */
    LockString(Counter(self)->title);
    return Counter(self)->title;
}

static void SetTitle(TULEobject self, int32_t param, TULEstring v)
{
    (void)param;
    /* The new value is locked before the old one is released because both may be the same string.
       With one reference held by the field, the count goes 1, 2, 1; the other order would reach 0
       first and leave the field with a dead string. */
    LockString(v);
    UnlockString(Counter(self)->title);
    Counter(self)->title = v;
}

static void Reset(TULEobject self) { Counter(self)->count = 0; }
/* Stores -1 where Reset stores 0, so the count tells which of the two overloads ran. */
static void ResetHard(TULEobject self, int hard)
{
    (void)hard;
    Counter(self)->count = -1;
}
/* The integer count is converted to double before it is multiplied: a count of 7 scaled by 0.5
   gives 3.5. */
static double Scale(TULEobject self, double by) { return Counter(self)->count * by; }

/* Runs its checks on the instance while it is still being constructed, going through the host's
   property and method services rather than touching the fields. The answers go to gResults, which
   a later Counter overwrites, apart from the running construction count. */
static void CounterConstructor(TULEobject self)
{
    ++gResults.counterConstructed;
    /* The property is declared as "Count", but written as "COUNT" and read as "count", so 7 comes
       back only if the lookup ignores case. */
    SetInt(self, "COUNT", 7);
    GetInt(self, "count", &gResults.countReadBack);
    /* Writes a double to an Integer property, then an Integer to a name that isn't declared. Only
       the host's answers are kept. */
    gResults.wrongTypeWritten = SetDouble(self, "Count", 1.5);
    gResults.unknownWritten = SetInt(self, "NoSuch", 1);

    TULEstring made = NewString("made");
    SetString(self, "Label", made);
    /* Drops the constructor's own reference, so Label depends on the one its property holds. */
    UnlockString(made);

    /* The four lookups differ from gCounterMethods on purpose in spelling: "Reset()" against
       "reset", another parameter name and other case for Scale. The last asks for a Reset that
       returns an Integer, which no entry declares. */
    gResults.methodsFound[0] = LoadMethod(self, "Reset()");
    gResults.methodsFound[1] = LoadMethod(self, "Reset( hard as Boolean )");
    gResults.methodsFound[2] = LoadMethod(self, "scale( by as DOUBLE ) as double");
    gResults.methodsFound[3] = LoadMethod(self, "Reset() as Integer");
    /* The real addresses in the same order as the first three lookups, so the two arrays can be
       compared index by index. */
    gResults.ownMethods[0] = (TarnFunction)Reset;
    gResults.ownMethods[1] = (TarnFunction)ResetHard;
    gResults.ownMethods[2] = (TarnFunction)Scale;

    TULEobject (*projectFolder)(void) = (TULEobject(*)(void))Service("TULEGetProjectFolder");
    gResults.projectFolder = projectFolder ? projectFolder() : NULL;
    /* The pointer stays in gResults after its reference is dropped, so it may be tested for null
       but not used as an object. */
    UnlockObject(gResults.projectFolder);
    uint8_t (*debugMode)(void) = (uint8_t(*)(void))Service("TULEInDebugMode");
    uint8_t (*runtime)(void) = (uint8_t(*)(void))Service("TULEinRuntime");
    /* 0xEE marks a missing service and can't be confused with an answer of 0 or 1. */
    gResults.debugMode = debugMode ? debugMode() : 0xEE;
    gResults.runtime = runtime ? runtime() : 0xEE;
    TULEstring (*font)(void) = (TULEstring(*)(void))Service("PluginDefaultControlFont");
    int32_t (*fontSize)(void) = (int32_t(*)(void))Service("PluginDefaultControlFontSize");
    TULEstring fontName = font ? font() : NULL;
    SetString(self, "Font", fontName);
    UnlockString(fontName);
    gResults.fontSize = fontSize ? fontSize() : -1;
}

/* The title is its accessors' own; the stored properties are the instance's. */
static void CounterDestructor(TULEobject self)
{
    ++gResults.counterDestroyed;
    UnlockString(Counter(self)->title);
    /* Cleared so that no pointer to the released string is left in the instance. */
    Counter(self)->title = NULL;
}

/* With DIRECT, param is the byte offset of the field in the instance data. With accessors it is a
   number passed to them unchanged, whose meaning is theirs to choose. */
#define DIRECT kTarnDirectAccess
#define PROPERTY(n, t, get, set, p)                                                                          \
    {                                                                                                        \
        .name = n, .type = t, .getter = (TarnFunction)(get), .setter = (TarnFunction)(set), .param = p       \
    }

/* ReadOnly and WriteOnly are further views of count at offset 0, each with one side null, so a
   write through WriteOnly shows up in Count. The two "Stop" entries share offset 52 and differ
   only in the setter, while the two "Twice" entries have separate storage. */
static const PropertyEntry gCounterProperties[] = {
    PROPERTY("Count", "Integer", DIRECT, DIRECT, 0),     PROPERTY("Label", "String", DIRECT, DIRECT, 4),
    PROPERTY("Ratio", "Double", DIRECT, DIRECT, 8),      PROPERTY("Flag", "Boolean", DIRECT, DIRECT, 16),
    PROPERTY("Tint", "Color", DIRECT, DIRECT, 20),       PROPERTY("Width", "Integer", GetWidth, SetWidth, 24),
    PROPERTY("Twice", "Integer", DIRECT, DIRECT, 28),    PROPERTY("Twice", "Integer", DIRECT, DIRECT, 32),
    PROPERTY("Title", "String", GetTitle, SetTitle, 36), PROPERTY("Shade", "Single", DIRECT, DIRECT, 40),
    PROPERTY("Photo", "Picture", DIRECT, DIRECT, 44),    PROPERTY("Font", "String", DIRECT, DIRECT, 48),
    PROPERTY("ReadOnly", "Integer", DIRECT, NULL, 0),    PROPERTY("WriteOnly", "Integer", NULL, DIRECT, 0),
    PROPERTY("Stop", "Integer", DIRECT, NULL, 52),       PROPERTY("Stop", "Integer", DIRECT, DIRECT, 52),
};
/* Kept in a table of its own, apart from the instance properties. sharedPropertyCount is written
   as a plain 1, so another entry needs that number raised. */
static const PropertyEntry gCounterShared[] = {PROPERTY("Hidden", "Integer", DIRECT, DIRECT, 0)};
/* The first declaration has no parentheses or parameters, and the second shares its name, so only
   the parameter list separates them. */
static const MethodEntry gCounterMethods[] = {
    {.function = (TarnFunction)Reset, .declaration = "reset"},
    {.function = (TarnFunction)ResetHard, .declaration = "Reset( hard as Boolean )"},
    {.function = (TarnFunction)Scale, .declaration = "Scale( factor as Double ) as Double"},
};

/* The data size comes from the struct and the two larger counts from their tables, so those follow
   a change by themselves; the offsets in the property table don't. */
static ClassRecord gCounter = {.version = 11,
                               .name = "Counter",
                               .dataSize = sizeof(CounterData),
                               .constructor = CounterConstructor,
                               .destructor = CounterDestructor,
                               .properties = gCounterProperties,
                               .propertyCount = sizeof gCounterProperties / sizeof gCounterProperties[0],
                               .methods = gCounterMethods,
                               .methodCount = sizeof gCounterMethods / sizeof gCounterMethods[0],
                               .sharedProperties = gCounterShared,
                               .sharedPropertyCount = 1};

static ClassRecord gHuge = {.version = 11, .name = "Huge", .dataSize = 4097};

static ClassRecord gExact;
/* Writes the last of the 4096 bytes, at index 4095, so the constructor relies on the whole block
   being there. */
static void ExactConstructor(TULEobject self) { ((uint8_t*)self + gExact.dataOffset)[4095] = 0x5A; }
static ClassRecord gExact = {
    .version = 11, .name = "Exact", .dataSize = 4096, .constructor = ExactConstructor};

/* ---- Gauge ---- */

typedef struct GaugeData {
    /* As with CounterData, the offsets are repeated by hand in gGaugeProperties and assume 4-byte
       pointers: caption at 24 ends at 28, where tint begins. */
    int32_t level; /* 0  Level */
    /* Keeps ratio at offset 8 whether or not the compiler aligns doubles to 8 bytes. */
    int32_t pad0;
    double ratio; /* 8  Ratio */
    float speed;  /* 16 Speed ("float") */
    uint8_t on;   /* 20 On */
    uint8_t pad1[3];
    TULEstring caption; /* 24 Caption */
    uint32_t tint;      /* 28 Tint */
    uint8_t units;      /* 32 Units */
    uint8_t pad2[3];
    TULEobject photo; /* 36 Photo */
    uint32_t handle;  /* 40 HandleValue, what slot 21 answers */
    float sized;      /* 44 Sized ("single") */
} GaugeData;

/* Declared ahead of its initialiser for the same reason as gCounter: Gauge needs dataOffset before
   the callbacks can be defined. */
static ControlRecord gGauge;

static GaugeData* Gauge(TULEobject self) { return (GaugeData*)((char*)self + gGauge.dataOffset); }

/* The selector is the param of the property entry: 0 for Left, 1 for Top, 2 for Width and 3 for
   Height. A missing service gives -1, which a real coordinate could also be. */
static int32_t PositionGet(TULEobject self, int32_t which)
{
    int32_t (*get)(TULEobject, int32_t) = (int32_t(*)(TULEobject, int32_t))Service("ctlPosGetter");
    return get ? get(self, which) : -1;
}

static void PositionSet(TULEobject self, int32_t which, int32_t v)
{
    void (*set)(TULEobject, int32_t, int32_t) =
        (void (*)(TULEobject, int32_t, int32_t))Service("ctlPosSetter");
    if (set)
        set(self, which, v);
}

/* The host's answer is one unsigned byte, so the -1 for a missing service lies outside what it can
   return. */
static int32_t GetShown(TULEobject self, int32_t param)
{
    (void)param;
    uint8_t (*get)(TULEobject) = (uint8_t(*)(TULEobject))Service("GetControlVisible");
    return get ? get(self) : -1;
}

static void SetShown(TULEobject self, int32_t param, int32_t v)
{
    (void)param;
    void (*set)(TULEobject, int32_t) = (void (*)(TULEobject, int32_t))Service("SetControlVisible");
    if (set)
        set(self, v);
}

static int32_t GetActive(TULEobject self, int32_t param)
{
    (void)param;
    uint8_t (*get)(TULEobject) = (uint8_t(*)(TULEobject))Service("TULEGetControlEnabled");
    return get ? get(self) : -1;
}

/* Unlike SetShown it passes param on, because this service takes the three arguments of a property
   setter. */
static void SetActive(TULEobject self, int32_t param, int32_t v)
{
    void (*set)(TULEobject, int32_t, int32_t) =
        (void (*)(TULEobject, int32_t, int32_t))Service("controlEnabledSetter");
    if (set)
        set(self, param, v);
}

/* Reads Level by going back into the host from inside a getter, so one property access runs within
   another on the same object. The -1 remains if the read stores nothing. */
static int32_t GetMirror(TULEobject self, int32_t param)
{
    (void)param;
    int32_t v = -1;
    GetInt(self, "Level", &v);
    return v;
}

/* Writes Level through the host, so Mirror has no storage of its own and the two properties show
   the same value. */
static void SetMirror(TULEobject self, int32_t param, int32_t v)
{
    (void)param;
    SetInt(self, "Level", v);
}

/* The unsigned handle is returned as a signed Integer, so one above 0x7FFFFFFF appears negative,
   and 0xFFFFFFFF looks like the -1 for a missing service. */
static int32_t GetNativeHandle(TULEobject self, int32_t param)
{
    (void)param;
    uint32_t (*get)(TULEobject) = (uint32_t(*)(TULEobject))Service("GetControlHWND");
    return get ? (int32_t)get(self) : -1;
}

static int32_t Poke(TULEobject self) { return Gauge(self)->level; }

static void GaugeConstructor(TULEobject self)
{
    Log('c');
    /* Kept without taking a reference, so the pointer is good only while the control lives. A
       second Gauge replaces it. */
    gResults.lastGauge = self;
    void (*bounds)(TULEobject, ControlBounds*) =
        (void (*)(TULEobject, ControlBounds*))Service("GetControlBounds");
    if (bounds)
        bounds(self, &gResults.boundsAtConstruction);
    /* Set by name through the host; GaugeRedraw later reads the tint field directly, so the colour
       drawn depends on this write reaching offset 28. */
    SetInt(self, "Tint", 0x3366CC);
    /* Asks in lower case for what the table declares as "Poke() As Integer", and keeps the real
       address beside it for comparison. */
    gResults.pokeFound = LoadMethod(self, "poke() as integer");
    gResults.pokeFunction = (TarnFunction)Poke;
}

static void GaugeOpen(TULEobject self)
{
    Log('o');
    /* The first four are the selectors the position properties use; 7 is used by none of them and
       records what the host says to an unfamiliar one. */
    const int32_t which[5] = {0, 1, 2, 3, 7};
    for (int i = 0; i < 5; ++i)
        gResults.positionsAtOpen[i] = PositionGet(self, which[i]);
    /* The cast turns the -1 of a missing service into 255, which still differs from 0 and 1. */
    gResults.visibleAtOpen = (uint8_t)GetShown(self, 0);
    gResults.enabledAtOpen = (uint8_t)GetActive(self, 0);
    TULEobject (*window)(TULEobject) = (TULEobject(*)(TULEobject))Service("getControlWindow");
    gResults.windowAtOpen = window ? window(self) : NULL;
}

static void GaugeClose(TULEobject self)
{
    (void)self;
    Log('x');
}
static void GaugeDestructor(TULEobject self)
{
    (void)self;
    Log('d');
}
static uint32_t GaugeHandle(TULEobject self) { return Gauge(self)->handle; }

/* Fills its own bounds, in the parent's coordinates, with its tint. */
static void GaugeRedraw(TULEobject self, TULEobject g)
{
    Log('r');
    void (*origin)(TULEobject, int32_t*, int32_t*) =
        (void (*)(TULEobject, int32_t*, int32_t*))Service("TULEGetGraphicsOrigin");
    if (origin)
        origin(g, &gResults.originAtRedraw[0], &gResults.originAtRedraw[1]);
    /* The colour has to be set before the fill, which takes only a rectangle. */
    SetInt(g, "ForeColor", (int32_t)Gauge(self)->tint);
    /* FillRect is looked up on the graphics object, so that object is passed as the first argument
       when it is called. */
    void (*fill)(TULEobject, int32_t, int32_t, int32_t, int32_t) =
        (void (*)(TULEobject, int32_t, int32_t, int32_t, int32_t))LoadMethod(
            g, "FillRect( X as Integer, Y as Integer, Width as Integer, Height as Integer )");
    /* A Gauge at 10, 20 with its default size fills 10, 20, 100, 50. The position is asked for at
       each redraw, so a moved control needs no update here. */
    if (fill)
        fill(g, PositionGet(self, 0), PositionGet(self, 1), PositionGet(self, 2), PositionGet(self, 3));
}

/* Slots not named are null, so whoever calls through this table has to test them. */
static const ControlBehaviour gGaugeBehaviour = {.constructor = GaugeConstructor,
                                                 .destructor = GaugeDestructor,
                                                 .redraw = GaugeRedraw,
                                                 .open = GaugeOpen,
                                                 .close = GaugeClose,
                                                 .handle = GaugeHandle};

/* Params up to Sized are byte offsets into GaugeData. From Left to Height they are position
   selectors, and the remaining entries pass 0, which only SetActive hands on. */
static const PropertyEntry gGaugeProperties[] = {
    PROPERTY("Level", "Integer", DIRECT, DIRECT, 0),
    PROPERTY("Ratio", "Double", DIRECT, DIRECT, 8),
    PROPERTY("Speed", "float", DIRECT, DIRECT, 16),
    PROPERTY("On", "Boolean", DIRECT, DIRECT, 20),
    PROPERTY("Caption", "String", DIRECT, DIRECT, 24),
    PROPERTY("Tint", "Color", DIRECT, DIRECT, 28),
    PROPERTY("Units", "FontUnits", DIRECT, DIRECT, 32),
    PROPERTY("Photo", "Picture", DIRECT, DIRECT, 36),
    PROPERTY("HandleValue", "Integer", DIRECT, DIRECT, 40),
    PROPERTY("Sized", "Single", DIRECT, DIRECT, 44),
    PROPERTY("Left", "Integer", PositionGet, PositionSet, 0),
    PROPERTY("Top", "Integer", PositionGet, PositionSet, 1),
    PROPERTY("Width", "Integer", PositionGet, PositionSet, 2),
    PROPERTY("Height", "Integer", PositionGet, PositionSet, 3),
    PROPERTY("Shown", "Integer", GetShown, SetShown, 0),
    PROPERTY("Active", "Integer", GetActive, SetActive, 0),
    PROPERTY("Mirror", "Integer", GetMirror, SetMirror, 0),
    PROPERTY("NativeHandle", "Integer", GetNativeHandle, NULL, 0),
};
static const MethodEntry gGaugeMethods[] = {
    {.function = (TarnFunction)Poke, .declaration = "Poke() As Integer"},
};

/* methodCount is a plain 1 and has to be raised along with gGaugeMethods, while propertyCount
   follows its table. */
static ControlRecord gGauge = {.version = 12,
                               .name = "Gauge",
                               .dataSize = sizeof(GaugeData),
                               .defaultWidth = 100,
                               .defaultHeight = 50,
                               .properties = gGaugeProperties,
                               .propertyCount = sizeof gGaugeProperties / sizeof gGaugeProperties[0],
                               .methods = gGaugeMethods,
                               .methodCount = 1,
                               .behaviour = &gGaugeBehaviour};

/* ---- Dial: both draw slots; only the newer one may run ---- */

static void DialDraw(TULEobject self, TULEobject g)
{
    (void)self;
    (void)g;
    /* A letter no other callback logs, so a "w" in the trace means the draw slot was called. */
    Log('w');
}
static void DialRedraw(TULEobject self, TULEobject g)
{
    (void)self;
    (void)g;
    /* The same letter as GaugeRedraw, and Warped and Vast share this table, so an "r" alone
       doesn't tell which control was drawn. */
    Log('r');
}
static const ControlBehaviour gDialBehaviour = {.redraw = DialRedraw, .draw = DialDraw};
static ControlRecord gDial = {
    .version = 12, .name = "Dial", .defaultWidth = 20, .defaultHeight = 20, .behaviour = &gDialBehaviour};

/* Controls whose data size no block can honour: below zero, and beyond any sensible block. */
static ControlRecord gWarped = {
    .version = 12, .name = "Warped", .dataSize = -1, .behaviour = &gDialBehaviour};
/* This is 15 below the largest 32-bit signed value, so adding an offset of 16 or more to it no
   longer fits in an int32_t. */
static ControlRecord gVast = {
    .version = 12, .name = "Vast", .dataSize = 0x7FFFFFF0, .behaviour = &gDialBehaviour};

void TULEPluginMain(HostResolver resolver)
{
    /* Comes first because Service answers null until the bridge is set. */
    gResults.bridge = resolver;
    void (*registerClass)(ClassRecord*) = (void (*)(ClassRecord*))Service("PluginRegisterClass");
    void (*registerControl)(ControlRecord*) = (void (*)(ControlRecord*))Service("PluginRegisterControl");
    /* Both services are required, so either everything below is registered or nothing is. */
    if (!registerClass || !registerControl)
        return;
    registerClass(&gCounter);
    registerClass(&gHuge);
    registerClass(&gExact);
    registerControl(&gGauge);
    registerControl(&gDial);
    registerControl(&gWarped);
    registerControl(&gVast);

    /* Looked up after the registrations, since the class reference for "Exact" depends on its
       record having been handed over. */
    void* (*objectType)(const char*) = (void* (*)(const char*))Service("pluginObjectType");
    TULEobject (*createInstance)(void*) = (TULEobject(*)(void*))Service("CreateInstance");
    TULEobject own = objectType && createInstance ? createInstance(objectType("Exact")) : NULL;
    /* Noted before the release; from then on only the fact that an instance was made is kept, not
       the pointer. */
    gResults.instanceDuringEntry = own != NULL;
    UnlockObject(own);
}
