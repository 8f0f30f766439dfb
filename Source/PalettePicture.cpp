/*
 * Finds a control's palette bitmaps in its package, decodes them and has the host build pictures
 * from the pixels. LoadControlPalettePictures walks down to the palette folder and asks LoadEither
 * for the icon and the mask; LoadEither tries two file names through LoadPalettePicture. A failure
 * at any step ends as a null picture, which is also what makes LoadEither go on to its second
 * name.
 */
#include "PalettePicture.h"

#include <memory>

#include "FolderItemImp/FolderItemImp.h"
#include "HostServices.h"
#include "ItemBytes.h"
#include "PackageLayout.h"
#include "PaletteBitmap.h"
#include "PluginDefinitionRecord.h"

namespace {

ItemPointer Child(FolderItemImp* folder, const EncodedString& name)
{
    return ItemPointer(folder ? folder->Child(name, kResolveAliases) : nullptr);
}

bool IsFolder(const ItemPointer& item) { return item && item->Exists() && item->IsDirectory(); }

ItemPointer FindPaletteFile(FolderItemImp* paletteFolder, const EncodedString& fileName)
{
    ItemPointer windows = ChildOf(paletteFolder, "Windows");
    ItemPointer file = Child(windows.get(), fileName);
    // An existing file here hides its namesake in the palette folder even if it later fails to
    // decode; LoadEither then changes the name, not the folder.
    if (file && file->Exists())
        return file;
    file = Child(paletteFolder, fileName);
    return file && file->Exists() ? std::move(file) : nullptr;
}

// The first of two file names that gives a picture.
TULEobject LoadEither(FolderItemImp* paletteFolder, const EncodedString& base, const char* first,
                      const char* fallback)
{
    EncodedString name = base;
    name.Append(first);
    if (TULEobject picture = LoadPalettePicture(paletteFolder, name))
        return picture;
    // Starts again from base, or the fallback would be added behind the first suffix. For number
    // 128 the icon names are "128-small.bmp" and then "128.bmp".
    name = base;
    name.Append(fallback);
    return LoadPalettePicture(paletteFolder, name);
}

}  // namespace

TULEobject LoadPalettePicture(FolderItemImp* paletteFolder, const EncodedString& fileName)
{
    ItemPointer file = FindPaletteFile(paletteFolder, fileName);
    if (!file)
        return nullptr;
    ItemBytes contents;
    if (contents.ReadFrom(file.get()) != ItemBytes::Result::Read)
        return nullptr;
    std::optional<PaletteBitmap> bitmap = DecodePaletteBitmap(contents.Bytes(), contents.Length());
    auto build = HostService::TULEBuildPictureFromBuffer();
    if (!bitmap || !build)
        return nullptr;
    // The row length is width × 3 because the decoder strips the file's row padding: 16 pixels
    // take 48 bytes.
    return build(bitmap->width, bitmap->height, 1, bitmap->rgb.data(), bitmap->width * 3);
}

ControlPalettePictures LoadControlPalettePictures(const PluginDefinition& definition,
                                                  const ControlRecord& control)
{
    ControlPalettePictures pictures;
    if (!definition.package || !definition.mPluginFolder)
        return pictures;
    ItemPointer resources = ChildOf(definition.mPluginFolder.get(), "IDE Resources");
    if (!IsFolder(resources))
        return pictures;
    ItemPointer palette = ChildOf(resources.get(), "Controls Palette");
    if (!IsFolder(palette))
        return pictures;
    const EncodedString base = EncodedString::FromInteger(control.toolbarPicture);
    // Icon and mask are looked up independently, so one can be null while the other is set, or
    // come from a different naming scheme.
    pictures.icon = LoadEither(palette.get(), base, "-small.bmp", ".bmp");
    pictures.mask = LoadEither(palette.get(), base, "-smallmask.bmp", "mask.bmp");
    return pictures;
}
