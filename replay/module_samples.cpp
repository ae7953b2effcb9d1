// Reading a sample's header and its data.
#include "replay/module_samples.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "replay/module_reader.h"

namespace {

constexpr int SAMPLE_HEADER_SIZE = 40;
constexpr uint8_t TYPE_FORWARD_LOOP = 0x01;
constexpr uint8_t TYPE_PINGPONG_LOOP = 0x02;
constexpr uint8_t TYPE_16_BIT = 0x10;
constexpr uint8_t MAX_SAMPLE_VOLUME = 64;
// Spare values after the data, for the mixer's interpolation past the end or the loop.
constexpr uint32_t SAMPLE_GUARD_VALUES = 8;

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

// The value just past the loop is what the interpolation reaches there: the loop's first
// value for a forward loop, its last for a ping-pong loop.
void write_loop_guard(Sample& sample) {
    uint32_t end = sample.loop_start + sample.loop_length;
    if (sample.loop_type == LOOP_PINGPONG)
        sample.data[end] = sample.data[end - 1];
    else if (sample.loop_type == LOOP_FORWARD)
        sample.data[end] = sample.data[sample.loop_start];
}

} // namespace

bool module_read_sample_header(ModuleReader& reader, Sample& sample, uint32_t& stored_bytes,
                               const FilePlace& place) {
    uint8_t header[SAMPLE_HEADER_SIZE];
    if (!reader_read(reader, header, sizeof header, place)) return false;
    sample.length = stored_bytes = read_le32(header);
    sample.loop_start = read_le32(header + 4);
    sample.loop_length = read_le32(header + 8);
    sample.volume = std::min(header[12], MAX_SAMPLE_VOLUME);
    sample.finetune = static_cast<int8_t>(header[13]);
    uint8_t type = header[14];
    sample.panning = header[15];
    sample.relative_note = static_cast<int8_t>(header[16]);

    sample.loop_type = LOOP_NONE;
    if (type & TYPE_FORWARD_LOOP) sample.loop_type = LOOP_FORWARD;
    if (type & TYPE_PINGPONG_LOOP) sample.loop_type = LOOP_PINGPONG; // both bits: ping-pong
    sample.bits = (type & TYPE_16_BIT) ? 16 : 8;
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

bool module_load_sample_data(ModuleReader& reader, Sample& sample, uint32_t stored_bytes,
                             int instrument_index, int sample_index) {
    const SampleLoadHook& hook = reader.hook;
    const FilePlace place{"sample %d of instrument %d", sample_index, instrument_index + 1};
    // The data must be in the file, hook or not: this also bounds the allocation.
    if (stored_bytes > reader_remaining(reader))
        return reader_fail(reader, "file ends inside sample %d of instrument %d", sample_index,
                           instrument_index + 1);
    int64_t byte_count = int64_t{sample.length} * sample.bits / 8;
    // 16-bit data of an odd number of bytes ends in a byte that is no value: skip it, so that
    // the next sample's data is found where the file puts it.
    int64_t odd_byte = stored_bytes - byte_count;
    if (sample.length == 0) return reader_skip(reader, odd_byte, place);
    sample.data =
        static_cast<int16_t*>(std::calloc(sample.length + SAMPLE_GUARD_VALUES, sizeof(int16_t)));
    if (!sample.data) return reader_fail(reader, "out of memory");
    if (hook.fill) {
        hook.fill(hook.user, sample.data, static_cast<int32_t>(byte_count), sample.bits, instrument_index,
             sample_index);
        if (!reader_skip(reader, byte_count + odd_byte, place)) return false;
    } else if (!reader_read(reader, sample.data, byte_count, place) ||
               !reader_skip(reader, odd_byte, place)) {
        return false;
    }
    if (sample.bits == 8) widen_8_bit(sample.data, sample.length);
    sample.bits = 16;
    // What a hook writes is the sound itself, not differences.
    if (!hook.fill) undo_delta_coding(sample.data, sample.length);
    write_loop_guard(sample);
    return true;
}
