/* Swatch: a small plug-in that shows what a package carries. It registers a colour-swatch
 * control with a palette icon, a class that blends two colours, and a module with one
 * helper. The swatch starts in its default colour and draws itself as a square of it with a
 * border. Built as a plain Windows library exporting TULEPluginMain; the build packages it with
 * its palette bitmaps and help pages as a folder package and as a zip package. */
#include "PluginRecords.h"

/* Both callback types name host services that TULEPluginMain looks up by text and casts, so
   nothing checks these signatures against the host's own. */
typedef void (*RegisterVersionFunction)(int32_t version);
typedef void (*RegisterRecordFunction)(void* record);

/* Set at the start of TULEPluginMain, before any record is registered, because Fill and
   SwatchRedraw call through it without a null test. */
static HostResolver gResolver;

/* The property table reaches these fields by offsetof, and both control records give this struct's
   size as their dataSize. */
typedef struct SwatchData {
    uint32_t colour;
    int32_t borderWidth;
    int32_t rounded;
} SwatchData;

static uint32_t BlendChannel(uint32_t a, uint32_t b, int shift)
{
    uint32_t x = (a >> shift) & 0xFF;
    uint32_t y = (b >> shift) & 0xFF;
    /* The sum can reach 510 and needs nine bits, so each channel is averaged on its own before it
       is shifted back. Halves round down: 0xFF and 0x00 give 127. */
    return ((x + y) / 2) << shift;
}

static uint32_t Blend(uint32_t a, uint32_t b)
{
    /* The three results occupy separate bytes, so OR joins them; bits 24 to 31 of both inputs are
       dropped. */
    return BlendChannel(a, b, 16) | BlendChannel(a, b, 8) | BlendChannel(a, b, 0);
}

static uint32_t SwatchMixerBlend(TULEobject instance, uint32_t a, uint32_t b)
{
    (void)instance;
    return Blend(a, b);
}

static int32_t SwatchKitLuminance(uint32_t colour)
{
    uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    /* The weights add up to 1000, which keeps the result within 0 to 255. For 0x2E86C1 the
       channels are 46, 134 and 193, the sum is 114414 and the result 114. */
    return (int32_t)((r * 299 + g * 587 + b * 114) / 1000);
}

enum { kDefaultColour = 0x2E86C1, kBorderColour = 0x1B4F72 };

/* A tentative definition, which C allows: Swatch() needs dataOffset here, while the initialiser
   further down needs the functions that call Swatch(). */
static ControlRecord gSwatchControl;

static SwatchData* Swatch(TULEobject instance)
{
    /* The offset comes from gSwatchControl alone, so this accessor suits instances of that control
       and not those of SwatchStrip. */
    return (SwatchData*)((char*)instance + gSwatchControl.dataOffset);
}

static void SwatchConstructor(TULEobject instance)
{
    Swatch(instance)->colour = kDefaultColour;
    Swatch(instance)->borderWidth = 1;
}

static void Fill(TULEobject g, uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height)
{
    typedef int (*SetIntFunction)(TULEobject, const char*, int32_t);
    typedef TarnFunction (*LoadMethodFunction)(TULEobject, const char*);
    typedef void (*FillFunction)(TULEobject, int32_t, int32_t, int32_t, int32_t);
    SetIntFunction setInt = (SetIntFunction)gResolver("TULESetPropValueInt");
    LoadMethodFunction loadMethod = (LoadMethodFunction)gResolver("TULELoadObjectMethod");
    /* The method is looked up by its whole declaration text, whose four Integers must agree with
       FillFunction. Without a loader, fill is null and the test below returns. */
    FillFunction fill =
        loadMethod ? (FillFunction)loadMethod(
                         g, "FillRect( X as Integer, Y as Integer, Width as Integer, Height as Integer )")
                   : NULL;
    /* A border at least half as wide as the square leaves no inner area, and the second Fill of
       SwatchRedraw then stops here. */
    if (!setInt || !fill || width <= 0 || height <= 0)
        return;
    /* The fill call takes no colour, so the colour has to be set on g first. */
    setInt(g, "ForeColor", (int32_t)colour);
    fill(g, x, y, width, height);
}

/* Draws at its own place in the parent: its bounds come from the host. */
static void SwatchRedraw(TULEobject instance, TULEobject g)
{
    typedef void (*BoundsFunction)(TULEobject, ControlBounds*);
    BoundsFunction bounds = (BoundsFunction)gResolver("GetControlBounds");
    ControlBounds b = {0, 0, 0, 0};
    if (!bounds)
        return;
    bounds(instance, &b);
    const int32_t width = b.right - b.left, height = b.bottom - b.top;
    const int32_t border = Swatch(instance)->borderWidth;
    Fill(g, kBorderColour, b.left, b.top, width, height);
    /* Painted over the full border-coloured square, so the order matters. At 32 by 32 with a
       border of 1, the inner square is 30 by 30, one pixel in. */
    Fill(g, Swatch(instance)->colour, b.left + border, b.top + border, width - 2 * border,
         height - 2 * border);
}

static const ControlBehaviour gSwatchBehaviour = {.constructor = SwatchConstructor, .redraw = SwatchRedraw};

/* The order counts: SwatchStrip shares this table with a propertyCount of 2 and so gets Colour and
   BorderWidth but not the last entry. */
static const PropertyEntry gSwatchProperties[] = {
    {"Appearance", "Colour", "Color", 0x1, kTarnDirectAccess, kTarnDirectAccess, offsetof(SwatchData, colour),
     NULL, 0, NULL, 0, NULL},
    {"Appearance", "BorderWidth", "Integer", 0x1, kTarnDirectAccess, kTarnDirectAccess,
     offsetof(SwatchData, borderWidth), NULL, 0, NULL, 0, NULL},
    {"Appearance", "Rounded", "Boolean", 0x1, kTarnDirectAccess, kTarnDirectAccess,
     offsetof(SwatchData, rounded), NULL, 0, NULL, 0, NULL},
};

static EventEntry gSwatchEvents[] = {
    {"Picked( colour as Color )", 0, 0, NULL},
};

static const AttributeEntry gSwatchAttributes[] = {
    {"Description", "\"A square of one colour\""},
};

/* The counts are written by hand and must follow the lengths of the tables they describe. */
static ControlRecord gSwatchControl = {
    .version = 12,
    .name = "Swatch",
    .dataSize = sizeof(SwatchData),
    .flags = 0x501,
    .toolbarPicture = 128,
    .toolbarDownPicture = 129,
    .defaultWidth = 32,
    .defaultHeight = 32,
    .properties = gSwatchProperties,
    .propertyCount = 3,
    .events = gSwatchEvents,
    .eventCount = 1,
    .attributes = gSwatchAttributes,
    .attributeCount = 1,
    .behaviour = &gSwatchBehaviour,
};

/* Its palette files carry only the older names (130.bmp, 130mask.bmp). */
static ControlRecord gSwatchStripControl = {
    .version = 12,
    .name = "SwatchStrip",
    .dataSize = sizeof(SwatchData),
    .flags = 0x501,
    .toolbarPicture = 130,
    .defaultWidth = 96,
    .defaultHeight = 24,
    .properties = gSwatchProperties,
    .propertyCount = 2,
};

static const MethodEntry gMixerMethods[] = {
    {(TarnFunction)SwatchMixerBlend, NULL, "Blend( a as Color, b as Color ) as Color", 0, 0, NULL},
};

static ClassRecord gMixerClass = {
    .version = 12,
    .name = "SwatchMixer",
    .methods = gMixerMethods,
    .methodCount = 1,
};

static const MethodEntry gKitMethods[] = {
    {(TarnFunction)SwatchKitLuminance, NULL, "Luminance( colour as Color ) as Integer", 0, 0, NULL},
};

static const ConstantEntry gKitConstants[] = {
    {"kSwatchVersion = 1", 0, 0, 0, NULL},
};

static ModuleRecord gKitModule = {
    .version = 12,
    .name = "SwatchKit",
    .methods = gKitMethods,
    .methodCount = 1,
    .constants = gKitConstants,
    .constantCount = 1,
};

static void Register(HostResolver resolver, const char* service, void* record)
{
    /* A null result means the host does not offer the service; that record is then skipped and the
       others are still registered. */
    RegisterRecordFunction registerRecord = (RegisterRecordFunction)resolver(service);
    if (registerRecord)
        registerRecord(record);
}

void TULEPluginMain(HostResolver resolver)
{
    gResolver = resolver;
    RegisterVersionFunction registerVersion = (RegisterVersionFunction)resolver("RegisterPluginVersion");
    if (registerVersion)
        registerVersion(12);
    Register(resolver, "PluginRegisterControl", &gSwatchControl);
    Register(resolver, "PluginRegisterControl", &gSwatchStripControl);
    Register(resolver, "PluginRegisterClass", &gMixerClass);
    Register(resolver, "PluginRegisterModule", &gKitModule);
}
