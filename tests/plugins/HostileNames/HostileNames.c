/* Registers every kind of element under names and declarations written as markup and script (a
 * script element, an attribute breaking out of its quotes, closing tags of the page's own
 * structure), so that a page showing a report can be checked to show them as text and run
 * nothing. The control's method does not parse, so a check message names the control too. */
#include "FixtureEntries.h"

#define SCRIPT_NAME "<script>document.title='ran'</script>"
#define BREAKOUT_NAME "\"><img src=x onerror=\"document.title='ran'\">"

static const MethodEntry kMethods[] = {{.declaration = "Go( x <b>As</b> Integer )"}};
static const PropertyEntry kProperties[] = {{.name = BREAKOUT_NAME,
                                             .type = "Integer",
                                             .getter = kTarnDirectAccess,
                                             .setter = kTarnDirectAccess,
                                             .param = 0}};
static const ConstantEntry kConstants[] = {
    {.declaration = "kEnd = \"</code></li></ul><script>x()</script>\""}};
static const char* const kFields[] = {"<style>body { display: none }</style>", "b As Integer"};
static const StructureEntry kStructure = {
    .name = "</details><h1>Struct</h1>", .fields = kFields, .fieldCount = 2};
static const EnumEntry kEnum = {.name = "<!-- open comment", .fields = kFields, .fieldCount = 1};
static const MethodEntry kInterfaceMethods[] = {{.declaration = "Frame() As <iframe src=x>"}};

static ControlRecord gControl = {.version = 12,
                                 .name = SCRIPT_NAME,
                                 .dataSize = 4,
                                 .defaultWidth = 30,
                                 .defaultHeight = 20,
                                 .properties = kProperties,
                                 .propertyCount = 1,
                                 .methods = kMethods,
                                 .methodCount = 1};

static ClassRecord gClass = {.version = 12,
                             .name = BREAKOUT_NAME,
                             .dataSize = 4,
                             .properties = kProperties,
                             .propertyCount = 1,
                             .constants = kConstants,
                             .constantCount = 1};

static ModuleRecord gModule = {.version = 12,
                               .name = "</summary></details><a href=x>module</a>",
                               .constants = kConstants,
                               .constantCount = 1};

static InterfaceRecord gInterface = {
    .version = 12, .name = "<iframe src=\"x\">", .methods = kInterfaceMethods, .methodCount = 1};

void TULEPluginMain(HostResolver resolver)
{
    FixtureRegister(resolver, "PluginRegisterControl", &gControl);
    FixtureRegister(resolver, "PluginRegisterClass", &gClass);
    FixtureRegister(resolver, "PluginRegisterModule", &gModule);
    FixtureRegister(resolver, "PluginRegisterInterface", &gInterface);
    FixtureRegister(resolver, "PluginRegisterStructure", &kStructure);
    FixtureRegister(resolver, "PluginRegisterEnum", &kEnum);
}
