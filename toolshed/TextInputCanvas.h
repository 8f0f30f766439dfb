// `TextInputCanvas`: a control that owns no text but turns keyboard, character, mouse and focus
// input into events and editing commands named by selector strings ("moveWordLeft:"), which the
// IDE's own editor code handles. The record declares the control's 22 events, its 2 methods, its
// behaviour callbacks and the 97 command selector constants.
#pragma once

#include "PluginRecords.h"

ControlRecord* TextInputCanvasControlRecord();
