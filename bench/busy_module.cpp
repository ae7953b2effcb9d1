// Writes a busy XM module for measuring players: 32 channels that all play looped 16-bit
// samples for the whole song, with volume and panning slides on every tick so that the mixer's
// gain ramps run all the time.
//   korvex_busy_module OUT.xm [MINUTES]   (3 minutes by default)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "module/xm_writer.h"

namespace {

constexpr int CHANNELS = 32;
constexpr int ROWS = 64;
constexpr int INSTRUMENTS = 8;
constexpr int PATTERNS = 8;
// Speed 6 at 125 BPM: 6 ticks of 20 ms a row.
constexpr double PATTERN_SECONDS = ROWS * 6 * 0.02;

// Instrument k: a few harmonics with some noise, 4000 to 18000 values long, looped forward or
// ping-pong over its second half.
XmSample busy_sample(int k) {
    XmSample s;
    s.sixteen_bit = true;
    int length = 4000 + 2000 * k;
    double period = 40.0 + 13.0 * k;
    uint32_t noise = 12345u + static_cast<uint32_t>(k);
    for (int i = 0; i < length; ++i) {
        noise = noise * 1664525u + 1013904223u;
        double phase = 2.0 * M_PI * i / period;
        double value = 9000.0 * std::sin(phase) + 4000.0 * std::sin(3.0 * phase + k) +
                       2000.0 * std::sin(7.0 * phase) + static_cast<double>(noise >> 20) - 2048.0;
        s.values.push_back(static_cast<int>(std::lround(value)));
    }
    s.loop = k % 3 == 2 ? XM_SAMPLE_PINGPONG_LOOP : XM_SAMPLE_FORWARD_LOOP;
    s.loop_start = static_cast<uint32_t>(length / 2);
    s.loop_length = static_cast<uint32_t>(length - length / 2);
    s.volume = 48;
    // Pitched so that the notes played span steps from about a quarter frame to two frames.
    s.relative_note = static_cast<int8_t>(12 + 3 * k);
    return s;
}

XmInstrument busy_instrument(int k) {
    XmInstrument instrument;
    instrument.samples.push_back(busy_sample(k));
    instrument.sample_map.fill(0);
    return instrument;
}

// Pattern p: every channel starts a note on row 0 and changes it every 16 rows; the effect
// column slides the volume (up and down in turn every 8 rows) and the volume column slides the
// panning (left and right in turn), so both gains change on every tick.
XmPattern busy_pattern(int p) {
    XmPattern pattern;
    pattern.rows = ROWS;
    for (int row = 0; row < ROWS; ++row) {
        for (int channel = 0; channel < CHANNELS; ++channel) {
            XmCell cell;
            if (row % 16 == 0) {
                cell.note = static_cast<uint8_t>(25 + (channel * 7 + p * 5 + row / 16 * 3) % 36);
                cell.instrument = static_cast<uint8_t>(1 + (channel + p) % INSTRUMENTS);
            }
            bool up = (row / 8 + channel) % 2 == 0;
            cell.effect = 0x0A; // volume slide
            cell.param = up ? 0x20 : 0x02;
            bool left = (row / 4 + channel) % 2 == 0;
            cell.volume = static_cast<uint8_t>((left ? 0xD0 : 0xE0) + 2); // panning slide
            xm_set_cell(pattern, CHANNELS, row, channel, cell);
        }
    }
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.xm [MINUTES]\n", argv[0]);
        return 2;
    }
    double minutes = argc == 3 ? std::atof(argv[2]) : 3.0;
    if (!(minutes > 0.0) || minutes > 60.0) {
        std::fprintf(stderr, "%s: MINUTES must lie in (0, 60]\n", argv[0]);
        return 2;
    }

    XmModule module;
    module.channels = CHANNELS;
    module.orders.clear();
    int orders = static_cast<int>(std::ceil(minutes * 60.0 / PATTERN_SECONDS));
    for (int k = 0; k < orders; ++k)
        module.orders.push_back(static_cast<uint8_t>(k % PATTERNS));
    for (int p = 0; p < PATTERNS; ++p)
        module.patterns.push_back(busy_pattern(p));
    for (int k = 0; k < INSTRUMENTS; ++k)
        module.instruments.push_back(busy_instrument(k));

    std::vector<uint8_t> bytes = xm_write(module);
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
