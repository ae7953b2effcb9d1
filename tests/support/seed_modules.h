// A handful of small modules that together use every part of the format the loader reads:
// the fuzzer's seed corpus, and the starting points of the tests that mutate files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "module/xm_writer.h"
#include "tests/support/mod_writer.h"

// Fills `length` values with a ramp that wraps: 8-bit values step by 37 through -128..127 (k = 4
// gives 148 - 128 = 20), and 16-bit values step by 2731 through -32768..32767. A length of 0 gives
// a sample with no values.
inline XmSample seed_sample(bool sixteen_bit, uint8_t loop, int length) {
    XmSample sample;
    sample.sixteen_bit = sixteen_bit;
    for (int k = 0; k < length; ++k)
        sample.values.push_back(sixteen_bit ? (k * 2731) % 65536 - 32768 : (k * 37) % 256 - 128);
    sample.loop = loop;
    // The loop starts a quarter of the way in and covers half the sample, so it ends at three
    // quarters. Length 64 gives start 16 and length 32; length 9 gives 2 and 4; length 3 gives 0
    // and 1; length 0 gives an empty loop even when `loop` is set.
    sample.loop_start = static_cast<uint32_t>(length / 4);
    sample.loop_length = static_cast<uint32_t>(length / 2);
    // Volume, finetune, panning and relative note all differ from the defaults, so each stored
    // header field carries a value that is not 0 or the default.
    sample.volume = 48;
    sample.finetune = -16;
    sample.panning = 96;
    sample.relative_note = 12;
    return sample;
}

inline XmPattern seed_pattern(uint16_t rows, int channels, XmCellPacking packing, int seed) {
    XmPattern pattern;
    pattern.rows = rows;
    pattern.packing = packing;
    // Only every third row and every second channel get a cell, so a pattern of 0 rows gets none.
    // With 1 channel, only channel 0 is filled.
    for (int r = 0; r < rows; r += 3)
        for (int c = 0; c < channels; c += 2) {
            // `k` mixes row, channel and seed, so patterns made with different seeds differ. Note
            // 97 is chosen when k is a multiple of 5, else 1..96. The volume is 0 when k is a
            // multiple of 3, else 0x10..0x5F. For channels 5, seed 0, row 3, channel 2: k = 17
            // gives note 18, instrument 1, volume 0x21, effect 17 and param 0x21 (289 cut to a
            // byte).
            int k = r * channels + c + seed;
            xm_set_cell(pattern, channels, r, c,
                        {static_cast<uint8_t>(k % 5 == 0 ? 97 : 1 + k % 96),
                         static_cast<uint8_t>(k % 4),
                         static_cast<uint8_t>(k % 3 ? 0x10 + k % 0x50 : 0),
                         static_cast<uint8_t>(k % 36), static_cast<uint8_t>(k * 17)});
        }
    return pattern;
}

// Every effect, extended effect and volume-column command with a parameter that acts, on notes
// of an instrument with looping envelopes, fade-out and auto-vibrato: the replay engine's seeds.
inline XmModule replay_seed(bool linear) {
    // Entry e is the parameter written with effect e in row e of channel 0 of the first pattern.
    static constexpr uint8_t params[36] = {0x37, 0x04, 0x04, 0x08, 0x48, 0x02, 0x20, 0x84, 0x40,
                                           0x02, 0x0F, 0x01, 0x30, 0x00, 0x12, 0x05, 0x30, 0x02,
                                           0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x0F, 0x00,
                                           0x82, 0x00, 0x12, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00};
    XmModule module;
    module.channels = 4;
    // Bit 0 of the flags selects linear frequencies; it is 0 for the other seed.
    module.flags = linear ? 1 : 0;
    // Order 0 plays the effects pattern, order 1 the positions pattern, then the effects pattern
    // again. The restart position of 1 sends playback back to the positions pattern.
    module.orders = {0, 1, 0};
    module.restart_position = 1;
    XmPattern effects;
    effects.rows = 40;
    // On channel 0, row e carries effect e with note 37 + e % 24 (37..60), alternating instruments
    // 1 and 2, and volume 0x40. Rows 36..39 stay empty.
    for (int e = 0; e < 36; ++e) {
        if (e == 11 || e == 13) continue; // the jump and the break end the second pattern
        xm_set_cell(effects, 4, e, 0,
                    {static_cast<uint8_t>(37 + e % 24), static_cast<uint8_t>(1 + e % 2), 0x40,
                     static_cast<uint8_t>(e), params[e]});
    }
    // On channel 1, the even rows 0..30 carry effect 14, with x in the high nibble and 2 in the
    // low one. Every third x also has a note, 50 + x (x = 0 gives 50, x = 3 gives 53).
    for (int x = 0; x < 16; ++x)
        xm_set_cell(
            effects, 4, 2 * x, 1,
            {static_cast<uint8_t>(x % 3 ? 0 : 50 + x), 1, 0, 14, static_cast<uint8_t>(x << 4 | 2)});
    // On channel 2, rows 0, 3, ..., 27 carry volume-column bytes 0x63, 0x73, ..., 0xF3 (v = 9
    // gives 0x63 + 0x90). Note 61 goes with even v, and instrument 2 with every one of them.
    for (int v = 0; v < 10; ++v)
        xm_set_cell(
            effects, 4, 3 * v, 2,
            {static_cast<uint8_t>(v % 2 ? 0 : 61), 2, static_cast<uint8_t>(0x63 + 0x10 * v), 0, 0});
    xm_set_cell(effects, 4, 0, 3, {49, 1, 0, 0, 0});
    xm_set_cell(effects, 4, 8, 3, {97, 0, 0, 0, 0});
    xm_set_cell(effects, 4, 12, 3, {53, 2, 0xF4, 0, 0});
    xm_set_cell(effects, 4, 20, 3, {0, 0, 0, 20, 0});
    // The second pattern is 16 rows long. Effects 11 and 13, left out of the first pattern, appear
    // here, beside two effect-14 cells on channel 0.
    XmPattern positions;
    positions.rows = 16;
    xm_set_cell(positions, 4, 2, 0, {49, 1, 0, 14, 0x60});
    xm_set_cell(positions, 4, 5, 0, {0, 0, 0, 14, 0x62});
    xm_set_cell(positions, 4, 8, 1, {0, 0, 0, 13, 0x12});
    xm_set_cell(positions, 4, 12, 2, {0, 0, 0, 11, 0x00});
    module.patterns = {effects, positions};
    module.instruments.resize(2);
    XmInstrument& enveloped = module.instruments[0];
    // The map alternates notes between an 8-bit forward-looped sample of 64 values and a 16-bit
    // ping-pong one of 48.
    enveloped.samples = {seed_sample(false, 1, 64), seed_sample(true, 2, 48)};
    for (size_t n = 0; n < enveloped.sample_map.size(); ++n)
        enveloped.sample_map[n] = n % 2;
    // The fields are in order: points, point count override (none, so the real count is stored),
    // sustain, loop start, loop end and flags. The volume envelope thus has 5 points, sustain at
    // 1, a loop from 2 to 3 and flags 7. The panning envelope has 3 points, sustain 0, a loop from
    // 1 to 2 and flags 5.
    enveloped.volume_envelope = {
        {{0, 0}, {2, 64}, {6, 40}, {9, 52}, {30, 0}}, std::nullopt, 1, 2, 3, 7};
    enveloped.panning_envelope = {{{0, 32}, {3, 60}, {7, 4}}, std::nullopt, 0, 1, 2, 5};
    enveloped.vibrato_type = 2;
    enveloped.vibrato_sweep = 8;
    enveloped.vibrato_depth = 12;
    enveloped.vibrato_rate = 40;
    enveloped.fadeout = 800;
    XmInstrument& plain = module.instruments[1];
    plain.samples = {seed_sample(false, 0, 200)};
    plain.vibrato_depth = 4;
    plain.vibrato_rate = 16;
    return module;
}

// Each entry is a name and a module, in a fixed order.
inline std::vector<std::pair<std::string, XmModule>> seed_modules() {
    std::vector<std::pair<std::string, XmModule>> seeds;

    // One channel, and one pattern of one row with no cells set. The module has no instruments,
    // and its order list is left at its default.
    XmModule minimal;
    minimal.channels = 1;
    minimal.patterns.resize(1);
    minimal.patterns[0].rows = 1;
    seeds.emplace_back("minimal", minimal);

    XmModule patterns;
    patterns.channels = 5;
    patterns.orders = {0, 1, 2, 1, 4}; // pattern 4 is not stored
    patterns.restart_position = 1;
    // One pattern for each cell packing, with seeds 0..2 so their cells differ.
    patterns.patterns = {seed_pattern(16, 5, XmCellPacking::Smallest, 0),
                         seed_pattern(8, 5, XmCellPacking::Packed, 1),
                         seed_pattern(4, 5, XmCellPacking::Unpacked, 2)};
    seeds.emplace_back("patterns", patterns);

    XmModule instruments;
    instruments.channels = 2;
    instruments.flags = 0;
    instruments.patterns = {seed_pattern(4, 2, XmCellPacking::Smallest, 3)};
    // Instrument 0 has no samples, so its short header is written. Instrument 1 has three samples,
    // one for each loop type and both widths. Instrument 2 has a single 16-bit looped sample.
    instruments.instruments.resize(3);
    XmInstrument& rich = instruments.instruments[1];
    rich.samples = {seed_sample(false, 1, 24), seed_sample(true, 2, 20), seed_sample(false, 0, 9)};
    for (size_t n = 0; n < rich.sample_map.size(); ++n)
        rich.sample_map[n] = n % 3;
    // The volume envelope has 4 points, sustain at 1, a one-point loop at 1 and flags 7. The
    // panning envelope has 3 points, a loop over all of them and flags 5.
    rich.volume_envelope = {{{0, 64}, {4, 40}, {10, 50}, {20, 0}}, std::nullopt, 1, 1, 2, 7};
    rich.panning_envelope = {{{0, 32}, {8, 0}, {16, 64}}, std::nullopt, 0, 0, 2, 5};
    rich.vibrato_type = 1;
    rich.vibrato_sweep = 4;
    rich.vibrato_depth = 8;
    rich.vibrato_rate = 20;
    rich.fadeout = 300;
    instruments.instruments[2].samples = {seed_sample(true, 1, 12)};
    seeds.emplace_back("instruments", instruments);

    XmModule headers;
    // A header size of 24 leaves 24 - 20 = 4 order bytes, exactly the four orders listed.
    headers.header_size = 24;
    headers.channels = 3;
    headers.orders = {0, 1, 2, 0};
    headers.patterns.resize(3);
    // Patterns of 0 rows and 300 rows with no cells, and one pattern whose header is longer than
    // its fields.
    headers.patterns[0].rows = 0;
    headers.patterns[1] = seed_pattern(2, 3, XmCellPacking::Packed, 4);
    headers.patterns[1].header_length = 20;
    headers.patterns[2].rows = 300;
    headers.instruments.resize(2);
    // Instrument headers padded to sizes other than the defaults: 40 for one with no samples, 300
    // for one with a sample.
    headers.instruments[0].header_size = 40;
    headers.instruments[1].samples = {seed_sample(false, 3, 16)};
    headers.instruments[1].header_size = 300;
    seeds.emplace_back("headers", headers);

    XmModule crowded;
    crowded.channels = 32;
    crowded.patterns = {seed_pattern(2, 32, XmCellPacking::Smallest, 5)};
    crowded.instruments.resize(1);
    // Sixteen samples, of lengths 3..18. They alternate 8- and 16-bit, with loop type j % 3.
    for (int j = 0; j < 16; ++j)
        crowded.instruments[0].samples.push_back(seed_sample(j % 2 == 1, j % 3, 3 + j));
    seeds.emplace_back("crowded", crowded);

    // Samples stored as 4-bit ADPCM: odd and even lengths, a loop, an empty one, and plain
    // data after them.
    XmModule adpcm;
    adpcm.channels = 2;
    adpcm.patterns = {seed_pattern(4, 2, XmCellPacking::Smallest, 6)};
    adpcm.instruments.resize(2);
    const std::array<int8_t, 16> deltas = {0,  1,  3,  7,   15,  31,  63,   127,
                                           -1, -3, -7, -15, -31, -63, -127, -128};
    // Lengths 33 (looped, since it is over 20), 0 and 16. With 33 values, the 16-byte delta table
    // plus 17 nibble bytes are stored, while the header's length counts the 33 values.
    for (int length : {33, 0, 16}) {
        XmSample packed = seed_sample(false, length > 20 ? 1 : 0, length);
        packed.adpcm_deltas = deltas;
        adpcm.instruments[0].samples.push_back(packed);
    }
    adpcm.instruments[0].samples.push_back(seed_sample(false, 2, 10));
    adpcm.instruments[1].samples = {seed_sample(true, 1, 8)};
    adpcm.instruments[1].samples[0].adpcm_deltas = deltas; // 16-bit: the mark is ignored
    // The data are stored as 16-bit bytes of the same sample. The length of 16 bytes is 8 values
    // of 2 bytes, since the stored length would otherwise count values.
    adpcm.instruments[1].samples[0].data = xm_sample_bytes(seed_sample(true, 1, 8));
    adpcm.instruments[1].samples[0].length_bytes = 16;
    seeds.emplace_back("adpcm", adpcm);

    // An instrument with more samples than it can hold, some of the dropped ones with data.
    XmModule overfull;
    overfull.channels = 2;
    overfull.patterns = {seed_pattern(4, 2, XmCellPacking::Smallest, 7)};
    overfull.instruments.resize(2);
    for (int j = 0; j < 20; ++j) {
        // Samples 0, 4, 8, 12 and 16 get 5 values, and the rest none. Sample 16 is 16-bit, so it
        // stores 10 bytes, and sample 18 is marked ADPCM with no values.
        overfull.instruments[0].samples.push_back(seed_sample(j % 3 == 1, j % 3, j % 4 ? 0 : 5));
        if (j == 18) overfull.instruments[0].samples.back().adpcm_deltas = deltas;
    }
    // This instrument's header comes after the data of all 20 samples of the first.
    overfull.instruments[1].samples = {seed_sample(false, 1, 12)};
    seeds.emplace_back("overfull", overfull);

    seeds.emplace_back("replay_linear", replay_seed(true));
    seeds.emplace_back("replay_amiga", replay_seed(false));
    return seeds;
}

// Small MOD files: every effect and extended effect with a parameter that acts, looped and
// unlooped samples, each layout (a signature of 4 and 8 channels, Startrekker's pattern pairs,
// the 15-sample original). The fuzzer's MOD seeds.
inline std::vector<std::pair<std::string, ModModule>> mod_seed_modules() {
    // A sample of `words` 16-bit words holds 2 × words signed bytes, k × 29 cut to 8 bits. The
    // loop start, loop length and finetune are stored as given.
    auto sample = [](int words, uint16_t loop_start, uint16_t loop_length, uint8_t finetune) {
        ModSample made;
        for (int k = 0; k < 2 * words; ++k)
            made.values.push_back(static_cast<int8_t>(k * 29));
        made.loop_start = loop_start;
        made.loop_length = loop_length;
        made.finetune = finetune;
        made.volume = 50;
        return made;
    };
    // Channel 0, rows 0..15, carries effect e with a note from every third entry of MOD_PERIODS,
    // starting at 12. The parameter is 0x13, except 0 for effect 0xB. On the last channel, rows
    // 16..46 step by two with effect 0xE, sub-command x and a period of 428 on every third x.
    auto effects = [](int channels, int sample_count) {
        ModPattern pattern;
        for (int e = 0; e < 16; ++e)
            mod_set_cell(pattern, channels, e, 0,
                         {MOD_PERIODS[12 + e * 3], static_cast<uint8_t>(1 + e % sample_count),
                          static_cast<uint8_t>(e), static_cast<uint8_t>(e == 0xB ? 0 : 0x13)});
        for (int x = 0; x < 16; ++x)
            mod_set_cell(pattern, channels, 16 + 2 * x, channels - 1,
                         {static_cast<uint16_t>(x % 3 ? 0 : 428), 2, 0xE,
                          static_cast<uint8_t>(x << 4 | 2)});
        return pattern;
    };
    std::vector<std::pair<std::string, ModModule>> seeds;

    ModModule four;
    four.samples = {sample(40, 4, 16, 3), sample(30, 0, 1, 13), sample(2, 0, 2, 0)};
    four.orders = {0, 1, 0};
    four.restart = 1;
    four.patterns = {effects(4, 3), effects(4, 2)};
    seeds.emplace_back("mod_effects", four);

    // A copy with an 8-channel signature and a single pattern built for 8 channels, so the 0xE
    // cells land on channel 7.
    ModModule eight = four;
    eight.signature = "8CHN";
    eight.channels = 8;
    eight.orders = {0};
    eight.patterns = {effects(8, 3)};
    seeds.emplace_back("mod_8chn", eight);

    // Four patterns are stored, and the orders name only patterns 0 and 2.
    ModModule pairs = four;
    pairs.signature = "FLT8";
    pairs.orders = {0, 2};
    pairs.patterns = {effects(4, 3), effects(4, 1), effects(4, 2), effects(4, 3)};
    seeds.emplace_back("mod_flt8", pairs);

    // An empty signature, with one pattern played once.
    ModModule original = four;
    original.signature = "";
    original.orders = {0};
    original.patterns = {effects(4, 3)};
    seeds.emplace_back("mod_15_samples", original);
    return seeds;
}
