// Loading plug-in libraries and running their entry point against the host's resolver.
#include "HostInternal.h"

namespace tarnhost {

// Loads a plug-in library, hands its entry point the host's resolver and records the handle; a
// library without the entry point is unloaded again. The error text is optional.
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

std::wstring BesideProgram(const std::wstring& name)
{
    wchar_t program[MAX_PATH] = {};
    std::wstring path(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
    // Keeps the separator. Without one, npos + 1 wraps to 0 and the name stands alone.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

}  // namespace tarnhost
