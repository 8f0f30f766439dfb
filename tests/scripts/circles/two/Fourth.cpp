#include "Fourth.h"
#include "../one/Fifth.h"
#include <windows.h>
#include "NotInTheTree.h"
