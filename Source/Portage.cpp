#include "Portage.h"

#include "HostServices.h"
#include "PortageCatalogue.h"
#include "PortageLoader.h"

namespace {

TULEobject sProjectFolder = nullptr;
TULEstring sDefaultFontName = nullptr;
int32_t sDefaultFontSize = 0;

PortageLoader*& LoaderSlot(TULEobject portage)
{
    return *reinterpret_cast<PortageLoader**>(reinterpret_cast<char*>(portage) + sPortageClass.dataOffset);
}

void ConstructPortage(TULEobject self) { LoaderSlot(self) = new PortageLoader(); }

void DestroyPortage(TULEobject self)
{
    delete LoaderSlot(self);
    LoaderSlot(self) = nullptr;
}

void PortageSetProjFolder(TULEobject file)
{
    if (auto unlock = HostService::TULEUnlockObject())
        unlock(sProjectFolder);
    sProjectFolder = file;
    if (auto lock = HostService::TULELockObject())
        lock(file);
}

void PortageSetDefaultFontAndSize(TULEstring fontName, int32_t size)
{
    if (auto unlock = HostService::TULEUnlockString())
        unlock(sDefaultFontName);
    sDefaultFontName = fontName;
    if (auto lock = HostService::TULELockString())
        lock(fontName);
    sDefaultFontSize = size;
}

}  // namespace

ClassRecord sPortageClass = {
    .version = kPortageRecordVersion,
    .name = "Portage",
    .dataSize = 4,
    .constructor = ConstructPortage,
    .destructor = DestroyPortage};

MethodEntry sPortageSetProjFolderMethod = {
    .function = reinterpret_cast<TarnFunction>(PortageSetProjFolder),
    .declaration = "PortageSetProjFolder( file as FolderItem )"};

MethodEntry sPortageSetDefaultFontAndSizeMethod = {
    .function = reinterpret_cast<TarnFunction>(PortageSetDefaultFontAndSize),
    .declaration = "PortageSetDefaultFontAndSize( fontName as String, size as Integer )"};

PortageLoader* LoaderOf(TULEobject portage) { return portage ? LoaderSlot(portage) : nullptr; }

TULEobject PortageProjectFolder() { return sProjectFolder; }
TULEstring PortageDefaultFontName() { return sDefaultFontName; }
int32_t PortageDefaultFontSize() { return sDefaultFontSize; }
