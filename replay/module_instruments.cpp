// Reading a module's instruments: the instrument header with its sample map, envelopes and
// auto-vibrato, then its sample headers, then its samples' data.
#include "replay/module_instruments.h"

#include <algorithm>
#include <cstdlib>

#include "replay/module_reader.h"
#include "replay/module_samples.h"
#include "replay/song.h"

namespace {

constexpr int INSTRUMENT_NAME_AND_TYPE_SIZE = 23;
constexpr uint32_t MAX_FADEOUT = 0xFFFF;

void read_envelope(const uint8_t* bytes, EnvelopePoint* points) {
    for (int k = 0; k < ENVELOPE_POINTS; ++k)
        points[k] = {read_le16(bytes + 4 * k), read_le16(bytes + 4 * k + 2)};
}

// Keeps an envelope's indices inside its points: at most 12 points, and a loop start the
// envelope can jump back to. An envelope of fewer than 2 points is off.
void check_envelope(uint8_t& point_count, uint8_t& loop_start, uint8_t& flags) {
    point_count = std::min<uint8_t>(point_count, ENVELOPE_POINTS);
    if (point_count < 2) {
        flags = 0;
        return;
    }
    loop_start = std::min<uint8_t>(loop_start, point_count - 1);
}

// The instrument header from the sample header size on: sample map, envelopes, their counts,
// points and types, auto-vibrato and fade-out.
bool read_instrument_settings(ModuleReader& reader, Instrument& instrument,
                              const FilePlace& place) {
    uint8_t sample_header_size[4];
    uint8_t envelopes[2][4 * ENVELOPE_POINTS];
    uint8_t settings[16];
    if (!reader_read(reader, sample_header_size, sizeof sample_header_size, place) ||
        !reader_read(reader, instrument.sample_map, SAMPLE_MAP_NOTES, place) ||
        !reader_read(reader, envelopes[0], sizeof envelopes[0], place) ||
        !reader_read(reader, envelopes[1], sizeof envelopes[1], place) ||
        !reader_read(reader, settings, sizeof settings, place))
        return false;
    read_envelope(envelopes[0], instrument.volume_envelope);
    read_envelope(envelopes[1], instrument.panning_envelope);
    instrument.volume_point_count = settings[0];
    instrument.panning_point_count = settings[1];
    instrument.volume_sustain = settings[2];
    instrument.volume_loop_start = settings[3];
    instrument.volume_loop_end = settings[4];
    instrument.panning_sustain = settings[5];
    instrument.panning_loop_start = settings[6];
    instrument.panning_loop_end = settings[7];
    instrument.volume_envelope_flags = settings[8];
    instrument.panning_envelope_flags = settings[9];
    instrument.vibrato_type = settings[10];
    instrument.vibrato_sweep = settings[11];
    instrument.vibrato_depth = settings[12];
    instrument.vibrato_rate = settings[13];
    // Stored doubled, on the 65536 scale of the fade-out volume; held in 16 bits.
    instrument.fadeout =
        static_cast<uint16_t>(std::min<uint32_t>(2u * read_le16(settings + 14), MAX_FADEOUT));
    check_envelope(instrument.volume_point_count, instrument.volume_loop_start,
                   instrument.volume_envelope_flags);
    check_envelope(instrument.panning_point_count, instrument.panning_loop_start,
                   instrument.panning_envelope_flags);
    return true;
}

bool load_instrument(ModuleReader& reader, Song* song, int index) {
    const FilePlace place{"instrument %d", index + 1};
    Instrument& instrument = song->instruments[index];
    int64_t start = reader_position(reader);
    uint8_t header_size[4];
    uint8_t sample_count_bytes[2];
    if (!reader_read(reader, header_size, sizeof header_size, place) ||
        !reader_skip(reader, INSTRUMENT_NAME_AND_TYPE_SIZE, place) ||
        !reader_read(reader, sample_count_bytes, sizeof sample_count_bytes, place))
        return false;
    // The sample headers start where the instrument header ends, whatever was read of it.
    int64_t end = start + read_le32(header_size);
    uint32_t sample_count = read_le16(sample_count_bytes);
    if (sample_count > MAX_INSTRUMENT_SAMPLES)
        return reader_fail(reader, "instrument %d has %u samples, at most %d", index + 1,
                           sample_count, MAX_INSTRUMENT_SAMPLES);
    instrument.sample_count = sample_count;
    std::fill(std::begin(instrument.samples), std::end(instrument.samples), &empty_sample);
    if (sample_count == 0) return reader_seek(reader, end, place);
    // Until its record exists, a slot below sample_count is null (song_free skips it).
    std::fill_n(instrument.samples, sample_count, nullptr);

    if (!read_instrument_settings(reader, instrument, place) || !reader_seek(reader, end, place))
        return false;
    uint32_t stored_bytes[MAX_INSTRUMENT_SAMPLES];
    Sample* samples[MAX_INSTRUMENT_SAMPLES];
    for (uint32_t j = 0; j < sample_count; ++j) {
        samples[j] = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
        if (!samples[j]) return reader_fail(reader, "out of memory");
        instrument.samples[j] = samples[j];
        if (!module_read_sample_header(reader, *samples[j], stored_bytes[j], place)) return false;
    }
    for (uint32_t j = 0; j < sample_count; ++j)
        if (!module_load_sample_data(reader, *samples[j], stored_bytes[j], index,
                                     static_cast<int>(j)))
            return false;
    return true;
}

} // namespace

bool module_load_instruments(ModuleReader& reader, Song* song) {
    song->instruments =
        static_cast<Instrument*>(std::calloc(song->instrument_count, sizeof(Instrument)));
    if (!song->instruments && song->instrument_count > 0)
        return reader_fail(reader, "out of memory");
    for (int i = 0; i < song->instrument_count; ++i)
        if (!load_instrument(reader, song, i)) return false;
    return true;
}
