/*
 * Keeps the project folder and default font set by the IDE in process-wide variables, shared by
 * all callers of the getters.
 */
#include "PortageSettings.h"

#include "HostEntry.h"
#include "HostReferences.h"
#include "PortageCatalogue.h"

namespace {

TULEobject sProjectFolder = nullptr;
TULEstring sDefaultFontName = nullptr;
int32_t sDefaultFontSize = 0;

void PortageSetProjFolder(TULEobject file)
{
    // SetObjectField takes over a reference, so one is added for it first. Retaining before
    // replacing also keeps the folder alive when the same object is set again.
    RetainHostObject(file);
    SetObjectField(sProjectFolder, file);
}

void PortageSetDefaultFontAndSize(TULEstring fontName, int32_t size)
{
    RetainHostString(fontName);
    SetStringField(sDefaultFontName, fontName);
    sDefaultFontSize = size;
}

}  // namespace

MethodEntry sPortageSetProjFolderMethod = {.function = HostEntryAddress<PortageSetProjFolder>(),
                                           .declaration = "PortageSetProjFolder( file as FolderItem )"};

MethodEntry sPortageSetDefaultFontAndSizeMethod = {
    .function = HostEntryAddress<PortageSetDefaultFontAndSize>(),
    .declaration = "PortageSetDefaultFontAndSize( fontName as String, size as Integer )"};

// These getters add no reference: the result belongs to the variable and may be released by the
// next set call. Before the first one they give null, or 0 for the size.
TULEobject PortageProjectFolder() { return sProjectFolder; }
TULEstring PortageDefaultFontName() { return sDefaultFontName; }
int32_t PortageDefaultFontSize() { return sDefaultFontSize; }
