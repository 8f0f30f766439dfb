// Reaches the other folder, which reaches back into this one: a circle between folders only.
#include "../two/Fourth.h"
