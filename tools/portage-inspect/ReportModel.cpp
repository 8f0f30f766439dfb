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

}  // namespace report
