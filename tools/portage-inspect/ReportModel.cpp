/*
 * Picks the Win32 target and its library out of the model's definitions: Win32Libraries asks
 * HasWin32 first and takes the name from Win32LibraryName only where the target is present.
 */
#include "ReportModel.h"

namespace report {

bool Definition::HasWin32() const
{
    for (const Target& target : targets)
        if (target.name == kTargetNames[kWin32Target])
            return target.present.value_or(false);
    return false;
}

std::string Definition::Win32LibraryName() const
{
    for (const Library& library : libraries)
        if (library.target == kWin32Target)
            return library.name.value_or("");
    return "";
}

std::vector<std::string> Package::Win32Libraries() const
{
    std::vector<std::string> names;
    // A present target without a library entry or name adds "".
    for (const Definition& definition : definitions)
        if (!definition.nil && definition.HasWin32())
            names.push_back(definition.Win32LibraryName());
    return names;
}

}  // namespace report
