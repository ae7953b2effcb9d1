// What Ctrl-C and the other ways of ending the program from outside do to a file being written
// under a temporary name: it is removed first, so that an interrupted program leaves nothing
// behind. (A file that has no name until it is complete needs none of this.)
#pragma once

#include <string>

// Between hold and release an ending signal (Ctrl-C, ...) waits, so that a file can be created
// and handed to ending_signals_remove_file, or named and moved into place, with no moment in
// which an ending would leave it.
void ending_signals_hold();
void ending_signals_release();
// From now on, a signal that ends the program removes `path` first (one file at a time). A
// signal the caller set to be ignored stays ignored.
void ending_signals_remove_file(const std::string& path);
// The signals do what they did before ending_signals_remove_file, and remove nothing.
void ending_signals_forget_file();
