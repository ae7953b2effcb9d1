// The 32 op bytes of the render program, one row each: parameter counts, extra stream data,
// length rule, the slots they read, whether they use the delay lines, the steps that run them,
// their cost, name and parameters. Each op's parameter list comes first, the table after them.
#include "synth/op_table.h"

#include "synth/action_steps.h"
#include "synth/generators/effects.h"
#include "synth/generators/filters.h"
#include "synth/generators/note_sequencer.h"
#include "synth/generators/slot_transforms.h"
#include "synth/generators/sound_generators.h"
#include "synth/precomputed_tables.h"

namespace {

using enum LengthRule;
using enum ParameterPlace;
using enum ParameterKind;

// The parameters column: what each value an op takes from the streams is called in the text form
// of programs, how it is written, and what it does.

constexpr OpParameter real(const char* name, uint8_t i, const char* unit, const char* meaning) {
    // This is a float the text must give. neutral, low and high stay 0, since the range belongs to
    // integers. The braces follow OpParameter's field order (name, place, index, kind, optional,
    // neutral, low, high, unit, meaning, choices), so reordering the struct means changing every
    // helper here.
    return {name, float_param, i, number, false, 0.0f, 0, 0, unit, meaning, {}};
}
constexpr OpParameter real_or(const char* name, uint8_t i, float neutral, const char* unit,
                              const char* meaning) {
    // When the text leaves this optional float out, it takes `neutral`. Most neutrals below leave
    // the sound unbent, e.g. shape 0.5, where shaped_oscillator_shape returns v itself, or gain 1.
    return {name, float_param, i, number, true, neutral, 0, 0, unit, meaning, {}};
}
constexpr OpParameter unused_real(const char* name, uint8_t i) {
    // A float that the op's count makes the stream carry but that its operation ignores, e.g.
    // NOISE's fparam[1], which generate_noise never reads. It is optional with neutral 0, since
    // any value gives the same sound.
    return {name, float_param, i, number, true, 0.0f, 0, 0, "", "read, and without effect", {}};
}
constexpr OpParameter whole(const char* name, uint8_t i, int32_t low, int32_t high,
                            const char* unit, const char* meaning) {
    // A required byte written as a whole number and limited to low..high, e.g. the sequencer's
    // channels 1..16 or the chorus's voices 1..6.
    return {name, byte_param, i, integer, false, 0.0f, low, high, unit, meaning, {}};
}
constexpr OpParameter unused_byte(const char* name, uint8_t i) {
    // The byte form of unused_real: any byte 0..255 is allowed, and 0 is taken when it is left
    // out.
    return {name, byte_param, i, integer, true, 0.0f, 0, 255, "", "read, and without effect", {}};
}
constexpr OpParameter pitch(uint8_t i) {
    // A required note byte. The meaning's figures agree with synth_note_to_hz, 440 * 2^((note -
    // 57) / 12): note 48 gives 440 * 2^(-0.75) ≈ 261.63 Hz.
    return {"note", byte_param, i,   note,   false,
            0.0f,   0,          255, "note", "the pitch: C-4 (48) is 261.63 Hz, A-4 (57) 440 Hz",
            {}};
}
constexpr OpParameter source_slot(const char* name, uint8_t i, const char* meaning) {
    // A required slot byte, 1..19; 0 is outside the range. mix_source is the form that admits 0 as
    // none.
    return {name, byte_param, i, slot, false, 0.0f, 1, 19, "slot", meaning, {}};
}
constexpr OpParameter mix_source(const char* name, uint8_t i) {
    // An optional slot byte whose neutral 0 means none. transform_mix skips every bparam[k] equal
    // to 0, so a source left out adds nothing, whatever its gain.
    return {name, byte_param, i,  slot_or_none, true,
            0.0f, 0,          19, "slot",       "a slot to mix in, or none",
            {}};
}
constexpr OpParameter mode(const char* name, uint8_t i, std::span<const ParameterChoice> words,
                           const char* meaning) {
    // A required byte named by one of `words`. The range stays 0..255, so a number without a word
    // is still accepted; this is why several meanings below say what any other number does.
    return {name, byte_param, i, choice, false, 0.0f, 0, 255, "", meaning, words};
}
constexpr OpParameter count(uint8_t i) {
    // The byte that holds a curve's point count. It has no name or meaning and is never written,
    // since the curve's points give the count. It still keeps its byte's place, e.g. the bparam[1]
    // that the breakpoint generators pass with curve_a.
    return {"", byte_param, i, point_count, false, 0.0f, 0, 255, "", "", {}};
}
constexpr OpParameter curve_of(const char* name, uint8_t which, const char* meaning) {
    // `which` picks the breakpoint table by ParameterPlace::curve's numbering, using CURVE_A to
    // CURVE_C below. The unit x:y is how its points are written.
    return {name, ParameterPlace::curve, which, points, false, 0.0f, 0, 0, "x:y", meaning, {}};
}
constexpr OpParameter stream_int(const char* name, uint8_t i, int32_t low, int32_t high,
                                 const char* unit, const char* meaning) {
    // A required value from the int stream, iparam[index], with its own range. Tempo and crop's
    // two bounds use it.
    return {name, int_param, i, integer, false, 0.0f, low, high, unit, meaning, {}};
}

// The three curve indices match ParameterPlace::curve: 0 is curve_a, 1 curve_b, 2 curve_c.
constexpr uint8_t CURVE_A = 0;
constexpr uint8_t CURVE_B = 1;
constexpr uint8_t CURVE_C = 2;
// The largest int32_t. It is the tempo's upper bound, and crop's two bounds stop one below it.
constexpr int32_t INT_MAX32 = 2147483647;

// Value and word pairs for mode(); the text may use either form. The drum voice multiplies its
// tone and noise by these bytes, so a number other than 1 scales the part rather than just
// switching it on.
constexpr ParameterChoice SWITCH[] = {{0, "off"}, {1, "on"}};
// generate_drum_voice makes the second pass only when bparam[3] is 0. So 0 is four-pole, and 1,
// like every other number, is two-pole.
constexpr ParameterChoice DRUM_SLOPE[] = {{0, "four-pole"}, {1, "two-pole"}};
constexpr ParameterChoice ROLL_OFF[] = {
    {0, "flat"}, {1, "inverse"}, {2, "inverse-square"}, {3, "logarithmic"}, {4, "none"}};
constexpr ParameterChoice SWEEP_MODE[] = {{0, "low-pass"}, {1, "high-pass"}};
constexpr ParameterChoice FEEDBACK_SIGN[] = {{0, "positive"}, {1, "inverted"}};

// Meaning strings shared by several parameters, so the reference repeats one wording.
constexpr const char* LENGTH = "the output's length";
constexpr const char* POSITION = "0..1 position";
// By the formula, p = 1 gives e^0, the full 22050 Hz, and p = 0 gives e^-6 of it, about 55 Hz.
constexpr const char* CUTOFF = "a cut-off: e^(6 (p - 1)) of 22050 Hz, 0 or less closes it";

// clang-format off
constexpr OpParameter DRUM_VOICE[] = {
    real("length", 0, "s", LENGTH),
    real("tone-frequency", 1, "Hz", "the tone's pitch before the tone envelope scales it"),
    real("tone-decay", 2, "s", "the tone envelope's fall from 1 to the sustain level"),
    real("tone-release", 3, "factor", "after the decay, the tone envelope's factor every 10000 samples"),
    real("tone-sustain", 4, "level", "the tone envelope's level at the end of the decay"),
    real("noise-attack", 5, "s", "the noise envelope's rise from 0 to 1"),
    real("noise-release", 6, "factor", "its square is the noise envelope's factor every 10000 samples after the attack"),
    real("low-pass", 7, POSITION, CUTOFF),
    real("high-pass", 8, POSITION, CUTOFF),
    real_or("low-pass-sweep", 9, 0.0f, "factor", "the low-pass cut-off is multiplied by 1 + this * noise envelope"),
    real_or("high-pass-sweep", 10, 0.0f, "factor", "the high-pass cut-off is multiplied by 1 + this * noise envelope"),
    real_or("resonance", 11, 0.0f, "0..1", "of both filters; 0 is none"),
    real("noise-level", 12, "gain", "the noise's gain"),
    real("tone-level", 13, "gain", "the tone's gain"),
    mode("tone", 0, SWITCH, "the tone sounds (a number multiplies it)"),
    mode("noise", 1, SWITCH, "the noise sounds (a number multiplies it)"),
    mode("tone-filtered", 2, SWITCH, "on: the tone goes through the filters and the clip; off: it is added after them"),
    mode("filter-slope", 3, DRUM_SLOPE, "four-pole filters (two passes) or two-pole ones (one pass; any other number)"),
};

constexpr OpParameter SHAPED_SINE[] = {
    real("length", 0, "s", LENGTH),
    real_or("warp", 1, 0.5f, "0..1", "bends the phase: 0.5 plain, 1 slow start and steep end, 0 the reverse"),
    real_or("shape", 2, 0.5f, "0..1", "bends the wave: 0.5 plain, 0 thinner (v^5), 1 fuller"),
    real_or("gain", 3, 1.0f, "gain", "the output's gain"),
    pitch(0),
};

// Row 0x05 counts 4 floats and 1 byte, but generate_noise reads only fparam[2] and fparam[3]. So
// fparam[1] and bparam[0] are listed as optional entries without effect.
constexpr OpParameter NOISE[] = {
    real("length", 0, "s", LENGTH),
    unused_real("unused-float-1", 1),
    real_or("shape", 2, 0.5f, "0..1", "bends the values: 0.5 plain, 0 thinner (v^5), 1 fuller"),
    real_or("gain", 3, 1.0f, "gain", "the output's gain"),
    unused_byte("unused-byte-0", 0),
};

// Floats 0..6 and bytes 0..2 match row 0x86's counts of 7 and 3. Byte 1 is the point count of
// curve A, which POINTS_A makes the stream carry. By the read point (5k - 3) / 320, harmonic 1
// reads the curve at 0.00625 and harmonic 63 at 0.975.
constexpr OpParameter WAVE_TABLE[] = {
    real("length", 0, "s", LENGTH),
    real("amplitude", 1, "gain", "of every harmonic"),
    real_or("phase-slope", 2, 0.0f, "half cycles", "harmonic k's ordered phase is k * this * pi"),
    real_or("phase-randomness", 3, 0.0f, "0..1", "0 ordered phases, 1 random ones"),
    real_or("comb-depth", 4, 0.0f, "0..1", "depth of a comb over the harmonics; 0 none"),
    real_or("comb-density", 5, 0.0f, "", "how fast the comb runs over the harmonics"),
    real_or("comb-offset", 6, 0.0f, "cycles", "where the comb starts"),
    pitch(0),
    count(1),
    mode("roll-off", 2, ROLL_OFF, "harmonic k's weight: 0.15 (flat), 0.5/k (inverse), 1/k^2 (inverse-square), 1/ln(100(k-1)+10) (logarithmic), 1 (none; any number above 3)"),
    curve_of("spectrum", CURVE_A, "the harmonics' envelope: harmonic k reads it at (5k - 3) / 320"),
};

// Three bytes and no floats, as row 0x07 counts them; tempo is the one value from the int stream.
// By the meanings, 120 BPM at speed 6 makes a row a quarter beat, 0.125 s.
constexpr OpParameter NOTE_SEQUENCER[] = {
    whole("channels", 0, 1, 16, "", "cells per row"),
    whole("rows", 1, 0, 255, "", "the sequence's length in rows"),
    whole("speed", 2, 1, 255, "ticks", "ticks per row; 24 ticks make a beat"),
    stream_int("tempo", 0, 1, INT_MAX32, "BPM", "beats per minute"),
};

// transform_copy outputs sample n of the slot in bparam[0]. Past that slot's end, slot_sample
// gives 0.
constexpr OpParameter COPY[] = {
    source_slot("source", 0, "the slot copied"),
};

// transform_mix pairs fparam[k] with bparam[k], so gain-k and source-k must share index k - 1. Row
// 0x09's counts of 8 and 8 cover every pair. Every source defaults to none and every gain to 1, so
// naming two sources sums those two at unity.
constexpr OpParameter MIX[] = {
    real_or("gain-1", 0, 1.0f, "gain", "of source-1"),
    real_or("gain-2", 1, 1.0f, "gain", "of source-2"),
    real_or("gain-3", 2, 1.0f, "gain", "of source-3"),
    real_or("gain-4", 3, 1.0f, "gain", "of source-4"),
    real_or("gain-5", 4, 1.0f, "gain", "of source-5"),
    real_or("gain-6", 5, 1.0f, "gain", "of source-6"),
    real_or("gain-7", 6, 1.0f, "gain", "of source-7"),
    real_or("gain-8", 7, 1.0f, "gain", "of source-8"),
    mix_source("source-1", 0), mix_source("source-2", 1), mix_source("source-3", 2),
    mix_source("source-4", 3), mix_source("source-5", 4), mix_source("source-6", 5),
    mix_source("source-7", 6), mix_source("source-8", 7),
};

// Shared by rows 0x8a to 0x8c. Their generators read fparam[1] as gain and bparam[1] as curve_a's
// point count, but never fparam[2], so the third float is listed without effect.
constexpr OpParameter DRAWN_WAVE[] = {
    real("length", 0, "s", LENGTH),
    real_or("gain", 1, 1.0f, "gain", "the output's gain"),
    unused_real("unused-float-2", 2),
    pitch(0),
    count(1),
    curve_of("wave", CURVE_A, "one cycle of the wave over phase 0..1"),
};

// Row 0x8d uses the same places as DRAWN_WAVE. Here fparam[2] is the width that
// generate_breakpoint_blur passes on.
constexpr OpParameter BLURRED_WAVE[] = {
    real("length", 0, "s", LENGTH),
    real_or("gain", 1, 1.0f, "gain", "the output's gain"),
    real("blur", 2, "cycles", "the width of the window the wave is averaged over"),
    pitch(0),
    count(1),
    curve_of("wave", CURVE_A, "one cycle of the wave over phase 0..1"),
};

// Two floats and four bytes, as row 0x4e counts them. Bytes 1 to 3 are the point counts of the
// three curves that POINTS_CBA makes the stream carry, listed here C, B, A.
constexpr OpParameter RESONATOR[] = {
    real("damping", 0, "level", "the damping's strength (e^(9 (l - 1)))"),
    real("stiffness", 1, "level", "the spring's strength (e^(9 (l - 1)))"),
    unused_byte("unused-byte-0", 0),
    count(1),
    count(2),
    count(3),
    curve_of("restoring-force", CURVE_C, "the spring's force against the position, on a signed 9 e-fold level scale"),
    curve_of("damping-curve", CURVE_B, "the damping against the speed, on a signed 6 e-fold level scale"),
    curve_of("input-transfer", CURVE_A, "shapes the input, on a signed 6 e-fold level scale"),
};

// Ten floats and no bytes, as row 0x0f counts them; the row's decode step turns the levels into
// the equaliser's kernel. By level-1's formula, which holds for every band, L = 150 gives
// 100^(-0.25) - 0.01 ≈ 0.306.
constexpr OpParameter EQUALISER[] = {
    real("level-1", 0, "level", "below 50 Hz; level L gives the gain 100^((L - 200) / 200) - 0.01: 200 is 0.99, 100 is 0.09, 0 silence"),
    real("level-2", 1, "level", "50 to 125 Hz"),
    real("level-3", 2, "level", "125 to 250 Hz"),
    real("level-4", 3, "level", "250 to 500 Hz"),
    real("level-5", 4, "level", "500 Hz to 1 kHz"),
    real("level-6", 5, "level", "1 to 2 kHz"),
    real("level-7", 6, "level", "2 to 4 kHz"),
    real("level-8", 7, "level", "4 to 8 kHz"),
    real("level-9", 8, "level", "8 to 16 kHz"),
    real("level-10", 9, "level", "above 16 kHz"),
};

// Five floats, two bytes and curve A, as row 0x50 counts them, with byte 1 as the curve's point
// count. The band edges use the same e^(6 (p - 1)) scale as the drum voice's cut-offs.
constexpr OpParameter BAND_COMPRESSOR[] = {
    real("detector-gain", 0, "gain", "scales the band's whole magnitude as the detector follows it"),
    real("detector-hold", 1, "level", "1 holds the detector's peak, lower values release it"),
    real("low-pass", 2, POSITION, "the band's upper edge, e^(6 (p - 1)) of 22050 Hz"),
    real("high-pass", 3, POSITION, "the band's lower edge, e^(6 (p - 1)) of 22050 Hz"),
    real_or("gain", 4, 1.0f, "gain", "the output's gain"),
    unused_byte("unused-byte-0", 0),
    count(1),
    curve_of("level-curve", CURVE_A, "the band's level out against its level in, on a 6 e-fold level scale; acts once the band reaches full scale"),
};

// Row 0x51 counts three floats and two bytes; byte 1 is curve A's point count. The band edges are
// worded as in the compressor.
constexpr OpParameter BAND_WAVESHAPER[] = {
    real("low-pass", 0, POSITION, "the band's upper edge, e^(6 (p - 1)) of 22050 Hz"),
    real("high-pass", 1, POSITION, "the band's lower edge, e^(6 (p - 1)) of 22050 Hz"),
    real_or("gain", 2, 1.0f, "gain", "the output's gain"),
    unused_byte("unused-byte-0", 0),
    count(1),
    curve_of("transfer", CURVE_A, "the band's value out against its value in, on a signed 6 e-fold level scale"),
};

// Six floats and one byte, as row 0x52 counts them. Its lines column is true, so it is one of the
// ops that use the delay lines.
constexpr OpParameter CHORUS[] = {
    real("depth", 0, "ms", "how far each voice's delay wanders"),
    real("spacing", 1, "ms", "voice i's delay is i times this"),
    real("gain-wander", 2, "0..1", "each voice's gain wanders between 1 - this and 1 + this / 2"),
    real("wander-range", 3, "", "the range of the wandering walks, 0.2 or more"),
    real_or("feedback", 4, 0.0f, "gain", "of the voices' mean fed back into the line"),
    real("wet", 5, "0..1", "the voices' share of the output"),
    whole("voices", 0, 1, 6, "", "how many voices"),
};

// Row 0x53's five floats. By the wet formula, wet 1 gives half the input and half the delayed
// signal, and wet 2 gives the delayed signal alone.
constexpr OpParameter FLANGER[] = {
    real("rate", 0, "Hz", "the sweep's rate"),
    real("shortest-delay", 1, "ms", "one end of the sweep"),
    real("longest-delay", 2, "ms", "the other end"),
    real_or("feedback", 3, 0.0f, "gain", "of the delayed signal fed back"),
    real("wet", 4, "0..2", "the delayed signal's share: out = (1 - wet/2) in + (wet/2) delayed"),
};

// Row 0x54's nine floats, no bytes. By comb-1's rates, a comb-1 of 10 ms gives combs 1 and 4
// delays of 371 and 441 samples.
constexpr OpParameter REVERB[] = {
    real("comb-1", 0, "ms", "first comb delay (combs 1 and 4 take 37.1 and 44.1 samples a ms)"),
    real("comb-2", 1, "ms", "second comb delay (combs 2 and 5)"),
    real("comb-3", 2, "ms", "third comb delay (combs 3 and 6)"),
    real("decay", 3, "ms", "the time the combs fall by 6 e-folds in"),
    real("loop-delay", 4, "ms", "the delay of the feedback loop"),
    real("low-pass", 5, POSITION, "the loop's low-pass: p^5 of 22050 Hz"),
    real("high-pass", 6, POSITION, "the loop's high-pass: p^5 of 22050 Hz"),
    real_or("added-decay", 7, 0.0f, "ms", "added to half the decay for the loop's feedback"),
    real("wet", 8, "0..1", "the reverb's share of the output"),
};

// The places follow transform_cross_modulate: fparam[4..7] feed synth_envelope, and fparam[1], [3]
// and [8] let the envelope shape rate, ring depth and level. At their neutral 0 each of those
// factors is 1 (e.g. rate_envelope = 0 * e + 1), so the envelope then does nothing. Rate-envelope
// -1 gives (-1 + 1) - (1 - e)(-1) = 1 - e, the envelope upside down.
constexpr OpParameter CROSS_MODULATION[] = {
    real("rate-depth", 0, "", "how far the modulator moves the target's playback rate"),
    real_or("rate-envelope", 1, 0.0f, "-1..1", "how much the envelope shapes the rate depth"),
    real("ring-depth", 2, "0..1", "how far the modulator ring-modulates the target"),
    real_or("ring-envelope", 3, 0.0f, "0..1", "how much the envelope shapes the ring depth"),
    real("attack", 4, "ms", "the envelope's rise"),
    real("decay", 5, "ms", "the envelope's fall to the sustain level"),
    real("sustain", 6, "level", "the envelope's level after the decay"),
    real("release", 7, "factor", "the envelope's factor every 10000 samples after the decay"),
    real_or("level-envelope", 8, 0.0f, "0..1", "how much the envelope shapes the output level"),
    real_or("gain", 9, 1.0f, "gain", "the output's gain"),
    source_slot("modulator", 0, "the slot that modulates the target"),
};

// The places follow start_grain and attempt_grain_start: 1..8 and 11..12 are drawn per grain, 9
// and 10 per interval (times 44.1 for samples), and 13 with the length places the start. At follow
// 1 the start is room * n / (length * 44100), which runs from 0 towards the room as n goes through
// the output.
constexpr OpParameter GRANULAR[] = {
    real("length", 0, "s", LENGTH),
    real("attack-from", 1, "ms", "grain attacks are drawn between attack-from and attack-to"),
    real("attack-to", 2, "ms", ""),
    real("decay-from", 3, "ms", "grain decays are drawn between decay-from and decay-to"),
    real("decay-to", 4, "ms", ""),
    real("rate-from", 5, "octaves", "grain playback rates are drawn between 2^rate-from and 2^rate-to"),
    real("rate-to", 6, "octaves", ""),
    real("glide-from", 7, "octaves", "the rate added over a grain is drawn between 2^glide-from and 2^glide-to"),
    real("glide-to", 8, "octaves", ""),
    real("interval-from", 9, "ms", "the time between grain starts is drawn between interval-from and interval-to"),
    real("interval-to", 10, "ms", ""),
    real("grain-gain-from", 11, "gain", "grain gains are drawn between grain-gain-from and grain-gain-to"),
    real("grain-gain-to", 12, "gain", ""),
    real_or("follow", 13, 0.0f, "0..1", "0 grains start anywhere, 1 they move through the target with the output"),
    real_or("gain", 14, 1.0f, "gain", "the output's gain"),
};

// transform_prepare_envelope turns fparam[0] into 10^(fparam[0] - 1) once, so the neutral 1 is
// unity gain. Byte 1 is curve A's point count; the curve is read at x = sample index / output
// length.
constexpr OpParameter ENVELOPE[] = {
    real_or("gain-exponent", 0, 1.0f, "decades", "the gain is 10^(this - 1): 1 unity, 2 ten times, 0 a tenth"),
    unused_byte("unused-byte-0", 0),
    count(1),
    curve_of("gain-curve", CURVE_A, "the gain along the slot, x from 0 (start) to 1 (end)"),
};

// transform_pitch_bend adds depth * curve + 1 to phase 0 every sample. Depth 0 therefore reads the
// target at 0, 1, 2 and so on, a plain copy. At depth 1, a curve value of 1 plays the target twice
// as fast.
constexpr OpParameter PITCH_BEND[] = {
    real("depth", 0, "", "the playback rate is 1 + depth * the curve"),
    unused_byte("unused-byte-0", 0),
    count(1),
    curve_of("bend-curve", CURVE_A, "the bend along the slot, x from 0 (start) to 1 (end)"),
};

// No floats and three bytes, as row 0x59 counts them. Byte 0 selects the filter, and bytes 1 and 2
// are the point counts of the two curves that POINTS_BA makes the stream carry.
constexpr OpParameter FILTER_SWEEP[] = {
    mode("filter", 0, SWEEP_MODE, "low-pass, or high-pass (any number but 0)"),
    count(1),
    count(2),
    curve_of("resonance-curve", CURVE_B, "the resonance (0..1) along the slot"),
    curve_of("cutoff-curve", CURVE_A, "the cut-off along the slot: its fourth power of 22050 Hz"),
};

// transform_crop reads the target at iparam[0] + sample index, summed as long, so a first near the
// int limit cannot overflow. Samples past the target's end read as 0.
constexpr OpParameter CROP[] = {
    stream_int("first", 0, 0, INT_MAX32 - 1, "sample", "the first sample kept"),
    stream_int("last", 1, 0, INT_MAX32 - 1, "sample", "the last sample kept"),
};

constexpr OpParameter DELAY_NETWORK[] = {
    real("offset-ratio", 0, "", "a: line k's first tap is at (b^k - a^(k+1) c) * size"),
    real("line-ratio", 1, "", "b: the ratio between the lines' delays"),
    real("offset", 2, "", "c: how far the taps move back from b^k"),
    real("second-tap", 3, "0..1", "the weight of each line's second tap, at (b^k - a^(k+6) c) * size"),
    real("size", 4, "samples", "the network's size"),
    real("wet", 5, "0..1", "the network's share of the output"),
    mode("feedback", 0, FEEDBACK_SIGN, "the first taps' sign: inverted (1) or positive (any other number)"),
};
// clang-format on

constexpr std::span<const OpParameter> NO_PARAMETERS{};

// An op byte outside the rows: its op index's floats and bytes, named by place.
constexpr OpParameter raw_real(const char* name, uint8_t i) {
    // Generic optional entries for op bytes outside the rows. They have no unit or meaning, so the
    // text form can still write and read whatever those bytes' streams carry.
    return {name, float_param, i, number, true, 0.0f, 0, 0, "", "", {}};
}
constexpr OpParameter raw_byte(const char* name, uint8_t i) {
    return {name, byte_param, i, integer, true, 0.0f, 0, 255, "", "", {}};
}
// Fifteen floats and eight bytes, the most any row counts (granular has 15 floats, mix 8 bytes).
// op_parameter_taken keeps only those below the counts op_describe gives: for 0x01, whose op index
// lands on row 0x81, it keeps float-0 to float-3 and byte-0.
constexpr OpParameter RAW[] = {
    raw_real("float-0", 0),   raw_real("float-1", 1),   raw_real("float-2", 2),
    raw_real("float-3", 3),   raw_real("float-4", 4),   raw_real("float-5", 5),
    raw_real("float-6", 6),   raw_real("float-7", 7),   raw_real("float-8", 8),
    raw_real("float-9", 9),   raw_real("float-10", 10), raw_real("float-11", 11),
    raw_real("float-12", 12), raw_real("float-13", 13), raw_real("float-14", 14),
    raw_byte("byte-0", 0),    raw_byte("byte-1", 1),    raw_byte("byte-2", 2),
    raw_byte("byte-3", 3),    raw_byte("byte-4", 4),    raw_byte("byte-5", 5),
    raw_byte("byte-6", 6),    raw_byte("byte-7", 7),
};

// The other columns' values.
constexpr uint8_t POINTS_A = EXTRA_CURVE_A;
// Bit sets of the curves a row makes the stream carry, one bit per curve.
constexpr uint8_t POINTS_BA = EXTRA_CURVE_B | EXTRA_CURVE_A;
constexpr uint8_t POINTS_CBA = EXTRA_CURVE_C | EXTRA_CURVE_B | EXTRA_CURVE_A;
constexpr uint8_t NONE = READS_NONE;
constexpr uint8_t TARGET = READS_TARGET;
// This must stay READS_NONE, because op_renders_in_place requires the input flag in the op byte
// and no reads at all.
constexpr uint8_t INPUT = READS_NONE; // the target through the input flag alone
constexpr uint8_t SOURCE = READS_FIRST_SOURCE;
constexpr uint8_t SOURCES = READS_SOURCES;
constexpr uint8_t NOTES = READS_NOTE_SLOTS;
// The lines column is true only for chorus, flanger, reverb and the delay-network reverb.
constexpr bool LINES = true;
constexpr bool NO_LINES = false;

// What an op byte outside the rows is, but for the counts and length rule of its op index.
// clang-format off
constexpr OpDescription NO_OPERATION = {
    0, 0, 0, EXTRA_NONE, target, READS_NONE, NO_LINES, nullptr, nullptr, nullptr, nullptr, 1};
// Paired with NO_OPERATION, whose counts and length rule op_describe replaces with those of the op
// index. RAW lets the text name any value those counts take.
constexpr OpText NO_OPERATION_TEXT = {
    "no operation", RAW, "no operation: the output holds the last value computed"};
// clang-format on

} // namespace

// Each row's second line: its name, its parameters and what its action makes.
// clang-format off
// Every op, one row each (a new op is one row): the engine's columns on the first line, and on
// the second its name, its parameters and what its action makes, which only the text form of
// programs reads, so that a program that reads no text (korvex-tiny) carries none of them.
//   op    floats bytes extra             length   reads            lines     decode                  prepare                         operation                       after sample            cost
//   name, parameters, summary
#define KORVEX_OP_ROWS(OP) \
    OP(0x00, 14,    4,    EXTRA_NONE,       seconds, NONE,            NO_LINES, nullptr,                generate_prepare_drum_voice,    generate_drum_voice,            nullptr,                110, \
       "drum voice", DRUM_VOICE, "a sine with a falling pitch and an enveloped noise, filtered and clipped") \
    OP(0x81, 4,     1,    EXTRA_NONE,       seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_shaped_oscillator,     nullptr,                65, \
       "shaped sine", SHAPED_SINE, "a sine at a note, its phase and wave bent") \
    OP(0x82, 4,     1,    EXTRA_NONE,       seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_shaped_oscillator,     nullptr,                65, \
       "shaped sine b", SHAPED_SINE, "the same as shaped-sine, under its own op byte") \
    OP(0x83, 4,     1,    EXTRA_NONE,       seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_shaped_oscillator,     nullptr,                65, \
       "shaped sine c", SHAPED_SINE, "the same as shaped-sine, under its own op byte") \
    OP(0x84, 4,     1,    EXTRA_NONE,       seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_shaped_oscillator,     nullptr,                65, \
       "shaped sine d", SHAPED_SINE, "the same as shaped-sine, under its own op byte") \
    OP(0x05, 4,     1,    EXTRA_NONE,       seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_noise,                 nullptr,                25, \
       "noise source", NOISE, "white noise, its values bent") \
    OP(0x86, 7,     3,    POINTS_A,         seconds, NONE,            NO_LINES, nullptr,                tables_build_wave,              generate_wave_table_oscillator, nullptr,                18, \
       "wave-table oscillator", WAVE_TABLE, "a wave of 63 harmonics drawn by a spectral curve, played at a note") \
    OP(0x07, 0,     3,    EXTRA_NOTE_CELLS, rows,    NOTES,           NO_LINES, nullptr,                nullptr,                        sequencer_play,                 nullptr,                15, \
       "note sequencer", NOTE_SEQUENCER, "a sequence of notes that play rendered slots") \
    OP(0x08, 0,     1,    EXTRA_NONE,       source,  SOURCE,          NO_LINES, nullptr,                nullptr,                        transform_copy,                 nullptr,                5, \
       "copy", COPY, "a copy of a slot") \
    OP(0x09, 8,     8,    EXTRA_NONE,       longest, SOURCES,         NO_LINES, nullptr,                nullptr,                        transform_mix,                  nullptr,                7, \
       "mix", MIX, "up to eight slots, each times its gain, summed") \
    OP(0x8a, 3,     2,    POINTS_A,         seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_breakpoint_linear,     nullptr,                16, \
       "linear breakpoint oscillator", DRAWN_WAVE, "a wave drawn as points, joined by straight lines, played at a note") \
    OP(0x8b, 3,     2,    POINTS_A,         seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_breakpoint_step,       nullptr,                16, \
       "stepped breakpoint oscillator", DRAWN_WAVE, "a wave drawn as points, held from one to the next, played at a note") \
    OP(0x8c, 3,     2,    POINTS_A,         seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_breakpoint_smooth,     nullptr,                18, \
       "smooth breakpoint oscillator", DRAWN_WAVE, "a wave drawn as points, its corners rounded, played at a note") \
    OP(0x8d, 3,     2,    POINTS_A,         seconds, NONE,            NO_LINES, nullptr,                nullptr,                        generate_breakpoint_blur,       nullptr,                100, \
       "blurred breakpoint oscillator", BLURRED_WAVE, "a wave drawn as points, averaged over a window, played at a note") \
    OP(0x4e, 2,     4,    POINTS_CBA,       target,  INPUT,           NO_LINES, nullptr,                nullptr,                        filter_resonator,               nullptr,                80, \
       "resonator", RESONATOR, "the target driving a mass on a spring, with curves for its input, damping and force") \
    OP(0x0f, 10,    0,    EXTRA_NONE,       target,  TARGET,          NO_LINES, tables_build_eq_kernel, transform_prepare_equaliser,    transform_equalise,             nullptr,                130, \
       "equaliser", EQUALISER, "the target through a ten-band graphic equaliser (a 257-tap filter), clipped") \
    OP(0x50, 5,     2,    POINTS_A,         target,  INPUT,           NO_LINES, nullptr,                filter_prepare_band_compressor, filter_band_compressor,         nullptr,                15, \
       "band compressor", BAND_COMPRESSOR, "the target with one band's level reshaped by a curve") \
    OP(0x51, 3,     2,    POINTS_A,         target,  INPUT,           NO_LINES, nullptr,                filter_prepare_band_waveshaper, filter_band_waveshaper,         nullptr,                35, \
       "band waveshaper", BAND_WAVESHAPER, "the target with one band's values reshaped by a curve") \
    OP(0x52, 6,     1,    EXTRA_NONE,       target,  INPUT,           LINES,    nullptr,                nullptr,                        effect_chorus,                  nullptr,                185, \
       "chorus", CHORUS, "the target with up to six wandering delayed voices") \
    OP(0x53, 5,     0,    EXTRA_NONE,       target,  INPUT,           LINES,    nullptr,                nullptr,                        effect_flanger,                 nullptr,                22, \
       "flanger", FLANGER, "the target with a swept delayed copy") \
    OP(0x54, 9,     0,    EXTRA_NONE,       target,  INPUT,           LINES,    nullptr,                effect_prepare_reverb,          effect_reverb,                  nullptr,                185, \
       "reverb", REVERB, "the target through a feedback loop and six modulated combs") \
    OP(0x15, 10,    1,    EXTRA_NONE,       target,  TARGET | SOURCE, NO_LINES, nullptr,                nullptr,                        transform_cross_modulate,       nullptr,                25, \
       "cross-modulation", CROSS_MODULATION, "the target replayed at a rate a modulator slot moves, and ring-modulated by it") \
    OP(0x16, 15,    0,    EXTRA_NONE,       seconds, TARGET,          NO_LINES, nullptr,                step_reset_grains,              transform_granulate,            nullptr,                40, \
       "granular resampler", GRANULAR, "six voices that replay short grains of the target") \
    OP(0x57, 1,     2,    POINTS_A,         target,  INPUT,           NO_LINES, nullptr,                transform_prepare_envelope,     transform_envelope,             nullptr,                10, \
       "envelope", ENVELOPE, "the target times a gain curve along it, clipped") \
    OP(0x18, 1,     2,    POINTS_A,         target,  TARGET,          NO_LINES, nullptr,                nullptr,                        transform_pitch_bend,           nullptr,                12, \
       "pitch bend", PITCH_BEND, "the target replayed at a rate a curve bends, clipped") \
    OP(0x59, 0,     3,    POINTS_BA,        target,  INPUT,           NO_LINES, nullptr,                nullptr,                        filter_sweep,                   nullptr,                28, \
       "filter sweep", FILTER_SWEEP, "the target through a resonant filter swept by curves, clipped") \
    OP(0x5a, 0,     0,    EXTRA_NONE,       target,  INPUT,           NO_LINES, nullptr,                nullptr,                        transform_invert,               nullptr,                5, \
       "invert", NO_PARAMETERS, "the target upside down") \
    OP(0x1b, 0,     0,    EXTRA_NONE,       target,  TARGET,          NO_LINES, nullptr,                nullptr,                        transform_reverse,              nullptr,                6, \
       "reverse", NO_PARAMETERS, "the target backwards") \
    OP(0x5c, 0,     0,    EXTRA_NONE,       target,  TARGET,          NO_LINES, nullptr,                step_peak_prepass,              transform_normalize,            nullptr,                5, \
       "normalize", NO_PARAMETERS, "the target scaled so that its peak is 1") \
    OP(0x1d, 0,     0,    EXTRA_TWO_INTS,   range,   TARGET,          NO_LINES, nullptr,                nullptr,                        transform_crop,                 nullptr,                5, \
       "crop", CROP, "a stretch of the target") \
    OP(0x5e, 6,     1,    EXTRA_NONE,       target,  INPUT,           LINES,    nullptr,                effect_prepare_delay_network,   effect_delay_network,           step_store_ring_values, 60, \
       "delay-network reverb", DELAY_NETWORK, "the target through a ring of five delay lines") \
    OP(0x1f, 0,     0,    EXTRA_NONE,       none,    NONE,            NO_LINES, nullptr,                nullptr,                        nullptr,                        nullptr,                0, \
       "delete", NO_PARAMETERS, "nothing: the target is emptied")

// Keeps a row's first twelve columns, in OpDescription's order.
#define KORVEX_ENGINE_COLUMNS(op, floats, bytes, extra, length, reads, lines, decode, prepare,     \
                              operation, after_sample, cost, name, parameters, summary)          \
    {op, floats, bytes, extra, length, reads, lines, decode, prepare, operation, after_sample, cost},
// Keeps a row's last three columns (name, parameters, summary) for OpText.
#define KORVEX_TEXT_COLUMNS(op, floats, bytes, extra, length, reads, lines, decode, prepare,       \
                            operation, after_sample, cost, name, parameters, summary)            \
    {name, parameters, summary},

// Row i must hold the op byte whose op index is i: 0x00, 0x81 to 0x84, 0x05 and so on up to 0x1f
// run through indices 0..31. op_has_row rejects a byte whose index lands on another byte's row.
const std::array<OpDescription, OP_COUNT> OP_TABLE = {{KORVEX_OP_ROWS(KORVEX_ENGINE_COLUMNS)}};
// Built from the same rows, so OP_TEXT[i] belongs to OP_TABLE[i]; op_byte_of_keyword relies on
// that pairing.
const std::array<OpText, OP_COUNT> OP_TEXT = {{KORVEX_OP_ROWS(KORVEX_TEXT_COLUMNS)}};
// clang-format on

bool op_has_row(uint8_t op_byte) {
    // Indices 32..63 have no row. Below that, the byte must equal the row's byte exactly: 0x01
    // lands on row 1, which holds 0x81, so it has no row.
    int index = op_byte & OP_INDEX_MASK;
    return index < OP_COUNT && OP_TABLE[index].op_byte == op_byte;
}

// Returns a copy: the row itself for a row op, and otherwise NO_OPERATION with the byte put back,
// so a caller always sees the op byte it asked about.
OpDescription op_describe(uint8_t op_byte) {
    if (op_has_row(op_byte)) return OP_TABLE[op_byte & OP_INDEX_MASK];
    OpDescription row = NO_OPERATION;
    row.op_byte = op_byte;
    // Op indices 32..63 have no row to share: such an op byte takes nothing from the streams
    // and keeps its target's length.
    int index = op_byte & OP_INDEX_MASK;
    if (index < OP_COUNT) {
        row.float_count = OP_TABLE[index].float_count;
        row.byte_count = OP_TABLE[index].byte_count;
        row.length_rule = OP_TABLE[index].length_rule;
    }
    return row;
}

OpText op_text(uint8_t op_byte) {
    // Every byte without a row shares NO_OPERATION_TEXT and so one name. op_keyword writes those
    // bytes in hexadecimal instead, since a shared name could not be read back to a single byte.
    return op_has_row(op_byte) ? OP_TEXT[op_byte & OP_INDEX_MASK] : NO_OPERATION_TEXT;
}

bool op_renders_in_place(const OpDescription& op) {
    // Both conditions must hold: an op byte without the input flag, or a row that reads any slot,
    // does not render in place. INPUT's value of READS_NONE is what lets the flagged rows qualify.
    return (op.op_byte & OP_INPUT_FLAG) && op.reads == READS_NONE;
}
