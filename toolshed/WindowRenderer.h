// `WindowRenderer`: draws a Windows window frame around a content area into a new host Picture
// and converts between a window's frame and content rectangles. Every instance holds one use of
// the visual styles binding (VisualStyles.h) from construction to destruction.
#pragma once

#include "PluginRecords.h"

ClassRecord* WindowRendererClassRecord();
