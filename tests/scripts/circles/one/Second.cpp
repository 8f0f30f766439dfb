#include "Second.h"
#include "First.h"
