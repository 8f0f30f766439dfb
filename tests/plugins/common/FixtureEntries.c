/* The member tables shared by the record fixtures (see FixtureEntries.h). Some flag words set
 * more than one scope bit, of which the first in the order Global, Public, Protected, Private
 * names the scope. */
#include "FixtureEntries.h"

/* Holds the member tables that the record fixtures point at, with the short layouts in the tables
   ending in 6 and 9 and the newest layouts in those ending in 10. Entries are initialized by
   position, so their order must follow the structures in the headers, and each field-name array
   must match the count written beside its use. This empty function supplies the non-null address
   wherever an entry merely needs one. */
void FixtureNothing(void) {}

static const char* const kWidthNames[] = {"Narrow", "Wide"};
static const char* const kPointFields[] = {"x as Integer", "y as Integer"};
static const char* const kDirectionFields[] = {"North", "South"};
static const char* const kModeFields[] = {"Off", "On = 4"};
static const char* const kSizeFields[] = {"width as Double"};

const AttributeEntry gAttributes[3] = {
    {"Hidden", "True"},
    {NULL, "no key"},
    {"Note", NULL},
};
const AttributeEntry gOneAttribute[1] = {{"Hidden", "True"}};

const PropertyEntry40 gProperties9[1] = {
    {"Appearance", "Width", "Integer", 0x3, kTarnDirectAccess, kTarnDirectAccess, 4, NULL, 2, kWidthNames},
};
const PropertyEntry40 gSharedProperties9[1] = {
    {NULL, "Instances", "Integer", 0x80, kFixtureFunction, NULL, 0, NULL, 0, NULL},
};
/* Read at 16 bytes instead of 12, the second entry would start at offset 16, which is the setter
   of Value, and the first entry's flags would be the function word of Value. */
const MethodEntry12 gMethods6[2] = {
    {kFixtureFunction, NULL, "Resize( w as Integer, h as Integer ) as Boolean"},
    {kFixtureFunction, kFixtureFunction, "Value(key As Variant, assigns value As Variant)"},
};
/* The second entry has neither function nor setter, so a reader has to cope with a declaration
   that has no code behind it. */
const MethodEntry16 gMethods9[2] = {
    {kFixtureFunction, NULL, "Reset()", 0x24},
    {NULL, NULL, "DiscardIncompleteText()", 0x108},
};
const MethodEntry16 gSharedMethods9[1] = {
    {kFixtureFunction, NULL, "Count() As Integer", 0x30},
};
EventEntry8 gEvents9[1] = {{"Changed( oldValue as Integer )", 0}};
const ConstantEntry12 gConstants9[1] = {{"kLimit = 10", 0, 0x20}};
const StructureEntry16 gStructures9[1] = {{"Point", 0x60, kPointFields, 2}};
const EnumEntry20 gEnums9[1] = {{"Direction", "Int8", 0x40, kDirectionFields, 2}};

const PropertyEntry gProperties10[1] = {
    {"Behavior", "Caption", "String", 0x21, kFixtureFunction, kFixtureFunction, 8, NULL, 0, NULL, 1,
     gOneAttribute},
};
const PropertyEntry gSharedProperties10[1] = {
    {NULL, "Default", "Boolean", 0x10, kTarnDirectAccess, NULL, 0, NULL, 0, NULL, 0, NULL},
};
const MethodEntry gMethods10[1] = {
    {kFixtureFunction, NULL, "GetClass( index as integer ) as PluginClass", 0x40, 3, gAttributes},
};
const MethodEntry gSharedMethods10[1] = {
    {kFixtureFunction, NULL, "Make() as Object", 0x110, 0, NULL},
};
EventEntry gEvents10[1] = {{"Selected( index as Integer )", 0, 1, gOneAttribute}};
/* The second text ends at its equals sign, giving a constant without a value. It stands last so
   that a record can leave it out with a count of 1. */
const ConstantEntry gConstants10[2] = {
    {"kName = \"tarn\"", 0, 0x80, 1, gOneAttribute},
    {"kEmpty =", 0, 0, 0, NULL},
};
const DelegateEntry gDelegates10[1] = {
    {"Callback( code as Integer ) as Boolean", 0x20, 1, gOneAttribute},
};
const EnumEntry gEnums10[1] = {{"Mode", NULL, 0x90, kModeFields, 2, 1, gOneAttribute}};
const StructureEntry gStructures10[1] = {{"Size", 0x80, kSizeFields, 1, 1, gOneAttribute}};

const EventHandlerEntry gHandlers[1] = {{"Open", kFixtureFunction}};
