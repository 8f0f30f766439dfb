// Palette pictures: the icon and mask a control shows in the IDE's controls palette, read from
// the bitmaps in its package's "IDE Resources" / "Controls Palette" folder and handed to the host
// as pictures ("TULEBuildPictureFromBuffer").
//
// A control's files are named after its toolbarPicture number N: "N-small.bmp" and
// "N-smallmask.bmp", or, when the first gives no picture, "N.bmp" and "Nmask.bmp". Each name is
// looked up in the palette folder's "Windows" subfolder first, then in the palette folder itself.
// Missing folders or files, undecodable bitmaps and a host without the service give no picture;
// nothing is reported.
#pragma once

#include "PluginRecords.h"
#include "TULEstring.h"

class FolderItemImp;
class PluginDefinition;

// The picture of one bitmap file of the palette folder, owned by the caller; null for none.
TULEobject LoadPalettePicture(FolderItemImp* paletteFolder, const EncodedString& fileName);

struct ControlPalettePictures {
    TULEobject icon = nullptr;  // owned by the caller; null for none
    TULEobject mask = nullptr;
};

// The palette pictures of a control registered by definition's library; none for a library
// loaded on its own.
ControlPalettePictures LoadControlPalettePictures(const PluginDefinition& definition,
                                                  const ControlRecord& control);
