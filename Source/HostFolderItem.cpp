/*
 * Converts between the host's folder objects and file objects by way of their paths. One direction
 * reads the object's NativePath, the other runs a FolderItem constructor on the file's
 * AlternatePath. Both return null on failure.
 */
#include "HostFolderItem.h"

#include <cstring>

#include "EncodedHostString.h"
#include "FolderItemImp/FolderItemImpWin32.h"
#include "HostObjectFields.h"
#include "HostServices.h"
#include "HostStringData.h"
#include "PluginRuntimeError.h"
#include "ReportSources.h"
#include "TULEstring.h"

FolderItemImp* HostFolderItemToFile(TULEobject location)
{
    auto getString = HostService::TULEGetPropValueString();
    TULEstring nativePath = nullptr;
    if (!location || !getString || !getString(location, "NativePath", &nativePath) || !nativePath)
        return nullptr;
    // The holder takes over the getter's reference and must outlive the use of bytes below.
    HostStringData holder(nativePath, HostStringData::AdoptReference);
    // The bytes keep the tag of the copy, so that a path outside ASCII reaches Windows intact.
    const char* bytes = holder.Bytes();
    // The path ends at the first NUL: ten bytes with a NUL at index 7 give length 7.
    int32_t length = bytes ? static_cast<int32_t>(strnlen(bytes, holder.Length())) : 0;
    EncodedString path = EncodedString::Create(bytes, holder.Data().encoding, length);
    return new FolderItemImpWin32(path, false);
}

TULEobject FileToHostFolderItem(FolderItemImp* file)
{
    static HostLookupOnce sFolderItemClass(HostLookupOnce::Kind::ClassReference, "FolderItem");
    if (!file)
        return nullptr;
    // Owns the new object, so the early return below releases it; Take at the end hands that
    // reference to the caller.
    HostObjectReference object(NewHostObject(sFolderItemClass));
    if (!object)
        return nullptr;
    using Constructor = void (*)(TULEobject self, TULEstring path, int32_t type);
    auto loadMethod = HostService::TULELoadObjectMethod();
    auto construct = reinterpret_cast<Constructor>(
        loadMethod ? loadMethod(object.Get(), "Constructor(path as string, type as integer)") : nullptr);
    if (!construct) {
        PluginRuntimeError(kPortageSource, __LINE__, "constructor");
        return nullptr;
    }
    HostStringReference path(ToHostString(file->AlternatePath()));
    construct(object.Get(), path.Get(), 3);
    return object.Take();
}
