// The library-header pre-check on any bytes: a result that is valid or says why not.
#include "FuzzTarget.h"
#include "LibraryImage.h"
#include "MemoryStream.h"

TARN_FUZZ_TARGET(library_image)
{
    MemoryStream stream(std::vector<uint8_t>(data, data + size));
    const LibraryImage image = ReadLibraryImage(stream);
    if (!image.valid && image.problem.empty())
        __builtin_trap();
    MachineName(image.machine);
}
