/* Registers controls whose names are not plain file names (a device name, path separators,
 * characters Windows refuses, a trailing dot) and one name twice, all with palette picture 1, so
 * that tools naming files after controls can be checked. */
#include "FixtureEntries.h"

#define ODD_CONTROL(variable, text)                                                                          \
    static ControlRecord variable = {.version = 12, .name = text, .flags = 0x501, .toolbarPicture = 1}

ODD_CONTROL(gDevice, "CON");
ODD_CONTROL(gEscape, "../escape");
ODD_CONTROL(gBackslash, "..\\back");
ODD_CONTROL(gRefused, "a:b*c");
ODD_CONTROL(gDot, "dot.");
ODD_CONTROL(gTwin, "Twin");
ODD_CONTROL(gTwinAgain, "Twin");

void TULEPluginMain(HostResolver resolver)
{
    static ControlRecord* const kControls[] = {&gDevice, &gEscape, &gBackslash, &gRefused,
                                               &gDot,    &gTwin,   &gTwinAgain};
    for (unsigned i = 0; i < sizeof kControls / sizeof kControls[0]; ++i)
        FixtureRegister(resolver, "PluginRegisterControl", kControls[i]);
}
