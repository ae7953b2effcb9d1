// The console keyboard: a non-blocking test for a waiting key and a key read without echo.
#pragma once

// Puts a terminal on standard input into unbuffered, no-echo mode and arranges for its
// settings to come back on every exit path (normal exit, Ctrl-C, SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE).
// Without a terminal nothing changes and no key is ever waiting.
void console_open();

// Gives the terminal its settings back; safe to call more than once.
void console_restore();

// True when a key can be read without waiting.
bool console_key_waiting();

// Reads one key without echo and returns its code (27 for Escape). A function or cursor key
// arrives as an escape sequence (Escape, then '[' or 'O', ...); it is swallowed whole and reads
// as 0, so that only the Escape key itself ends playback. Returns 0 when nothing could be read.
int console_read_key();
