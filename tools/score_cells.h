// The customary tracker notation of one pattern cell, "C#4 01 40 A0F", read into a Cell.
#pragma once

#include <string>
#include <string_view>

#include "module/song.h"

// Each reader takes one field of a cell; on failure it returns false and says why in `error`.
//   note:       C-0 .. B-7 (a sharp is written C#4), "===" key-off, "---" or "..." none
//   instrument: two hex digits 01..80, ".." none
//   volume:     two hex digits 00..40 set the volume; otherwise a symbol and a hex digit:
//               -y slide down, +y slide up, Dy fine down, Uy fine up, Sy vibrato speed,
//               Vy vibrato depth, Py set panning, Ly pan left, Ry pan right, My tone portamento;
//               ".." none
//   effect:     effect digit or letter (0-9, A-Z) and two hex digits, "..." none
bool score_note(std::string_view text, uint8_t& note, std::string& error);
bool score_instrument_number(std::string_view text, uint8_t& instrument, std::string& error);
bool score_volume_column(std::string_view text, uint8_t& volume, std::string& error);
bool score_effect(std::string_view text, uint8_t& effect, uint8_t& param, std::string& error);

// A whole cell: the four fields separated by blanks, or nothing at all for an empty cell.
bool score_cell(std::string_view text, Cell& cell, std::string& error);

// A word as error messages show it: in single quotes.
std::string quoted(std::string_view text);
