/*
 * Builds the target list on first call, so static initialisers can add to it in whatever order
 * they run.
 */
#include "FuzzTarget.h"

std::vector<FuzzTarget>& FuzzTargets()
{
    static std::vector<FuzzTarget> targets;
    return targets;
}
