// The WAV header's bytes.
#include "face/wav_format.h"

namespace {

// Writes `v` low byte first, as WAV stores every number; each call advances `out.size` by 2.
void put16(WavHeader& out, uint16_t v) {
    out.bytes[out.size++] = static_cast<uint8_t>(v);
    out.bytes[out.size++] = static_cast<uint8_t>(v >> 8);
}

void put32(WavHeader& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.bytes[out.size++] = static_cast<uint8_t>(v >> shift);
}

void put_tag(WavHeader& out, const char* tag) {
    for (int i = 0; i < 4; i++)
        out.bytes[out.size++] = static_cast<uint8_t>(tag[i]);
}

} // namespace

WavHeader wav_header(const WavFormat& f, uint64_t data_bytes, bool sizes_known) {
    bool pcm = f.format_tag == WAV_FORMAT_PCM;
    // Bytes per frame: 16-bit stereo gives 2 * (16 / 8) = 4.
    uint16_t block_align = static_cast<uint16_t>(f.channels * (f.bits_per_sample / 8));
    uint32_t data_size = sizes_known ? static_cast<uint32_t>(data_bytes) : WAV_STREAM_SIZE;
    // The RIFF size counts everything after its own 8 bytes: for PCM, 44 - 8 + data_bytes.
    uint32_t riff_size =
        sizes_known ? static_cast<uint32_t>(wav_header_size(f) - 8 + data_bytes) : WAV_STREAM_SIZE;
    // A block_align of 0 gives 0 frames rather than dividing by zero.
    uint32_t frames = !sizes_known ? WAV_STREAM_SIZE : block_align ? data_size / block_align : 0;
    WavHeader out;
    put_tag(out, "RIFF");
    put32(out, riff_size);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    // Non-PCM adds the 2-byte extension size written below.
    put32(out, pcm ? 16 : 18);
    put16(out, f.format_tag);
    put16(out, f.channels);
    put32(out, f.sample_rate);
    // Bytes per second: 44100 * 4 = 176400 for 16-bit stereo.
    put32(out, f.sample_rate * block_align);
    put16(out, block_align);
    put16(out, f.bits_per_sample);
    if (!pcm) {
        put16(out, 0);
        put_tag(out, "fact");
        put32(out, 4);
        put32(out, frames);
    }
    put_tag(out, "data");
    put32(out, data_size);
    return out;
}
