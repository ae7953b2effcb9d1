// Reading a module's instruments: the instrument header with its sample map, envelopes and
// auto-vibrato, then its sample headers, then its samples' data.
#include "module/xm_instruments.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "module/module_reader.h"
#include "module/module_samples.h"
#include "module/song.h"
#include "module/xm_layout.h"

namespace {

constexpr uint32_t MAX_FADEOUT = 0xFFFF;

static_assert(SAMPLE_MAP_NOTES == XM_SAMPLE_MAP_SIZE && ENVELOPE_POINTS == XM_ENVELOPE_POINTS &&
                  ITEM_NAME_LENGTH == XM_INSTRUMENT_NAME_SIZE &&
                  ITEM_NAME_LENGTH == XM_SAMPLE_NAME_SIZE,
              "the sample map, the envelopes and the names hold what the file stores");
static_assert(ENVELOPE_ON == XM_ENVELOPE_ON && ENVELOPE_SUSTAIN == XM_ENVELOPE_SUSTAIN &&
                  ENVELOPE_LOOP == XM_ENVELOPE_LOOP,
              "envelope flags are kept as stored");

void read_envelope(const uint8_t* bytes, EnvelopePoint* points) {
    for (int k = 0; k < XM_ENVELOPE_POINTS; ++k) {
        const uint8_t* point = bytes + XM_ENVELOPE_POINT_SIZE * k;
        points[k] = {read_le16(point), read_le16(point + 2)};
    }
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

// The instrument header from the sample header size on, read into `header` (which holds the
// header from its start): sample map, envelopes, their counts, points and types, auto-vibrato
// and fade-out. The sample header size is not used: sample headers have one size.
bool read_instrument_settings(ModuleReader& reader, uint8_t (&header)[XM_INSTRUMENT_FIELDS_END],
                              Instrument& instrument, const FilePlace& place) {
    if (!reader_read(reader, header + XM_SAMPLE_HEADER_SIZE_AT,
                     XM_INSTRUMENT_FIELDS_END - XM_SAMPLE_HEADER_SIZE_AT, place))
        return false;
    std::copy_n(header + XM_SAMPLE_MAP_AT, XM_SAMPLE_MAP_SIZE, instrument.sample_map);
    read_envelope(header + XM_VOLUME_ENVELOPE_AT, instrument.volume_envelope);
    read_envelope(header + XM_PANNING_ENVELOPE_AT, instrument.panning_envelope);
    instrument.volume_point_count = header[XM_VOLUME_POINT_COUNT_AT];
    instrument.panning_point_count = header[XM_PANNING_POINT_COUNT_AT];
    instrument.volume_sustain = header[XM_VOLUME_SUSTAIN_AT];
    instrument.volume_loop_start = header[XM_VOLUME_LOOP_START_AT];
    instrument.volume_loop_end = header[XM_VOLUME_LOOP_END_AT];
    instrument.panning_sustain = header[XM_PANNING_SUSTAIN_AT];
    instrument.panning_loop_start = header[XM_PANNING_LOOP_START_AT];
    instrument.panning_loop_end = header[XM_PANNING_LOOP_END_AT];
    instrument.volume_envelope_flags = header[XM_VOLUME_FLAGS_AT];
    instrument.panning_envelope_flags = header[XM_PANNING_FLAGS_AT];
    instrument.vibrato_type = header[XM_VIBRATO_TYPE_AT];
    instrument.vibrato_sweep = header[XM_VIBRATO_SWEEP_AT];
    instrument.vibrato_depth = header[XM_VIBRATO_DEPTH_AT];
    instrument.vibrato_rate = header[XM_VIBRATO_RATE_AT];
    // Stored doubled, on the 65536 scale of the fade-out volume; held in 16 bits.
    instrument.fadeout = static_cast<uint16_t>(
        std::min<uint32_t>(2u * read_le16(header + XM_FADEOUT_AT), MAX_FADEOUT));
    check_envelope(instrument.volume_point_count, instrument.volume_loop_start,
                   instrument.volume_envelope_flags);
    check_envelope(instrument.panning_point_count, instrument.panning_loop_start,
                   instrument.panning_envelope_flags);
    return true;
}

// Releases the instrument's sample records and leaves it empty: no samples, all settings 0.
void clear_instrument(Instrument& instrument) {
    for (uint32_t j = 0; j < instrument.sample_count; ++j) {
        if (!instrument.samples[j]) continue;
        auto* sample = const_cast<Sample*>(instrument.samples[j]); // the loader's own record
        std::free(sample->data);
        std::free(sample);
    }
    instrument = empty_instrument;
    std::fill(std::begin(instrument.samples), std::end(instrument.samples), &empty_sample);
}

// Reads the headers of the samples beyond the first 16 for the size of their data, which lies
// after the kept samples' data; `skipped_bytes` receives each size.
bool read_skipped_sample_headers(ModuleReader& reader, uint32_t* skipped_bytes, uint32_t count,
                                 const FilePlace& place) {
    for (uint32_t j = 0; j < count; ++j) {
        Sample unkept{};
        StoredSampleData stored{};
        if (!module_read_sample_header(reader, unkept, stored, place)) return false;
        skipped_bytes[j] = stored.bytes;
    }
    return true;
}

// Reads instrument `index`; false when the load cannot go on. A file that ends inside the
// instrument leaves the reader ended: an instrument it ends in before the sample data is
// empty, one it ends in inside the sample data keeps its samples, silent from the end on.
bool load_instrument(ModuleReader& reader, Song* song, int index) {
    const FilePlace place{"instrument %d", index + 1};
    Instrument& instrument = song->instruments[index];
    int64_t start = reader_position(reader);
    // The header as far as an instrument without samples has one; the rest when it has some.
    uint8_t header[XM_INSTRUMENT_FIELDS_END];
    if (!reader_read(reader, header, XM_BARE_INSTRUMENT_SIZE, place)) return reader.ended;
    read_name_field(header + XM_INSTRUMENT_NAME_AT, XM_INSTRUMENT_NAME_SIZE, instrument.name);
    // The sample headers start where the instrument header ends, whatever was read of it.
    int64_t end = start + read_le32(header + XM_INSTRUMENT_SIZE_AT);
    uint32_t stored_count = read_le16(header + XM_SAMPLE_COUNT_AT);
    if (stored_count == 0) return reader_seek(reader, end, place) || reader.ended;
    // Trackers that hold more samples than an instrument can have write them all; the first
    // 16 are kept, and the others' data is read past.
    uint32_t sample_count = std::min<uint32_t>(stored_count, MAX_INSTRUMENT_SAMPLES);
    if (stored_count > sample_count)
        reader_warn(reader, "instrument %d has %u samples; the first %d are kept", index + 1,
                    stored_count, MAX_INSTRUMENT_SAMPLES);
    // Until its record exists, a slot below sample_count is null (song_free skips it).
    instrument.sample_count = sample_count;
    std::fill_n(instrument.samples, sample_count, nullptr);

    StoredSampleData stored[MAX_INSTRUMENT_SAMPLES];
    bool headers_read = read_instrument_settings(reader, header, instrument, place) &&
                        reader_seek(reader, end, place);
    Sample* samples[MAX_INSTRUMENT_SAMPLES];
    for (uint32_t j = 0; headers_read && j < sample_count; ++j) {
        samples[j] = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
        if (!samples[j]) return reader_fail(reader, "out of memory");
        instrument.samples[j] = samples[j];
        headers_read = module_read_sample_header(reader, *samples[j], stored[j], place);
    }
    std::vector<uint32_t> skipped_bytes(stored_count - sample_count);
    if (headers_read)
        headers_read = read_skipped_sample_headers(reader, skipped_bytes.data(),
                                                   stored_count - sample_count, place);
    if (!headers_read) {
        // Without all its sample headers, none of the instrument's data is in the file.
        clear_instrument(instrument);
        return true;
    }

    for (uint32_t j = 0; j < sample_count; ++j)
        if (!module_load_sample_data(reader, *samples[j], stored[j], index, static_cast<int>(j)))
            return false;
    for (uint32_t j = 0; j < skipped_bytes.size() && !reader.ended; ++j)
        reader_skip(reader, skipped_bytes[j],
                    {"sample %d of instrument %d", static_cast<int>(sample_count + j), index + 1});
    return true;
}

} // namespace

bool xm_load_instruments(ModuleReader& reader, Song* song) {
    song->instruments =
        static_cast<Instrument*>(std::calloc(song->instrument_count, sizeof(Instrument)));
    if (!song->instruments && song->instrument_count > 0)
        return reader_fail(reader, "out of memory");
    for (int i = 0; i < song->instrument_count; ++i)
        std::fill(std::begin(song->instruments[i].samples), std::end(song->instruments[i].samples),
                  &empty_sample);
    for (int i = 0; i < song->instrument_count && !reader.ended; ++i) {
        // Trackers leave out the empty instruments at the end of the list: a file that ends
        // where an instrument would start holds all that sounds, and the rest stay empty.
        if (reader_remaining(reader) == 0) break;
        if (!load_instrument(reader, song, i)) return false;
    }
    return true;
}
