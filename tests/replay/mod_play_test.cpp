// MOD files play as their equivalent XM modules do: the same notes, samples and effects written
// as XM, with each channel's side given by the panning of its own copies of the instruments,
// give the same sound to the last bit. And a MOD channel keeps its side across notes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "module/mod_layout.h"
#include "module/xm_writer.h"
#include "player/player.h"
#include "replay/tick_sequencer.h"
#include "tests/support/mod_writer.h"
#include "tests/support/module_loading.h"

namespace {

constexpr int CHANNELS = 4;
constexpr int SAMPLES = 3;

// One cell of the test song, as the MOD stores it and as the XM module holds it.
struct BothCells {
    int pattern, row, channel;
    ModCell mod;
    XmCell xm; // its instrument is the left-hand one; right-hand channels take their copy
};

// The note a period from the table plays.
uint8_t note_of(int period) {
    for (int k = 0; k < MOD_PERIOD_NOTES; ++k)
        if (MOD_PERIODS[k] == period) return static_cast<uint8_t>(MOD_FIRST_NOTE + k);
    ADD_FAILURE() << "no period " << period;
    return 0;
}

BothCells both(int pattern, int row, int channel, int period, uint8_t sample, uint8_t effect,
               uint8_t param, uint8_t xm_effect, uint8_t xm_param) {
    return {pattern,
            row,
            channel,
            {static_cast<uint16_t>(period), sample, effect, param},
            {period ? note_of(period) : uint8_t{0}, sample, 0, xm_effect, xm_param}};
}

BothCells same(int pattern, int row, int channel, int period, uint8_t sample, uint8_t effect,
               uint8_t param) {
    return both(pattern, row, channel, period, sample, effect, param, effect, param);
}

// Each row exercises one effect, or one of the mappings that a MOD needs.
std::vector<BothCells> song_cells() {
    return {
        same(0, 0, 0, 428, 1, 0xF, 0x03),           // speed 3
        same(0, 0, 1, 320, 2, 0x0, 0x37),           // arpeggio
        same(0, 0, 2, 214, 3, 0x4, 0x48),           // vibrato
        same(0, 0, 3, 856, 1, 0x7, 0x44),           // tremolo
        same(0, 2, 1, 0, 0, 0x1, 0x03),             // portamento up
        same(0, 4, 2, 0, 0, 0x2, 0x05),             // portamento down
        same(0, 4, 0, 0, 0, 0xA, 0x02),             // volume slide
        same(0, 6, 0, 360, 0, 0x3, 0x08),           // tone portamento
        same(0, 8, 0, 0, 0, 0x3, 0x00),             // ... going on
        both(0, 8, 1, 0, 0, 0x5, 0x00, 0x3, 0),     // 500: the portamento alone
        same(0, 10, 3, 404, 2, 0x9, 0x01),          // sample offset
        same(0, 10, 2, 0, 0, 0x6, 0x21),            // vibrato + volume slide
        both(0, 11, 2, 0, 0, 0x6, 0x00, 0x4, 0),    // 600: the vibrato alone
        same(0, 11, 1, 0, 0, 0xA, 0x04),            // a volume slide to remember ...
        both(0, 12, 1, 0, 0, 0xA, 0x00, 0, 0),      // ... which A00 does not repeat
        both(0, 14, 0, 0, 0, 0xC, 0x50, 0xC, 0x40), // set volume: at most 64
        same(0, 16, 2, 0, 0, 0xE, 0x13),            // fine portamento up
        same(0, 17, 3, 0, 0, 0xE, 0xB2),            // fine volume slide down ...
        both(0, 18, 3, 0, 0, 0xE, 0xB0, 0, 0),      // ... which EB0 does not repeat
        same(0, 18, 2, 0, 0, 0xE, 0xA3),            // fine volume slide up
        same(0, 20, 0, 240, 3, 0xE, 0x92),          // retrigger
        same(0, 20, 1, 0, 0, 0xE, 0xC2),            // note cut
        same(0, 22, 2, 428, 3, 0xE, 0xD2),          // note delay
        same(0, 23, 0, 0, 0, 0x1, 0x02),            // portamento up ...
        both(0, 24, 0, 0, 0, 0x1, 0x00, 0, 0),      // ... which 100 does not repeat
        same(0, 26, 1, 170, 1, 0xE, 0x60),          // pattern loop start
        same(0, 28, 1, 0, 0, 0xE, 0x61),            // ... once again
        same(0, 30, 3, 113, 2, 0xF, 0x50),          // BPM 80
        same(0, 32, 0, 678, 3, 0xE, 0xE1),          // pattern delay
        both(0, 34, 2, 0, 0, 0xF, 0x00, 0, 0),      // speed 0 does nothing
        same(0, 36, 3, 1712, 1, 0xE, 0x42),         // vibrato waveform
        same(0, 37, 3, 0, 0, 0x4, 0x83),
        same(0, 40, 0, 0, 0, 0xD, 0x10), // pattern break to row 10
        same(1, 10, 0, 57, 2, 0xC, 0x20),
        same(1, 12, 1, 0, 0, 0xB, 0x02), // position jump
    };
}

std::vector<int8_t> wave(int values, int step) {
    std::vector<int8_t> out;
    for (int k = 0; k < values; ++k)
        out.push_back(static_cast<int8_t>((k * step) % 256 - 128));
    return out;
}

// A short loop, a loop over the whole sample, no loop; finetunes up and down.
std::vector<ModSample> song_samples() {
    ModSample short_loop{wave(128, 37), 3, 48, 8, 16};
    ModSample long_loop{wave(800, 11), 13, 64, 0, 400};
    ModSample no_loop{wave(600, 5), 0, 40, 0, 1};
    return {short_loop, long_loop, no_loop};
}

ModModule mod_song() {
    ModModule module;
    module.samples = song_samples();
    module.orders = {0, 1, 0};
    module.patterns.resize(2);
    for (const BothCells& c : song_cells())
        mod_set_cell(module.patterns[c.pattern], CHANNELS, c.row, c.channel, c.mod);
    return module;
}

bool heard_left(int channel) {
    return channel % 4 == 0 || channel % 4 == 3;
}

// The MOD as an XM module: Amiga frequencies, speed 6 at 125 BPM, and each sample twice, as
// instrument s panned left and s + SAMPLES panned right.
XmModule xm_song() {
    XmModule module;
    module.channels = CHANNELS;
    module.flags = 0;
    module.orders = {0, 1, 0};
    module.patterns.resize(2);
    for (const BothCells& c : song_cells()) {
        XmCell cell = c.xm;
        if (cell.instrument != 0 && !heard_left(c.channel)) cell.instrument += SAMPLES;
        xm_set_cell(module.patterns[c.pattern], CHANNELS, c.row, c.channel, cell);
    }
    for (uint8_t panning : {PANNING_LEFT, PANNING_RIGHT})
        for (const ModSample& mod : song_samples()) {
            XmSample sample;
            sample.values.assign(mod.values.begin(), mod.values.end());
            if (mod.loop_length > 1) {
                sample.loop = XM_SAMPLE_FORWARD_LOOP;
                sample.loop_start = 2u * mod.loop_start;
                sample.loop_length = 2u * mod.loop_length;
            }
            sample.volume = mod.volume;
            sample.finetune = static_cast<int8_t>(((mod.finetune ^ 8) - 8) * 16);
            sample.panning = panning;
            XmInstrument instrument;
            instrument.samples = {sample};
            module.instruments.push_back(instrument);
        }
    return module;
}

std::vector<int16_t> render(const Song& song, int blocks) {
    auto player = std::make_unique<Player>();
    player_start(*player, song);
    std::vector<int16_t> pcm(size_t{BLOCK_FRAMES} * 2 * blocks);
    for (int b = 0; b < blocks; ++b)
        player_fill_block(*player, pcm.data() + size_t{BLOCK_FRAMES} * 2 * b);
    return pcm;
}

} // namespace

TEST(ModPlay, AModSoundsAsItsEquivalentXmModule) {
    std::string reason;
    SongPtr mod = load_module(mod_write(mod_song()), &reason);
    ASSERT_TRUE(mod) << reason;
    SongPtr xm = load_module(xm_write(xm_song()), &reason);
    ASSERT_TRUE(xm) << reason;
    // Past the position jump and the restart: every row of the song, and some twice.
    constexpr int BLOCKS = 700;
    std::vector<int16_t> mod_pcm = render(*mod, BLOCKS);
    std::vector<int16_t> xm_pcm = render(*xm, BLOCKS);
    size_t differ = 0;
    while (differ < mod_pcm.size() && mod_pcm[differ] == xm_pcm[differ])
        differ++;
    EXPECT_EQ(differ, mod_pcm.size())
        << "first difference at frame " << differ / 2 << (differ % 2 ? ", right" : ", left");
    // And it is heard on both sides.
    int64_t left = 0, right = 0;
    for (size_t k = 0; k < mod_pcm.size(); k += 2) {
        left += std::abs(mod_pcm[k]);
        right += std::abs(mod_pcm[k + 1]);
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

// An instrument number in an XM module takes its sample's panning; a MOD channel keeps its
// side, and the panning effects move it for the notes after them too.
TEST(ModPlay, AChannelKeepsItsSideAcrossNotes) {
    ModModule module;
    module.samples = song_samples();
    module.patterns.resize(1);
    ModPattern& pattern = module.patterns[0];
    mod_set_cell(pattern, CHANNELS, 0, 0, {428, 1, 0, 0});
    mod_set_cell(pattern, CHANNELS, 0, 1, {428, 1, 0, 0});
    mod_set_cell(pattern, CHANNELS, 1, 1, {0, 0, 0x8, 0x00}); // to the left
    mod_set_cell(pattern, CHANNELS, 2, 1, {404, 2, 0, 0});
    mod_set_cell(pattern, CHANNELS, 2, 0, {404, 2, 0, 0});
    SongPtr song = load_module(mod_write(module));
    ASSERT_TRUE(song);
    auto owned = std::make_unique<Replay>();
    Replay& replay = *owned;
    replay_start(replay, *song);
    struct Expected {
        int row;
        int first, second; // the channels' panning while the row plays
    } expected[] = {{0, PANNING_LEFT, PANNING_RIGHT},
                    {1, PANNING_LEFT, PANNING_LEFT},
                    {2, PANNING_LEFT, PANNING_LEFT}};
    for (const Expected& e : expected) {
        for (int t = 0; t < 6; ++t)
            replay_tick(replay);
        EXPECT_EQ(replay.row, e.row);
        EXPECT_EQ(replay.channels[0].panning, e.first) << e.row;
        EXPECT_EQ(replay.channels[1].panning, e.second) << e.row;
        EXPECT_EQ(replay.channels[2].panning, PANNING_RIGHT) << e.row;
        EXPECT_EQ(replay.channels[3].panning, PANNING_LEFT) << e.row;
    }
}
