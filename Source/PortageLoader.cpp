/*
 * Leaves the release of all that a loader holds to its members' own destructors.
 */
#include "PortageLoader.h"

PortageLoader::~PortageLoader() = default;
