/*
 * Builds the table on the first call and returns that same table afterwards.
 */
#include "ToolshedSystemCalls.h"

ToolshedSystemCallTable& ToolshedSystemCalls()
{
    static ToolshedSystemCallTable sTable;
    return sTable;
}
