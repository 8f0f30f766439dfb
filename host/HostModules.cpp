// Methods that no object carries: those of registered modules and the shared methods of
// registered classes, found by declaration among the entries the registration recorded.
#include "HostInternal.h"

namespace tarnhost {
namespace {

AnyFunction FindRegisteredMethod(Kind kind, const std::string& ownerName, const char* memberKind,
                                 const std::string& declaration)
{
    const detail::Signature wanted = detail::ParseDeclaration(declaration);
    for (const detail::RegisteredEntry& entry : detail::State().registrations) {
        if (entry.info.kind != kind || detail::Lower(entry.info.name) != detail::Lower(ownerName))
            continue;
        for (const Member& member : entry.info.members)
            if (member.kind == memberKind && detail::ParseDeclaration(member.text) == wanted)
                return member.function;
    }
    return nullptr;
}

}  // namespace

AnyFunction FindModuleMethod(const std::string& moduleName, const std::string& declaration)
{
    return FindRegisteredMethod(Kind::Module, moduleName, "method", declaration);
}

AnyFunction FindSharedMethod(const std::string& className, const std::string& declaration)
{
    return FindRegisteredMethod(Kind::Class, className, "sharedMethod", declaration);
}

}  // namespace tarnhost
