/*
 * Switches the C runtime's two output descriptors to untranslated mode, which affects whatever is
 * written afterwards.
 */
#include "ToolStreams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

void UseLfLineEndings()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}
