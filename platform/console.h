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

constexpr int KEY_ESCAPE = 27;
// Codes of the cursor keys, above every byte.
constexpr int KEY_UP = 0x100;
constexpr int KEY_DOWN = 0x101;
constexpr int KEY_RIGHT = 0x102;
constexpr int KEY_LEFT = 0x103;

// Reads one key without echo and returns its code (27 for Escape). A function or cursor key
// arrives as an escape sequence (Escape, then '[' or 'O', ...); it is swallowed whole, so that
// only the Escape key itself reads as 27: the cursor keys read as KEY_UP ... KEY_LEFT, every
// other sequence as 0. Returns 0 when nothing could be read.
int console_read_key();

// Waits up to `timeout_ms` for a key (without a terminal: simply waits); true when one waits.
bool console_wait_key(int timeout_ms);

// Whether standard input is a terminal that keys can come from (after console_open).
bool console_has_keys();

// Whether standard output is a terminal, and its width in columns (80 when unknown).
bool console_output_is_terminal();
int console_width();
