#include "HostStringCopy.h"

#include "HostServices.h"
#include "HostStringData.h"

#include <cstdlib>

HostStringCopy::HostStringCopy(TULEstring s, uint32_t encoding)
{
    if (s && GetHostStringData(s, encoding, &mData))
        mHasBytes = true;
    else
        mData = PluginStringData{};
}

HostStringCopy::~HostStringCopy()
{
    if (!mHasBytes)
        return;
    if (auto dispose = HostService::PluginDisposeStringData())
        dispose(&mData);
    else
        std::free(mData.bytes);
}
