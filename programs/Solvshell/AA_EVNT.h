#pragma once
// The suite manager's event hook: its first stage sh4Phase (start phases 1000 to 1014,
// commands, timed actions, the settings events) and the second stage for what the first
// leaves unhandled.

#include "ui/MV_EVENT.h"

void sh4Hook(int16& code, int16& source, int16& handle, int16& result);
void sh4Phase(int16& code, int16& source, int16& handle, int16& result, bool& handled);
