// What Ctrl-C and the other ways of ending the program from outside do to a file being written:
// the render's temporary file is removed, so that an interrupted render leaves nothing behind.
#pragma once

#include <string>

// Between hold and release an ending signal (Ctrl-C, ...) waits, so that a file can be created
// and handed to ending_signals_remove_file with no moment in which an ending would leave it.
void ending_signals_hold();
void ending_signals_release();
// From now on, an ending signal removes `path` before the program ends.
void ending_signals_remove_file(const std::string& path);
// An ending signal ends the program as usual again and removes nothing.
void ending_signals_forget_file();
