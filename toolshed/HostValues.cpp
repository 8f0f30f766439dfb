#include "HostValues.h"

#include "HostServices.h"

TULEstring BuildHostString(std::string_view bytes, uint32_t encoding) {
  auto build = HostService::TULEBuildStringWithEncoding();
  return build ? build(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding) : nullptr;
}

TULEobject NewEmptyHostArray(int32_t elementKind) {
  auto create = HostService::RuntimeArrayCreateSingleDimBoundedArray();
  return create ? create(elementKind, -1) : nullptr;
}

void RetainHostObject(TULEobject object) {
  if (!object) return;
  if (auto lock = HostService::TULELockObject()) lock(object);
}

void ReleaseHostObject(TULEobject object) {
  if (!object) return;
  if (auto unlock = HostService::TULEUnlockObject()) unlock(object);
}

void ReleaseHostString(TULEstring s) {
  if (!s) return;
  if (auto unlock = HostService::TULEUnlockString()) unlock(s);
}
