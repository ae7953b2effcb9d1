// Reading a sample's header and its data.
#include "module/module_samples.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "module/module_reader.h"
#include "module/xm_layout.h"

namespace {

constexpr uint8_t MAX_SAMPLE_VOLUME = 64;

static_assert(std::endian::native == std::endian::little, "16-bit sample data is little-endian");

// A loop that starts beyond the sample is dropped; one that runs past its end is cut there.
void keep_loop_inside(Sample& sample) {
    if (sample.loop_type == LOOP_NONE) return;
    if (sample.loop_start >= sample.length) {
        sample.loop_type = LOOP_NONE;
        sample.loop_start = 0;
        sample.loop_length = sample.length;
    } else {
        sample.loop_length = std::min(sample.loop_length, sample.length - sample.loop_start);
    }
}

// Places each of the `length` bytes at the start of `data` in the high half of value k, from
// the last value down so that no byte is overwritten before it is read; the guard values
// beyond the data are zero again afterwards.
void widen_8_bit(int16_t* data, uint32_t length) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    for (uint32_t k = length; k-- > 0;)
        data[k] = static_cast<int16_t>(static_cast<uint16_t>(bytes[k] << 8));
    std::fill_n(data + length, SAMPLE_GUARD_VALUES, 0);
}

// Stored values are differences from the previous value, the first from 0, modulo 65536;
// for widened 8-bit data this is the same as decoding the bytes modulo 256.
void undo_delta_coding(int16_t* data, uint32_t length) {
    uint16_t sum = 0;
    for (uint32_t k = 0; k < length; ++k) {
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(data[k]));
        data[k] = static_cast<int16_t>(sum);
    }
}

} // namespace

// The value just past the loop is what the interpolation reaches there: the loop's first
// value for a forward loop, its last for a ping-pong loop.
void module_write_sample_guard(Sample& sample) {
    uint32_t end = sample.loop_start + sample.loop_length;
    if (sample.loop_type == LOOP_PINGPONG)
        sample.data[end] = sample.data[end - 1];
    else if (sample.loop_type == LOOP_FORWARD)
        sample.data[end] = sample.data[sample.loop_start];
}

namespace {

// Reads `count` values of ADPCM data: the table of 16 signed deltas, then a nibble for each
// value, the low nibble of each byte first; a nibble picks the delta added to the previous
// value (from 0, modulo 256). The 8-bit values land in the high half of 16 bits.
bool read_adpcm(ModuleReader& reader, int16_t* data, uint32_t count, const FilePlace& place) {
    uint8_t table[XM_ADPCM_TABLE_SIZE];
    if (!reader_read(reader, table, sizeof table, place)) return false;
    uint8_t value = 0;
    uint8_t chunk[512];
    for (uint32_t k = 0; k < count;) {
        uint32_t bytes = std::min<uint32_t>(sizeof chunk, (count - k + 1) / 2);
        if (!reader_read(reader, chunk, bytes, place)) return false;
        for (uint32_t b = 0; b < bytes; ++b) {
            for (int shift : {0, 4}) {
                if (k == count) break;
                value = static_cast<uint8_t>(value + table[chunk[b] >> shift & 0x0F]);
                data[k++] = static_cast<int16_t>(static_cast<uint16_t>(value << 8));
            }
        }
    }
    return true;
}

// The values that `present` bytes of the stored data hold.
uint32_t values_in(const Sample& sample, const StoredSampleData& stored, int64_t present) {
    if (stored.adpcm)
        return present < XM_ADPCM_TABLE_SIZE
                   ? 0
                   : static_cast<uint32_t>(
                         std::min<int64_t>(sample.length, 2 * (present - XM_ADPCM_TABLE_SIZE)));
    return static_cast<uint32_t>(std::min<int64_t>(sample.length, present * 8 / sample.bits));
}

// The bytes of the stored data that hold the first `values` values.
int64_t bytes_of(const Sample& sample, const StoredSampleData& stored, uint32_t values) {
    if (stored.adpcm) return values == 0 ? 0 : XM_ADPCM_TABLE_SIZE + (int64_t{values} + 1) / 2;
    return int64_t{values} * sample.bits / 8;
}

// Ends the sample after its first `length` values, its loop kept inside them.
void shorten(Sample& sample, uint32_t length) {
    sample.length = length;
    if (sample.loop_type == LOOP_NONE)
        sample.loop_length = length;
    else
        keep_loop_inside(sample);
}

// The sample takes the length a hook gives it, as 16-bit values; a loop that no longer fits is
// cut back, and the load says so once.
void take_hook_length(ModuleReader& reader, Sample& sample, uint32_t length,
                      const FilePlace& place) {
    bool loop_fits = sample.loop_type == LOOP_NONE ||
                     uint64_t{sample.loop_start} + sample.loop_length <= length;
    sample.bits = 16;
    shorten(sample, length);
    if (!loop_fits) {
        char where[64];
        std::snprintf(where, sizeof where, place.format, place.first, place.second);
        reader_warn(reader, "the loop of %s is cut back to its new length", where);
    }
}

} // namespace

bool module_read_sample_header(ModuleReader& reader, Sample& sample, StoredSampleData& stored,
                               const FilePlace& place) {
    uint8_t header[XM_SAMPLE_HEADER_SIZE];
    if (!reader_read(reader, header, sizeof header, place)) return false;
    sample.length = read_le32(header + XM_SAMPLE_LENGTH_AT);
    sample.loop_start = read_le32(header + XM_LOOP_START_AT);
    sample.loop_length = read_le32(header + XM_LOOP_LENGTH_AT);
    sample.volume = std::min(header[XM_SAMPLE_VOLUME_AT], MAX_SAMPLE_VOLUME);
    sample.finetune = static_cast<int8_t>(header[XM_FINETUNE_AT]);
    uint8_t type = header[XM_SAMPLE_TYPE_AT];
    sample.panning = header[XM_SAMPLE_PANNING_AT];
    sample.relative_note = static_cast<int8_t>(header[XM_RELATIVE_NOTE_AT]);
    read_name_field(header + XM_SAMPLE_NAME_AT, XM_SAMPLE_NAME_SIZE, sample.name);

    sample.loop_type = LOOP_NONE;
    if (type & XM_SAMPLE_FORWARD_LOOP) sample.loop_type = LOOP_FORWARD;
    if (type & XM_SAMPLE_PINGPONG_LOOP) sample.loop_type = LOOP_PINGPONG; // both: ping-pong
    sample.bits = (type & XM_SAMPLE_16_BIT) ? 16 : 8;
    // ADPCM packs 8-bit values only: 16-bit data with the mark is read as it is.
    stored.adpcm = header[XM_SAMPLE_PACKING_AT] == XM_SAMPLE_ADPCM && sample.bits == 8;
    stored.bytes = sample.length;
    if (stored.adpcm && sample.length > 0)
        stored.bytes =
            static_cast<uint32_t>(XM_ADPCM_TABLE_SIZE + (uint64_t{sample.length} + 1) / 2);
    if (sample.loop_type == LOOP_NONE) {
        sample.loop_start = 0;
        sample.loop_length = sample.length;
    }
    if (sample.bits == 16) { // bytes to samples
        sample.length /= 2;
        sample.loop_start /= 2;
        sample.loop_length /= 2;
    }
    if (sample.loop_length == 0) {
        sample.loop_start = 0;
        sample.loop_length = sample.length;
        sample.loop_type = LOOP_NONE;
    }
    keep_loop_inside(sample);
    return true;
}

bool module_load_sample_data(ModuleReader& reader, Sample& sample, const StoredSampleData& stored,
                             int instrument_index, int sample_index) {
    const SampleLoadHook& hook = reader.hook;
    const FilePlace place = stored.sole ? FilePlace{"sample %d", instrument_index + 1}
                                        : FilePlace{"sample %d of instrument %d", sample_index,
                                                    instrument_index + 1};
    // The stored data in the file: all of it, or what comes before the end.
    int64_t present = std::min<int64_t>(stored.bytes, reader_remaining(reader));
    bool cut = present < stored.bytes;
    uint32_t values = values_in(sample, stored, present);
    int32_t given = hook.length ? hook.length(hook.user, instrument_index, sample_index) : -1;
    if (given >= 0) {
        take_hook_length(reader, sample, static_cast<uint32_t>(given), place);
    } else {
        // Silence stands in for the values the file lacks, within what the reader may give:
        // this bounds the allocation by the file's size (and a hook's byte count by 32 bits).
        uint32_t missing = sample.length - values;
        if (missing > reader.silence_left || int64_t{sample.length} * sample.bits / 8 > INT32_MAX)
            shorten(sample, values);
        else
            reader.silence_left -= missing;
    }

    if (sample.length > 0) {
        sample.data = static_cast<int16_t*>(
            std::calloc(sample.length + SAMPLE_GUARD_VALUES, sizeof(int16_t)));
        if (!sample.data) return reader_fail(reader, "out of memory");
        int64_t consumed = 0;
        if (hook.fill && (hook.length == nullptr || given >= 0)) {
            auto byte_count = static_cast<int32_t>(int64_t{sample.length} * sample.bits / 8);
            hook.fill(hook.user, sample.data, byte_count, sample.bits, instrument_index,
                      sample_index);
            // The hook writes 8-bit values as bytes, packed or not; and the sound itself, not
            // differences.
            if (sample.bits == 8) widen_8_bit(sample.data, sample.length);
        } else if (stored.adpcm) {
            if (values > 0) read_adpcm(reader, sample.data, values, place);
            consumed = bytes_of(sample, stored, values);
        } else {
            consumed = bytes_of(sample, stored, values);
            reader_read(reader, sample.data, consumed, place);
            if (sample.bits == 8) widen_8_bit(sample.data, sample.length);
            if (!stored.plain) undo_delta_coding(sample.data, values);
        }
        sample.bits = 16;
        module_write_sample_guard(sample);
        present -= consumed;
    }
    // What is left of the stored data: 16-bit data of an odd number of bytes ends in a byte
    // that is no value, skipped so that the next sample's data is found where the file puts it.
    reader_skip(reader, present, place);
    if (cut && !reader.ended) reader_end(reader, place);
    return true;
}
