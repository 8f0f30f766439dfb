/* Swatch: a small plug-in that shows what a package carries. It registers a colour-swatch
 * control with a palette icon, a class that blends two colours, and a module with one
 * helper. Built as a plain Windows library exporting TULEPluginMain; the build packages it with
 * its palette bitmaps and help pages as a folder package and as a zip package. */
#include "PluginRecords.h"

typedef void (*RegisterVersionFunction)(int32_t version);
typedef void (*RegisterRecordFunction)(void* record);

typedef struct SwatchData {
    uint32_t colour;
    int32_t borderWidth;
    int32_t rounded;
} SwatchData;

static uint32_t BlendChannel(uint32_t a, uint32_t b, int shift)
{
    uint32_t x = (a >> shift) & 0xFF;
    uint32_t y = (b >> shift) & 0xFF;
    return ((x + y) / 2) << shift;
}

static uint32_t Blend(uint32_t a, uint32_t b)
{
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
    return (int32_t)((r * 299 + g * 587 + b * 114) / 1000);
}

static const PropertyEntry gSwatchProperties[] = {
    {"Appearance", "Colour", "Color", 0x1, kTarnDirectAccess, kTarnDirectAccess,
     offsetof(SwatchData, colour), NULL, 0, NULL, 0, NULL},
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
    {(TarnFunction)SwatchKitLuminance, NULL, "Luminance( colour as Color ) as Integer", 0, 0,
     NULL},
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
    RegisterRecordFunction registerRecord = (RegisterRecordFunction)resolver(service);
    if (registerRecord)
        registerRecord(record);
}

void TULEPluginMain(HostResolver resolver)
{
    RegisterVersionFunction registerVersion =
        (RegisterVersionFunction)resolver("RegisterPluginVersion");
    if (registerVersion)
        registerVersion(12);
    Register(resolver, "PluginRegisterControl", &gSwatchControl);
    Register(resolver, "PluginRegisterControl", &gSwatchStripControl);
    Register(resolver, "PluginRegisterClass", &gMixerClass);
    Register(resolver, "PluginRegisterModule", &gKitModule);
}
