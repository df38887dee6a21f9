#pragma once
// The tip server's event hook: delayed actions (120), commands (130) and its start-up
// event (1200); every other code does nothing.

#include "ui/MV_EVENT.h"

void flhHook(int16& code, int16& source, int16& handle, int16& result);
