// What a loaded song holds, for hosts that show it: its instruments, their samples and the
// cells of its patterns.
#include <cstring>

#include "library/api_records.h"

namespace {

// Instruments are numbered from 1 here: instrument 1 is instruments[0]. With 5 instruments, 0 and
// 6 both give null.
const Instrument* instrument_of(const korvex_song* song, int instrument) {
    const Song& s = *song->song;
    if (instrument < 1 || instrument > s.instrument_count) return nullptr;
    return &s.instruments[instrument - 1];
}

} // namespace

extern "C" {

// Zeroes `info` first, so fields this call does not set read as 0. A bad number gives
// KORVEX_ERROR_INSTRUMENT.
korvex_error korvex_song_instrument(const korvex_song* song, int instrument,
                                    korvex_instrument_info* info) {
    if (song == nullptr || info == nullptr) return KORVEX_ERROR_NULL;
    const Instrument* found = instrument_of(song, instrument);
    if (found == nullptr) return KORVEX_ERROR_INSTRUMENT;
    *info = {};
    // Keeps the memcpy from reading or writing past either name, since the whole array is copied.
    static_assert(sizeof info->name == sizeof found->name);
    std::memcpy(info->name, found->name, sizeof info->name);
    info->samples = static_cast<int>(found->sample_count);
    return KORVEX_OK;
}

// The sample index counts from 0 within an instrument numbered from 1. An out-of-range sample also
// reports KORVEX_ERROR_INSTRUMENT.
korvex_error korvex_song_sample(const korvex_song* song, int instrument, int sample,
                                korvex_sample_info* info) {
    if (song == nullptr || info == nullptr) return KORVEX_ERROR_NULL;
    const Instrument* found = instrument_of(song, instrument);
    if (found == nullptr || sample < 0 || sample >= static_cast<int>(found->sample_count))
        return KORVEX_ERROR_INSTRUMENT;
    const Sample& s = *found->samples[sample];
    *info = {};
    static_assert(sizeof info->name == sizeof s.name);
    std::memcpy(info->name, s.name, sizeof info->name);
    info->length = s.length;
    bool looped = (s.loop_type & (LOOP_FORWARD | LOOP_PINGPONG)) != 0;
    // Gives 0 for no loop, 1 for forward and 2 for ping-pong. When both bits are set, forward
    // wins.
    info->loop = !looped ? 0 : (s.loop_type & LOOP_FORWARD) ? 1 : 2;
    // Without a loop, loop_start and loop_length stay at the zeroes written above.
    if (looped) {
        info->loop_start = s.loop_start;
        info->loop_length = s.loop_length;
    }
    info->bits = s.bits;
    info->volume = s.volume;
    info->finetune = s.finetune;
    info->relative_note = s.relative_note;
    info->panning = static_cast<int>(s.panning);
    return KORVEX_OK;
}

// A null song or an unknown pattern reads as 0 rows.
int korvex_song_pattern_rows(const korvex_song* song, int pattern) {
    if (song == nullptr) return 0;
    const Song& s = *song->song;
    if (pattern < 0 || pattern >= s.pattern_count) return 0;
    return s.patterns[pattern].rows;
}

// Checks in order: nulls, then the pattern, then the row (a pattern without cells fails here too),
// then the channel.
korvex_error korvex_song_pattern_cell(const korvex_song* song, int pattern, int row, int channel,
                                      korvex_cell* cell) {
    if (song == nullptr || cell == nullptr) return KORVEX_ERROR_NULL;
    const Song& s = *song->song;
    if (pattern < 0 || pattern >= s.pattern_count) return KORVEX_ERROR_PATTERN;
    const Pattern& p = s.patterns[pattern];
    if (row < 0 || row >= p.rows || p.cells == nullptr) return KORVEX_ERROR_PATTERN;
    if (channel < 0 || channel >= s.channel_count) return KORVEX_ERROR_CHANNEL;
    // Cells are stored row by row: with 4 channels, row 2 channel 1 is cell 2 * 4 + 1 = 9.
    const Cell& c = p.cells[static_cast<size_t>(row) * s.channel_count + channel];
    // The model keeps a key off as 255; the cell says it as trackers number it, after B-7.
    int note = c.note == NOTE_KEY_OFF ? 97 : c.note;
    *cell = {note, c.instrument, c.volume, c.effect, c.param};
    return KORVEX_OK;
}

} // extern "C"
