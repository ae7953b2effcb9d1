// Reading a MOD module into the song model: the header with its sample headers and order table,
// the patterns, then the samples' data (8-bit signed values, stored as they are).
#include "module/mod_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "module/mod_cells.h"
#include "module/mod_layout.h"
#include "module/module_reader.h"
#include "module/module_samples.h"
#include "module/song.h"

namespace {

const FilePlace IN_HEADER{"the header"};

constexpr uint16_t MOD_SPEED = 6;
constexpr int ORIGINAL_CHANNELS = 4; // the 15-sample original's
constexpr uint16_t MOD_BPM = 125;
// Periods a 15-sample original's first pattern may hold: its three octaves, with room for
// finetuned values and the octaves some players add.
constexpr int MIN_PERIOD = 40;
constexpr int MAX_PERIOD = 2000;

struct Signature {
    char text[5];
    int channels;
    bool pattern_pairs;
};

// Signatures that do not spell out their channel count.
constexpr Signature NAMED_SIGNATURES[] = {
    {"M.K.", 4, false}, {"M!K!", 4, false}, {"M&K!", 4, false},
    {"N.T.", 4, false}, {"FLT4", 4, false}, {"FLT8", 8, true},
    {"CD81", 8, false}, {"OKTA", 8, false}, {"OCTA", 8, false},
};

bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// The channel count a signature names: "M.K." and its kin, "xCHN" (1..9), "xxCH" (10..32).
// 0 when the bytes are no signature.
int signature_channels(const uint8_t* s, bool& pattern_pairs) {
    pattern_pairs = false;
    for (const Signature& named : NAMED_SIGNATURES)
        if (std::memcmp(s, named.text, MOD_SIGNATURE_SIZE) == 0) {
            pattern_pairs = named.pattern_pairs;
            return named.channels;
        }
    if (is_digit(s[0]) && s[0] != '0' && std::memcmp(s + 1, "CHN", 3) == 0) return s[0] - '0';
    if (is_digit(s[0]) && is_digit(s[1]) && s[2] == 'C' && s[3] == 'H') {
        int channels = (s[0] - '0') * 10 + (s[1] - '0');
        if (channels >= 10 && channels <= MAX_CHANNELS) return channels;
    }
    return 0;
}

uint16_t read_be16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// Names and the title hold text: no control characters (a zero ends the text).
bool looks_like_text(const uint8_t* bytes, size_t size) {
    return std::none_of(bytes, bytes + size, [](uint8_t c) { return c != 0 && c < ' '; });
}

// Whether the `size` first bytes can be a 15-sample original's: text where names are, volumes
// and finetunes in their ranges, a song length of 1..128, orders below 128, and in the first
// pattern only periods that are notes and samples that exist. Only the bytes given are looked
// at.
bool old_format_could_start(const uint8_t* bytes, size_t size) {
    if (!looks_like_text(bytes, std::min<size_t>(size, MOD_TITLE_SIZE))) return false;
    for (int s = 0; s < MOD_OLD_SAMPLE_COUNT; ++s) {
        size_t at = MOD_SAMPLES_AT + s * MOD_SAMPLE_HEADER_SIZE;
        if (size < at + MOD_SAMPLE_NAME_SIZE)
            return size <= at || looks_like_text(bytes + at, size - at);
        if (!looks_like_text(bytes + at, MOD_SAMPLE_NAME_SIZE)) return false;
        if (size > at + MOD_SAMPLE_FINETUNE_AT && bytes[at + MOD_SAMPLE_FINETUNE_AT] > 0x0F)
            return false;
        if (size > at + MOD_SAMPLE_VOLUME_AT &&
            bytes[at + MOD_SAMPLE_VOLUME_AT] > MOD_MAX_SAMPLE_VOLUME)
            return false;
    }
    size_t fields = mod_song_fields_at(MOD_OLD_SAMPLE_COUNT);
    if (size <= fields) return true;
    uint8_t song_length = bytes[fields + MOD_SONG_LENGTH_AT];
    if (song_length == 0 || song_length > MOD_ORDER_TABLE_SIZE) return false;
    size_t orders = fields + MOD_ORDERS_AT;
    for (size_t k = orders; k < std::min<size_t>(size, orders + MOD_ORDER_TABLE_SIZE); ++k)
        if (bytes[k] >= MOD_ORDER_TABLE_SIZE) return false;
    size_t patterns = mod_patterns_at(MOD_OLD_SAMPLE_COUNT, false);
    size_t first_pattern_end = patterns + MOD_PATTERN_ROWS * ORIGINAL_CHANNELS * MOD_CELL_SIZE;
    for (size_t k = patterns; k + MOD_CELL_SIZE <= std::min(size, first_pattern_end);
         k += MOD_CELL_SIZE) {
        int period = (bytes[k] & 0x0F) << 8 | bytes[k + 1];
        int sample = (bytes[k] & 0xF0) | bytes[k + 2] >> 4;
        if ((period != 0 && (period < MIN_PERIOD || period > MAX_PERIOD)) ||
            sample > MOD_OLD_SAMPLE_COUNT)
            return false;
    }
    return true;
}

// The patterns the order table names: every entry counts, also those past the song's end.
int stored_patterns(const uint8_t* orders) {
    return *std::max_element(orders, orders + MOD_ORDER_TABLE_SIZE) + 1;
}

// The sample header at `header` as a sample of the song model: lengths from words to values,
// the finetune nibble in 1/128 of a semitone, a loop only when it is longer than one word.
void read_sample_header(const uint8_t* header, Sample& sample) {
    read_name_field(header + MOD_SAMPLE_NAME_AT, MOD_SAMPLE_NAME_SIZE, sample.name);
    sample.length = 2u * read_be16(header + MOD_SAMPLE_LENGTH_AT);
    uint32_t loop_start = 2u * read_be16(header + MOD_SAMPLE_LOOP_START_AT);
    uint32_t loop_length = 2u * read_be16(header + MOD_SAMPLE_LOOP_LENGTH_AT);
    int nibble = header[MOD_SAMPLE_FINETUNE_AT] & 0x0F;
    sample.finetune = static_cast<int8_t>(((nibble ^ 8) - 8) * 16);
    sample.volume = std::min<uint8_t>(header[MOD_SAMPLE_VOLUME_AT], MOD_MAX_SAMPLE_VOLUME);
    sample.panning = 128;
    sample.bits = 8;
    sample.relative_note = 0;
    // A loop that starts beyond the sample is dropped; one that runs past its end is cut there.
    if (loop_length > 2 && loop_start < sample.length) {
        sample.loop_type = LOOP_FORWARD;
        sample.loop_start = loop_start;
        sample.loop_length = std::min(loop_length, sample.length - loop_start);
    } else {
        sample.loop_type = LOOP_NONE;
        sample.loop_start = 0;
        sample.loop_length = sample.length;
    }
}

// One instrument a sample, all notes on it.
bool make_instruments(ModuleReader& reader, Song* song, const uint8_t* headers) {
    song->instruments =
        static_cast<Instrument*>(std::calloc(song->instrument_count, sizeof(Instrument)));
    if (!song->instruments) return reader_fail(reader, "out of memory");
    for (int i = 0; i < song->instrument_count; ++i) {
        Instrument& instrument = song->instruments[i];
        std::fill(std::begin(instrument.samples), std::end(instrument.samples), &empty_sample);
        auto* sample = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
        if (!sample) return reader_fail(reader, "out of memory");
        instrument.samples[0] = sample;
        instrument.sample_count = 1;
        read_sample_header(headers + i * MOD_SAMPLE_HEADER_SIZE, *sample);
        std::strcpy(instrument.name, sample->name);
    }
    return true;
}

Cell* allocate_cells(const Song* song) {
    return static_cast<Cell*>(
        std::calloc(size_t{MOD_PATTERN_ROWS} * song->channel_count, sizeof(Cell)));
}

// Reads the `stored` patterns after the header, as the format lays them out: with pattern pairs
// stored pattern k fills channels 0..3 (k even) or 4..7 (k odd) of pattern k / 2. A file that
// ends inside a pattern keeps the rows before; the patterns it lacks are empty.
bool load_patterns(ModuleReader& reader, Song* song, const ModFormat& format, int stored) {
    int stored_channels = format.pattern_pairs ? song->channel_count / 2 : song->channel_count;
    std::vector<uint8_t> bytes(size_t{MOD_PATTERN_ROWS} * stored_channels * MOD_CELL_SIZE);
    for (int p = 0; p < song->pattern_count; ++p) {
        song->patterns[p].rows = MOD_PATTERN_ROWS;
        song->patterns[p].cells = allocate_cells(song);
        if (!song->patterns[p].cells) return reader_fail(reader, "out of memory");
    }
    for (int k = 0; k < stored && !reader.ended; ++k) {
        auto present = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(bytes.size()), reader_remaining(reader)));
        reader_read(reader, bytes.data(), static_cast<int64_t>(present), {"pattern %d", k});
        Pattern& pattern = song->patterns[format.pattern_pairs ? k / 2 : k];
        int first_channel = format.pattern_pairs && k % 2 ? stored_channels : 0;
        for (size_t at = 0; at + MOD_CELL_SIZE <= present; at += MOD_CELL_SIZE) {
            size_t cell = at / MOD_CELL_SIZE;
            size_t row = cell / stored_channels;
            size_t channel = first_channel + cell % stored_channels;
            pattern.cells[row * song->channel_count + channel] =
                mod_cell(&bytes[at], format.sample_count);
        }
        if (present < bytes.size()) reader_end(reader, {"pattern %d", k});
    }
    return true;
}

void describe_format(const ModFormat& format, char (&text)[SONG_FORMAT_LENGTH + 1]) {
    if (format.signature[0] == '\0')
        std::snprintf(text, sizeof text, "MOD, %d channels (15 samples)", format.channel_count);
    else
        std::snprintf(text, sizeof text, "MOD, %d channel%s (%s)", format.channel_count,
                      format.channel_count == 1 ? "" : "s", format.signature);
}

} // namespace

bool mod_recognise(const uint8_t* bytes, size_t size, int64_t file_size, ModFormat& format) {
    format = {};
    bool pairs = false;
    int channels =
        size >= MOD_RECOGNISE_BYTES ? signature_channels(bytes + MOD_SIGNATURE_AT, pairs) : 0;
    if (channels > 0) {
        format.sample_count = MOD_SAMPLE_COUNT;
        format.channel_count = channels;
        format.pattern_pairs = pairs;
        std::memcpy(format.signature, bytes + MOD_SIGNATURE_AT, MOD_SIGNATURE_SIZE);
        return true;
    }
    // The original has no signature: its header must make sense whole, and its patterns must
    // all be in the file.
    size_t patterns_at = mod_patterns_at(MOD_OLD_SAMPLE_COUNT, false);
    if (size < patterns_at || !old_format_could_start(bytes, size)) return false;
    const uint8_t* orders = bytes + mod_song_fields_at(MOD_OLD_SAMPLE_COUNT) + MOD_ORDERS_AT;
    int64_t patterns_end =
        static_cast<int64_t>(patterns_at) +
        int64_t{stored_patterns(orders)} * MOD_PATTERN_ROWS * ORIGINAL_CHANNELS * MOD_CELL_SIZE;
    if (file_size < patterns_end) return false;
    format.sample_count = MOD_OLD_SAMPLE_COUNT;
    format.channel_count = ORIGINAL_CHANNELS;
    return true;
}

bool mod_could_start(const uint8_t* bytes, size_t size) {
    if (size < MOD_RECOGNISE_BYTES) return true;
    bool pairs;
    return signature_channels(bytes + MOD_SIGNATURE_AT, pairs) > 0 ||
           old_format_could_start(bytes, size);
}

bool mod_load(ModuleReader& reader, Song* song, const ModFormat& format) {
    bool signature = format.signature[0] != '\0';
    size_t header_size = mod_patterns_at(format.sample_count, signature);
    uint8_t header[MOD_RECOGNISE_BYTES];
    if (!reader_seek(reader, 0, IN_HEADER) || !reader_read(reader, header, header_size, IN_HEADER))
        return false;
    const uint8_t* fields = header + mod_song_fields_at(format.sample_count);
    uint8_t orders[MOD_ORDER_TABLE_SIZE];
    std::memcpy(orders, fields + MOD_ORDERS_AT, MOD_ORDER_TABLE_SIZE);
    int song_length = fields[MOD_SONG_LENGTH_AT];
    if (song_length == 0) return reader_fail(reader, "song length 0");
    song_length = std::min(song_length, MOD_ORDER_TABLE_SIZE);
    int restart = fields[MOD_RESTART_AT];

    read_name_field(header + MOD_TITLE_AT, MOD_TITLE_SIZE, song->title);
    describe_format(format, song->format);
    song->song_length = static_cast<int16_t>(song_length);
    // Trackers that keep no restart position store 127 (or 120) there.
    song->restart_position = static_cast<int16_t>(restart < song_length ? restart : 0);
    song->channel_count = static_cast<int16_t>(format.channel_count);
    song->instrument_count = static_cast<int16_t>(format.sample_count);
    song->flags = 0; // Amiga periods
    song->default_speed = MOD_SPEED;
    song->default_bpm = MOD_BPM;
    song->default_global_volume = 64;
    // The Amiga's channels 0 and 3 sound on the left, 1 and 2 on the right; the pattern
    // repeats for more channels.
    song->panning_by_channel = true;
    for (int c = 0; c < MAX_CHANNELS; ++c)
        song->channel_panning[c] = c % 4 == 0 || c % 4 == 3 ? PANNING_LEFT : PANNING_RIGHT;

    int stored = stored_patterns(orders);
    if (format.pattern_pairs) {
        stored += stored % 2; // whole pairs
        for (uint8_t& order : orders)
            order /= 2;
    }
    std::copy(orders, orders + MOD_ORDER_TABLE_SIZE, song->order_table);
    song->pattern_count = format.pattern_pairs ? stored / 2 : stored;
    song->used_pattern_count = *std::max_element(orders, orders + song_length) + 1;
    song->patterns = static_cast<Pattern*>(std::calloc(song->pattern_count, sizeof(Pattern)));
    if (!song->patterns) return reader_fail(reader, "out of memory");

    if (!make_instruments(reader, song, header + MOD_SAMPLES_AT) ||
        !load_patterns(reader, song, format, stored))
        return false;
    for (int i = 0; i < song->instrument_count; ++i) {
        auto* sample = const_cast<Sample*>(song->instruments[i].samples[0]); // the loader's own
        StoredSampleData data{sample->length, false, true, true};
        if (!module_load_sample_data(reader, *sample, data, i, 0)) return false;
    }
    return true;
}
