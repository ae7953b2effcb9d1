// Creating a Song from an XM module: the file header and order table, then the patterns and
// the instruments; and releasing a Song.
#include "module/module_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "module/mod_loader.h"
#include "module/module_reader.h"
#include "module/stream.h"
#include "module/xm_instruments.h"
#include "module/xm_layout.h"
#include "module/xm_patterns.h"

namespace {

const FilePlace IN_HEADER{"the header"};

static_assert(ORDER_TABLE_SIZE == XM_ORDER_TABLE_SIZE, "the order table is copied as it is");
static_assert(SONG_LINEAR_FREQUENCIES == XM_LINEAR_FREQUENCIES, "song flags are kept as stored");

// Reads the file header into the song; `stored_pattern_count` receives the number of patterns
// the file holds. Leaves the stream at the first pattern.
bool load_header(ModuleReader& reader, Song* song, int& stored_pattern_count) {
    // The fields up to the instrument count first: the header's size says how much follows.
    uint8_t header[XM_DEFAULT_HEADER_SIZE] = {};
    if (!reader_seek(reader, XM_HEADER_AT, IN_HEADER) ||
        !reader_read(reader, header, XM_INSTRUMENT_COUNT_AT, IN_HEADER))
        return false;
    uint32_t header_size = read_le32(header + XM_HEADER_SIZE_AT);
    uint32_t song_length = read_le16(header + XM_SONG_LENGTH_AT);
    uint32_t restart_position = read_le16(header + XM_RESTART_AT);
    uint32_t channel_count = read_le16(header + XM_CHANNELS_AT);
    stored_pattern_count = read_le16(header + XM_PATTERN_COUNT_AT);
    if (header_size < XM_HEADER_FIXED_SIZE)
        return reader_fail(reader, "header size %u, at least %d", header_size,
                           XM_HEADER_FIXED_SIZE);

    // Instrument count, flags, speed, BPM and the order table: as much of these as the header
    // holds (all of them in a header of 276 bytes or more); the rest stays 0.
    int64_t rest_in_header = std::min<int64_t>(sizeof header, header_size) - XM_INSTRUMENT_COUNT_AT;
    if (!reader_read(reader, header + XM_INSTRUMENT_COUNT_AT, rest_in_header, IN_HEADER))
        return false;
    uint32_t instrument_count = read_le16(header + XM_INSTRUMENT_COUNT_AT);
    uint32_t orders_in_header =
        std::min<uint32_t>(XM_ORDER_TABLE_SIZE, header_size - XM_HEADER_FIXED_SIZE);

    if (channel_count == 0) return reader_fail(reader, "no channels");
    if (channel_count > MAX_CHANNELS)
        return reader_fail(reader, "%u channels, at most %d", channel_count, MAX_CHANNELS);
    if (song_length == 0) return reader_fail(reader, "song length 0");
    // The order table has 256 entries: a longer song plays those.
    song_length = std::min<uint32_t>(song_length, XM_ORDER_TABLE_SIZE);
    // Some writers store only part of the order table: the song plays the orders stored.
    if (song_length > orders_in_header) {
        if (orders_in_header == 0)
            return reader_fail(reader, "song length %u, but the header holds no orders",
                               song_length);
        reader_warn(reader, "song length %u, but the header holds %u orders; those are played",
                    song_length, orders_in_header);
        song_length = orders_in_header;
    }
    if (restart_position >= song_length) restart_position = 0;
    // A tempo of 0 BPM would make every tick infinitely long.
    if (read_le16(header + XM_BPM_AT) == 0) return reader_fail(reader, "BPM 0");
    // Cells name instruments 1..128 only; instruments beyond them can never sound.
    instrument_count = std::min<uint32_t>(instrument_count, MAX_INSTRUMENTS);

    song->song_length = static_cast<int16_t>(song_length);
    song->restart_position = static_cast<int16_t>(restart_position);
    song->channel_count = static_cast<int16_t>(channel_count);
    song->instrument_count = static_cast<int16_t>(instrument_count);
    song->flags = read_le16(header + XM_FLAGS_AT);
    // A tempo beyond what trackers can set plays at the nearest one they can: a BPM in the
    // thousands would make ticks too short for the song time to move.
    uint32_t speed = read_le16(header + XM_SPEED_AT);
    uint32_t bpm = read_le16(header + XM_BPM_AT);
    uint32_t kept_speed = std::clamp<uint32_t>(speed, XM_SPEED_MIN, XM_SPEED_MAX);
    uint32_t kept_bpm = std::clamp<uint32_t>(bpm, XM_BPM_MIN, XM_BPM_MAX);
    if (kept_speed != speed || kept_bpm != bpm)
        reader_warn(reader,
                    "header tempo speed %u, BPM %u is outside speed %d..%d, BPM %d..%d: "
                    "speed %u, BPM %u are played",
                    speed, bpm, XM_SPEED_MIN, XM_SPEED_MAX, XM_BPM_MIN, XM_BPM_MAX, kept_speed,
                    kept_bpm);
    song->default_speed = static_cast<uint16_t>(kept_speed);
    song->default_bpm = static_cast<uint16_t>(kept_bpm);
    std::memcpy(song->order_table, header + XM_ORDER_TABLE_AT, XM_ORDER_TABLE_SIZE);
    return reader_seek(reader, XM_HEADER_AT + header_size, IN_HEADER);
}

static_assert(SONG_TITLE_LENGTH == XM_NAME_SIZE, "a name holds its whole field");

// A name field. A file too short to hold it keeps what it has (the header read then fails
// anyway).
void read_name(StreamHandle* stream, char (&name)[SONG_TITLE_LENGTH + 1]) {
    uint8_t field[XM_NAME_SIZE] = {};
    int32_t got = std::max(stream_read(field, XM_NAME_SIZE, stream), 0);
    read_name_field(field, got, name);
}

// The module's name after the signature, then its end mark, the name of the tracker and the
// format version.
void read_names(StreamHandle* stream, Song* song) {
    read_name(stream, song->title);
    uint8_t separator;
    stream_read(&separator, 1, stream);
    read_name(stream, song->tracker);
    uint8_t version[2] = {};
    stream_read(version, sizeof version, stream);
    std::snprintf(song->format, sizeof song->format, "XM %d.%02x", version[1], version[0]);
}

bool load(Song* song, StreamHandle* stream, SampleLoadHook hook, std::string* reason,
          std::string* warning) {
    std::string why;
    ModuleReader reader{stream, 0, &why, hook, false, {}, 0};
    stream_seek(stream, 0, STREAM_SEEK_END);
    reader.size = stream_tell(stream);
    reader.silence_left = reader.size;
    stream_seek(stream, 0, STREAM_SEEK_START);

    // The start of the file says which format it is in.
    uint8_t start[MOD_RECOGNISE_BYTES];
    auto got = static_cast<size_t>(std::max(stream_read(start, sizeof start, stream), 0));
    ModFormat mod{};
    bool loaded = false;
    if (got < XM_SIGNATURE_SIZE || std::memcmp(start, XM_SIGNATURE, XM_SIGNATURE_SIZE) != 0) {
        if (mod_recognise(start, got, reader.size, mod))
            loaded = mod_load(reader, song, mod);
        else
            reader_fail(reader, "not an XM or MOD module");
    } else {
        stream_seek(stream, XM_SIGNATURE_SIZE, STREAM_SEEK_START);
        read_names(stream, song);
        song->default_global_volume = 64;
        int stored_pattern_count = 0;
        // Past the header a file that ends early still loads: the loaders leave empty what
        // the file lacks, and the warning says where it ends.
        loaded = load_header(reader, song, stored_pattern_count) &&
                 xm_load_patterns(reader, song, stored_pattern_count) &&
                 xm_load_instruments(reader, song);
    }
    if (!loaded && reason) *reason = why;
    if (loaded && warning) *warning = reader.warning;
    return loaded;
}

} // namespace

Song* song_create(const FileCallbacks& callbacks, const void* source, SampleLoadHook hook,
                  std::string* reason, std::string* warning) {
    auto* song = static_cast<Song*>(std::calloc(1, sizeof(Song)));
    if (!song) {
        if (reason) *reason = "out of memory";
        return nullptr;
    }
    StreamHandle* stream = stream_open(callbacks, source);
    if (!stream) {
        std::free(song);
        if (reason) *reason = "cannot open the module";
        return nullptr;
    }
    bool loaded = load(song, stream, hook, reason, warning);
    stream_close(stream);
    if (!loaded) {
        song_free(song);
        return nullptr;
    }
    return song;
}

bool song_load(Song* song, StreamHandle* stream, SampleLoadHook hook, std::string* reason,
               std::string* warning) {
    return load(song, stream, hook, reason, warning);
}

bool song_free(Song* song) {
    if (!song) return false;
    if (song->instruments) {
        for (int i = 0; i < song->instrument_count; ++i) {
            Instrument& instrument = song->instruments[i];
            // Slots from sample_count on hold the shared empty sample, which is never freed.
            for (uint32_t j = 0; j < instrument.sample_count; ++j) {
                if (!instrument.samples[j]) continue;
                // The loader allocated every record below sample_count; only it is const.
                auto* sample = const_cast<Sample*>(instrument.samples[j]);
                std::free(sample->data);
                std::free(sample);
            }
        }
        std::free(song->instruments);
    }
    if (song->patterns) {
        for (int i = 0; i < song->pattern_count; ++i)
            std::free(song->patterns[i].cells);
        std::free(song->patterns);
    }
    std::free(song);
    return true;
}

bool module_could_start(const uint8_t* bytes, size_t size) {
    return std::memcmp(bytes, XM_SIGNATURE, std::min<size_t>(size, XM_SIGNATURE_SIZE)) == 0 ||
           mod_could_start(bytes, size);
}
