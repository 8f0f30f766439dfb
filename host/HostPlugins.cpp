// Loading plug-in libraries and running their entry point against the host's resolver.
#include "HostInternal.h"

namespace tarnhost {

bool LoadPlugin(const std::wstring& path, std::string* error)
{
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library) {
        if (error)
            *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return false;
    }
    using Entry = void (*)(Resolver);
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, "TULEPluginMain")));
    if (!entry) {
        FreeLibrary(library);
        if (error)
            *error = "no TULEPluginMain export";
        return false;
    }
    detail::State().libraries.push_back(library);
    entry(HostResolver());
    return true;
}

}  // namespace tarnhost
