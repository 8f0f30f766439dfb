#include "HostInternal.h"

namespace tarnhost::detail {
namespace {

const ServiceTable& Services()
{
    static const ServiceTable table = [] {
        ServiceTable services;
        AddObjectServices(services);
        AddStringServices(services);
        AddRegistrationServices(services);
        AddMemberServices(services);
        AddBuiltinServices(services);
        AddArrayServices(services);
        AddPictureServices(services);
        AddGraphicsServices(services);
        AddWindowServices(services);
        AddDesktopServices(services);
        return services;
    }();
    return table;
}

void* Resolve(const char* serviceName)
{
    if (!serviceName)
        return nullptr;
    std::string name(serviceName);
    ++State().lookups[name];
    if (State().withheld.count(name))
        return nullptr;
    auto found = Services().find(name);
    return found == Services().end() ? nullptr : found->second;
}

}  // namespace
}  // namespace tarnhost::detail

namespace tarnhost {

Resolver HostResolver() { return detail::Resolve; }

void Withhold(const std::string& serviceName) { detail::State().withheld.insert(serviceName); }

void WithholdNothing() { detail::State().withheld.clear(); }

int Lookups(const std::string& serviceName)
{
    auto& lookups = detail::State().lookups;
    auto found = lookups.find(serviceName);
    return found == lookups.end() ? 0 : found->second;
}

std::vector<std::string> ServiceNames()
{
    std::vector<std::string> names;
    for (const auto& [name, address] : detail::Services())
        names.push_back(name);
    return names;
}

}  // namespace tarnhost
