// The key codes of platform/console.h for Win32 console key events.
#pragma once

#include <windows.h>

// The code a key event reads as: KEY_ESCAPE, KEY_UP ... KEY_LEFT, or the character typed when
// it fits in a byte. 0 for an event that is no key to hand out: a key released, a modifier or
// function key alone, or a character above 0xFF (which would read as a cursor key's code).
int console_key_code(const KEY_EVENT_RECORD& event);
