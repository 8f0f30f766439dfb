// Includes Second.h, whose source includes this header back: a circle between files.
#pragma once
#include "Second.h"
