/*
 * Makes host arrays through the host's own array service, fetched on each call.
 */
#include "HostValues.h"

#include "HostServices.h"

TULEobject NewEmptyHostArray(int32_t elementKind)
{
    auto create = HostService::RuntimeArrayCreateSingleDimBoundedArray();
    return create ? create(elementKind, -1) : nullptr;
}
