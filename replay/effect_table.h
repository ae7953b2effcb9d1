// The one description of the pattern effects: per effect number, what it does on the row tick,
// what it does on the ticks after, and its name.
#pragma once

#include <cstdint>

#include "replay/effects.h"

// Effect numbers as the cells store them: 0..9, then A = 10 .. Z = 35.
enum Effect : uint8_t {
    EFFECT_ARPEGGIO = 0,
    EFFECT_PORTA_UP = 1,
    EFFECT_PORTA_DOWN = 2,
    EFFECT_TONE_PORTA = 3,
    EFFECT_VIBRATO = 4,
    EFFECT_TONE_PORTA_VOLUME_SLIDE = 5,
    EFFECT_VIBRATO_VOLUME_SLIDE = 6,
    EFFECT_TREMOLO = 7,
    EFFECT_SET_PANNING = 8,
    EFFECT_SAMPLE_OFFSET = 9,
    EFFECT_VOLUME_SLIDE = 10,       // A
    EFFECT_POSITION_JUMP = 11,      // B
    EFFECT_SET_VOLUME = 12,         // C
    EFFECT_PATTERN_BREAK = 13,      // D
    EFFECT_EXTENDED = 14,           // E, by the parameter's high nibble
    EFFECT_SET_SPEED = 15,          // F
    EFFECT_SET_GLOBAL_VOLUME = 16,  // G
    EFFECT_GLOBAL_VOLUME_SLIDE = 17, // H
    EFFECT_KEY_OFF = 20,            // K
    EFFECT_SET_ENVELOPE_POSITION = 21, // L
    EFFECT_PANNING_SLIDE = 25,      // P
    EFFECT_MULTI_RETRIG = 27,       // R
    EFFECT_TREMOR = 29,             // T
    EFFECT_EXTRA_FINE_PORTA = 33,   // X
    EFFECT_COUNT = 36,
};

struct EffectActions {
    RowAction row;   // null: nothing on the row tick
    TickAction tick; // null: nothing on the later ticks
    const char* name;
};

// Indexed by effect number; the numbers no effect uses have no actions.
extern const EffectActions EFFECT_TABLE[EFFECT_COUNT];
// The extended effects E0x..EFx, indexed by the parameter's high nibble.
extern const EffectActions EXTENDED_EFFECT_TABLE[16];

// The actions of effect number `effect`; null beyond the table.
inline const EffectActions* effect_actions(uint8_t effect) {
    return effect < EFFECT_COUNT ? &EFFECT_TABLE[effect] : nullptr;
}
