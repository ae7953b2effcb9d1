// A loaded song described for the XM writer. The song model holds what the file stored, in the
// forms the replay wants; each field goes back to the form the file stores it in.
#include "module/xm_export.h"

#include <algorithm>

namespace {

// Copies cells in the song's order, row by row with the channels inside each row. Only the key-off
// note is translated; every other field is copied unchanged.
XmPattern export_pattern(const Pattern& pattern, int channels) {
    XmPattern written;
    written.rows = static_cast<uint16_t>(pattern.rows);
    // The product is taken in size_t, so rows times channels is computed at full width.
    size_t cell_count = static_cast<size_t>(pattern.rows) * channels;
    written.cells.reserve(cell_count);
    for (size_t k = 0; k < cell_count; ++k) {
        const Cell& cell = pattern.cells[k];
        // For example, 255 (NOTE_KEY_OFF) becomes XM_NOTE_KEY_OFF, while notes 1..96 and 0 pass
        // through as they are.
        written.cells.push_back({cell.note == NOTE_KEY_OFF ? XM_NOTE_KEY_OFF : cell.note,
                                 cell.instrument, cell.volume, cell.effect, cell.param});
    }
    return written;
}

XmEnvelope export_envelope(const EnvelopePoint* points, uint8_t point_count, uint8_t sustain,
                           uint8_t loop_start, uint8_t loop_end, uint8_t flags) {
    XmEnvelope written;
    // Only the first `point_count` entries of the fixed array are written; the remaining slots are
    // not copied.
    for (int k = 0; k < point_count; ++k)
        written.points.emplace_back(points[k].tick, points[k].value);
    written.sustain = sustain;
    written.loop_start = loop_start;
    written.loop_end = loop_end;
    written.flags = flags;
    return written;
}

XmSample export_sample(const Sample& sample) {
    XmSample written;
    written.name = sample.name;
    // 8-bit values are held in the high half of 16 bits.
    written.sixteen_bit = sample.bits == 16;
    // An arithmetic shift by 8 undoes the widening: 0x3400 becomes 0x34, and -256 (0xFF00) becomes
    // -1.
    int shift = written.sixteen_bit ? 0 : 8;
    // A sample with null data is exported with no values.
    if (sample.data != nullptr)
        for (uint32_t k = 0; k < sample.length; ++k)
            written.values.push_back(sample.data[k] >> shift);
    // Without a loop, the loop fields stay as XmSample sets them.
    if (sample.loop_type != LOOP_NONE) {
        written.loop =
            sample.loop_type == LOOP_PINGPONG ? XM_SAMPLE_PINGPONG_LOOP : XM_SAMPLE_FORWARD_LOOP;
        written.loop_start = sample.loop_start;
        written.loop_length = sample.loop_length;
    }
    written.volume = sample.volume;
    written.finetune = sample.finetune;
    // The song holds panning in 32 bits; the file has a byte, so for example 300 is written as
    // 255.
    written.panning = static_cast<uint8_t>(std::min<uint32_t>(sample.panning, 255));
    written.relative_note = sample.relative_note;
    return written;
}

} // namespace

XmInstrument xm_export_instrument(const Instrument& instrument) {
    XmInstrument written;
    written.name = instrument.name;
    // Only the first `sample_count` slots are exported; the empty_sample slots after them are
    // skipped.
    for (uint32_t j = 0; j < instrument.sample_count; ++j)
        written.samples.push_back(export_sample(*instrument.samples[j]));
    std::copy(std::begin(instrument.sample_map), std::end(instrument.sample_map),
              written.sample_map.begin());
    written.volume_envelope = export_envelope(
        instrument.volume_envelope, instrument.volume_point_count, instrument.volume_sustain,
        instrument.volume_loop_start, instrument.volume_loop_end, instrument.volume_envelope_flags);
    written.panning_envelope =
        export_envelope(instrument.panning_envelope, instrument.panning_point_count,
                        instrument.panning_sustain, instrument.panning_loop_start,
                        instrument.panning_loop_end, instrument.panning_envelope_flags);
    written.vibrato_type = instrument.vibrato_type;
    written.vibrato_sweep = instrument.vibrato_sweep;
    written.vibrato_depth = instrument.vibrato_depth;
    written.vibrato_rate = instrument.vibrato_rate;
    // Held doubled, on the fade-out volume's 65536 scale.
    written.fadeout = static_cast<uint16_t>(instrument.fadeout / 2);
    return written;
}

XmModule xm_export_module(const Song& song) {
    XmModule module;
    module.title = song.title;
    module.tracker = song.tracker;
    // The channel count also sets each pattern's cell stride in export_pattern.
    module.channels = static_cast<uint16_t>(song.channel_count);
    // Only the first `song_length` orders are written; the rest of the 256-entry table is left
    // out.
    module.orders.assign(song.order_table, song.order_table + song.song_length);
    module.restart_position = static_cast<uint16_t>(song.restart_position);
    module.flags = song.flags;
    module.speed = song.default_speed;
    module.bpm = song.default_bpm;
    // Every one of the `pattern_count` patterns is written, whether or not the order table uses
    // it.
    for (int i = 0; i < song.pattern_count; ++i)
        module.patterns.push_back(export_pattern(song.patterns[i], song.channel_count));
    for (int i = 0; i < song.instrument_count; ++i)
        module.instruments.push_back(xm_export_instrument(song.instruments[i]));
    return module;
}
