// Reading a score text into a Score, with the line and reason of the first mistake.
#pragma once

#include <string_view>

#include "tools/score.h"

// The score is a list of lines; a word starting with '#' begins a comment. Settings:
//   title "name"                  module name, at most 20 characters
//   channels N                    1..32 cells per row
//   speed N, bpm N                initial ticks per row (1..31) and BPM (32..255)
//   restart N                     order position the song goes on from after its end (0)
//   frequencies linear|amiga      the period table (linear)
//   order P P P ...               pattern numbers; several order lines add up
// Instruments, numbered 1, 2, 3 ... in order, each followed by its properties:
//   instrument N "name"
//     length N                    a silent sample of N 16-bit values (0: no sample), or
//     slot S [first N/D] [less K] the sample is render slot S's sound (its first N/D), K values
//                                 fewer; its length is the slot's, known once it is rendered
//     volume N, panning N         default volume 0..64 and panning 0..255
//     relative N, finetune N      semitones, and 1/128 semitones, added to every note
//     loop none | forward S L | pingpong S L     loop start and loop length in samples
//                                 (L 'rest': from S to the sample's end)
//     volume_envelope T:V T:V ... [sustain K] [loop A B]    points (tick:value), indices from 0
//     panning_envelope ...        the same for panning (value 32 is the centre)
//     vibrato sine|square|rampdown|rampup SWEEP DEPTH RATE
//     fadeout N                   0..4095 taken per tick after key-off (out of 32768)
// Patterns, numbered 0, 1, 2 ... in order, each followed by its rows, numbered from 00:
//   pattern N
//     00 | C-4 01 40 ... | --- .. .. A0F | ...
// Cells are written as score_cells.h describes; cells missing at the end of a row are empty.
bool score_parse(std::string_view text, Score& score, ScoreError& error);
