#include "HostFolderItem.h"

#include <cstring>

#include "FolderItemImp/FolderItemImpWin32.h"
#include "HostServices.h"
#include "HostStringData.h"
#include "TULEstring.h"

FolderItemImp* HostFolderItemToFile(TULEobject location)
{
    auto getString = HostService::TULEGetPropValueString();
    TULEstring nativePath = nullptr;
    if (!location || !getString || !getString(location, "NativePath", &nativePath) || !nativePath)
        return nullptr;
    HostStringData holder(nativePath, HostStringData::AdoptReference);
    // The bytes keep the tag of the copy, so that a path outside ASCII reaches Windows intact.
    const char* bytes = holder.Bytes();
    int32_t length = bytes ? static_cast<int32_t>(strnlen(bytes, holder.Length())) : 0;
    EncodedString path = EncodedString::Create(bytes, holder.Data().encoding, length);
    return new FolderItemImpWin32(path, false);
}
