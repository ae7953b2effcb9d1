// The player's controls through the public API: each setting's effect on the PCM, float
// output, refused values, what a song holds and what each channel plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "korvex/korvex.h"
#include "module/xm_writer.h"

namespace {

// Both the sine table's length in tone_module and TONE_HZ follow from this value, so changing it
// moves the pitch that ARateGivesTheLengthAndPitchItImplies expects (8363 / 32 is about 261.3 Hz).
constexpr int SINE_PERIOD = 32; // sample frames per cycle of the tone's sample
// C-4 plays a sample at 8363 frames a second, so the tone lies at 8363 / 32 Hz.
constexpr double TONE_HZ = 8363.0 / SINE_PERIOD;

// A 16-bit sample that loops forward over all of its values (loop_start 0, loop_length the value
// count), so a note on it keeps sounding to the end of the song instead of stopping after one
// pass.
XmSample looped(std::vector<int> values, uint8_t panning, const char* name) {
    XmSample s;
    s.sixteen_bit = true;
    s.values = std::move(values);
    s.loop = XM_SAMPLE_FORWARD_LOOP;
    s.loop_start = 0;
    s.loop_length = static_cast<uint32_t>(s.values.size());
    s.panning = panning;
    s.name = name;
    return s;
}

// Each instrument holds just this one sample, which is why the song reports one sample for it and
// refuses sample index 1.
XmInstrument instrument(const char* name, XmSample sample) {
    XmInstrument i;
    i.name = name;
    i.samples = {std::move(sample)};
    return i;
}

// Two channels for 32 rows: channel 1 holds a sine (instrument 1, panning 0) from row 0 and
// sets the tempo to 150 BPM at row 8; channel 2 a ramp wave (instrument 2, panning 255) from
// row 0 and another note at row 16. With `second_channel` false channel 2 stays empty.
std::vector<uint8_t> tone_module(bool second_channel = true) {
    XmModule m;
    m.channels = 2;
    m.speed = 6;
    m.bpm = 125;
    // The sine peaks at 16000, rounded to whole values. The cubic and no-interpolation cases
    // measure their differences against this height.
    std::vector<int> sine(SINE_PERIOD);
    for (int k = 0; k < SINE_PERIOD; ++k)
        sine[k] = static_cast<int>(std::lround(16000 * std::sin(2 * M_PI * k / SINE_PERIOD)));
    // Ramp values run from -9000 up to 8100 in steps of 900, so the loop seam jumps back by 17100.
    // This gives channel 2 a hard-edged wave that is easy to tell from the sine.
    std::vector<int> ramp(20);
    for (int k = 0; k < 20; ++k)
        ramp[k] = -9000 + 900 * k;
    m.instruments = {instrument("sine lead", looped(sine, 0, "sine 32")),
                     instrument("ramp bass", looped(ramp, 255, "ramp 20"))};
    XmPattern p;
    p.rows = 32;
    // Cell fields are note, instrument, volume, effect and param, as
    // TheSongTellsItsInstrumentsSamplesAndCells reads them back. Note 49 is the note whose
    // playback rate TONE_HZ assumes.
    xm_set_cell(p, 2, 0, 0, {49, 1, 0, 0, 0});
    // Effect 0xF with 150 sets the tempo; ChannelsAndPositionShowWhatPlaysNow expects bpm 150 once
    // row 8 has passed.
    xm_set_cell(p, 2, 8, 0, {0, 0, 0, 0xF, 150});
    if (second_channel) {
        xm_set_cell(p, 2, 0, 1, {44, 2, 0, 0, 0});
        // A volume-column value of 0x30 sets the volume to 0x30 - 0x10 = 32, which is the channel
        // state the position test expects at row 17.
        xm_set_cell(p, 2, 16, 1, {37, 2, 0x30, 0, 0});
    }
    m.patterns = {p};
    return xm_write(m);
}

// Owns a loaded song for one test. A failed load only records a failure, so `song` may stay null;
// korvex_song_free is then given null.
struct Song {
    korvex_song* song = nullptr;
    explicit Song(const std::vector<uint8_t>& bytes) {
        char error[256];
        song = korvex_song_load_memory(bytes.data(), bytes.size(), error, sizeof error);
        EXPECT_NE(song, nullptr) << error;
    }
    ~Song() { korvex_song_free(song); }
};

// Starts from the song's own defaults, so `size` and every field hold valid values before `change`
// edits them. An empty `change` is skipped and the defaults are returned as they are.
korvex_player_options options_of(const korvex_song* song,
                                 const std::function<void(korvex_player_options&)>& change) {
    korvex_player_options o;
    korvex_player_options_default(song, &o);
    if (change) change(o);
    return o;
}

using PlayerChange = std::function<void(korvex_player*)>;

// The whole performance (to the song's end) with `options`, `change` applied to the player
// before the first read.
std::vector<int16_t> render(const korvex_song* song, const korvex_player_options& options,
                            const PlayerChange& change = {}) {
    // A refused options record gives a null player. The expectation records the failure, and an
    // empty vector comes back so callers can still compare.
    korvex_player* player = korvex_player_create_with(song, &options);
    EXPECT_NE(player, nullptr);
    if (player == nullptr) return {};
    if (change) change(player);
    std::vector<int16_t> pcm;
    // Every read appends the whole 1000-frame block, including the last one. Each render's length
    // is therefore a whole number of chunks, and two renders of the same length line up value for
    // value.
    std::vector<int16_t> block(2 * 1000);
    korvex_position at = {};
    // Position is read after each block, so the block in which `ended` first turns true is still
    // kept in the output.
    while (!at.ended) {
        korvex_player_read(player, block.data(), 1000);
        pcm.insert(pcm.end(), block.begin(), block.end());
        korvex_player_position(player, &at);
    }
    korvex_player_free(player);
    return pcm;
}

// Plays the song's default performance, with an optional change to the player made before the
// first read.
std::vector<int16_t> render(const korvex_song* song, const PlayerChange& change = {}) {
    return render(song, options_of(song, {}), change);
}

// Compares only the common prefix. A size mismatch fails the expectation, but the largest gap is
// still returned.
int largest_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// The frequency of the tone in the sum of the sides: upward zero crossings over the time between
// the first and the last, from 0.1 s on (after the note's start).
double tone_frequency(const std::vector<int16_t>& pcm, int rate) {
    // Worked example: at 44100 Hz a cycle of the 261.3 Hz tone spans about 168.8 frames. 100
    // upward crossings then span 99 cycles, about 16710 frames, and 99 * 44100 / 16710 gives about
    // 261.3.
    size_t first = 0;
    size_t last = 0;
    int crossings = 0;
    // Starting at rate / 10 skips the first 0.1 s. The bound f + 1 < frames keeps pcm[2 * f + 3]
    // inside the buffer. Each frame's two sides are summed, so panning does not move the
    // crossings.
    for (size_t f = static_cast<size_t>(rate) / 10; f + 1 < pcm.size() / 2; ++f) {
        if (pcm[2 * f] + pcm[2 * f + 1] < 0 && pcm[2 * f + 2] + pcm[2 * f + 3] >= 0) {
            if (crossings == 0) first = f;
            last = f;
            ++crossings;
        }
    }
    // With fewer than two crossings there is no span to measure, and 0 fails the pitch check.
    if (crossings < 2) return 0;
    return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

TEST(Controls, DefaultOptionsAndSettersAtTheirDefaultsGiveTheDefaultBytes) {
    Song s(tone_module());
    korvex_player_options o = options_of(s.song, {});
    EXPECT_EQ(o.sample_rate, 44100);
    EXPECT_EQ(o.interpolation, KORVEX_INTERPOLATION_LINEAR);
    EXPECT_EQ(o.gain_db, 0.0);
    EXPECT_EQ(o.stereo_separation, 100);
    std::vector<int16_t> plain = render(s.song);
    // A record of the size before the controls existed gets the defaults for them.
    korvex_player_options old = o;
    // With `size` ending just before sample_rate, the out-of-range 7 and 99 placed after it must
    // be ignored. The render must then match the plain one exactly.
    old.size = offsetof(korvex_player_options, sample_rate);
    old.sample_rate = 7;
    old.interpolation = 99;
    EXPECT_EQ(render(s.song, old), plain);
    // Every setter is given its default value, and the mute is switched on and then off again.
    // Only identical bytes show that none of these calls leaves a trace.
    std::vector<int16_t> set = render(s.song, o, [](korvex_player* p) {
        EXPECT_EQ(korvex_player_set_gain(p, 0.0), KORVEX_OK);
        EXPECT_EQ(korvex_player_set_stereo_separation(p, 100), KORVEX_OK);
        EXPECT_EQ(korvex_player_set_interpolation(p, KORVEX_INTERPOLATION_LINEAR), KORVEX_OK);
        EXPECT_EQ(korvex_player_set_channel_mute(p, 1, 1), KORVEX_OK);
        EXPECT_EQ(korvex_player_set_channel_mute(p, 1, 0), KORVEX_OK);
        EXPECT_EQ(korvex_player_set_channel_volume(p, 0, 1.0), KORVEX_OK);
    });
    EXPECT_EQ(set, plain);
}

TEST(Controls, EachSettingChangesThePcmAsItShould) {
    Song s(tone_module());
    Song one_channel(tone_module(false));
    const std::vector<int16_t> full = render(s.song);
    const std::vector<int16_t> without_second = render(one_channel.song);
    ASSERT_EQ(full.size(), without_second.size());
    // The second channel's notes do not change the song's length but do change its sound. Without
    // this, the mute case could pass while muting nothing.
    ASSERT_NE(full, without_second);

    struct Case {
        const char* what;
        std::function<void(korvex_player_options&)> options;
        PlayerChange change;
        std::function<void(const std::vector<int16_t>&)> check;
        bool sine_only = false; // played on the module without channel 2: a smooth tone
    };
    const Case cases[] = {
        {"channel 2 muted: as if its notes were not there", {},
         [](korvex_player* p) { korvex_player_set_channel_mute(p, 1, 1); },
         [&](const std::vector<int16_t>& pcm) { EXPECT_EQ(pcm, without_second); }},
        {"channel 2 at half volume: half its part", {},
         [](korvex_player* p) { korvex_player_set_channel_volume(p, 1, 0.5); },
         [&](const std::vector<int16_t>& pcm) {
             // The tolerance of 1.5 allows for the rounding in each of the three 16-bit renders
             // being compared.
             ASSERT_EQ(pcm.size(), full.size());
             for (size_t i = 0; i < pcm.size(); ++i)
                 ASSERT_NEAR(pcm[i], without_second[i] + 0.5 * (full[i] - without_second[i]), 1.5)
                     << "value " << i;
         }},
        {"gain -6 dB: half of every value, within the rounding",
         [](korvex_player_options& o) { o.gain_db = -6.0; }, {},
         [&](const std::vector<int16_t>& pcm) {
             ASSERT_EQ(pcm.size(), full.size());
             double factor = std::pow(10.0, -6.0 / 20.0); // 0.501
             for (size_t i = 0; i < pcm.size(); ++i)
                 ASSERT_NEAR(pcm[i], full[i] * factor, 1.0) << "value " << i;
         }},
        {"separation 0: left and right the same",
         [](korvex_player_options& o) { o.stereo_separation = 0; }, {},
         [&](const std::vector<int16_t>& pcm) {
             // Full output has very different sides, because the sine is panned to 0 and the ramp
             // to 255. The check above 1000 shows that separation 0 really mixed them rather than
             // leaving the output as it was.
             for (size_t f = 0; f < pcm.size() / 2; ++f)
                 ASSERT_EQ(pcm[2 * f], pcm[2 * f + 1]) << "frame " << f;
             EXPECT_GT(largest_difference(pcm, full), 1000);
         }},
        {"separation 50: half the difference between the sides",
         [](korvex_player_options& o) { o.stereo_separation = 50; }, {},
         [&](const std::vector<int16_t>& pcm) {
             // Only the difference between the sides is checked, so the centre (their sum) may
             // shift within the 2.0 tolerance.
             ASSERT_EQ(pcm.size(), full.size());
             for (size_t f = 0; f < pcm.size() / 2; ++f)
                 ASSERT_NEAR(pcm[2 * f] - pcm[2 * f + 1], 0.5 * (full[2 * f] - full[2 * f + 1]),
                             2.0)
                     << "frame " << f;
         }},
        {"cubic: not linear, yet close to it for a sine",
         [](korvex_player_options& o) { o.interpolation = KORVEX_INTERPOLATION_CUBIC; }, {},
         [&](const std::vector<int16_t>& pcm) {
             // The reference is the linear render of the sine-only module, so the whole difference
             // comes from the interpolation.
             int difference = largest_difference(pcm, without_second);
             EXPECT_GT(difference, 0);
             // Of a peak near 8000 a side; the most where the loop's seam meets the cubic's
             // outer frames.
             EXPECT_LT(difference, 160);
         },
         true},
        {"none: each frame's value held, a step of the sine off at most",
         [](korvex_player_options& o) { o.interpolation = KORVEX_INTERPOLATION_NONE; }, {},
         [&](const std::vector<int16_t>& pcm) {
             int difference = largest_difference(pcm, without_second);
             EXPECT_GT(difference, 500);
             // Worked bound: with a peak of about 8000 a side, the largest step between
             // neighbouring values of a 32-value sine is about 8000 * 2 * pi / 32, roughly 1571.
             EXPECT_LT(difference, 1600); // 8000 * 2 pi / 32
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // sine_only cases use the one-channel module so that the ramp's jump does not swamp the
        // interpolation's effect.
        const korvex_song* song = c.sine_only ? one_channel.song : s.song;
        c.check(render(song, options_of(song, c.options), c.change));
    }
}

// The song lasts as long at every rate and the tone keeps its pitch.
TEST(Controls, ARateGivesTheLengthAndPitchItImplies) {
    Song s(tone_module(false));
    const int rates[] = {8000, 44100, 48000, 96000, 192000};
    // This is the reference length at the default rate; each rate's duration in seconds is
    // measured against it.
    const uint64_t frames_44100 = korvex_song_length_frames(s.song);
    for (int rate : rates) {
        SCOPED_TRACE(rate);
        korvex_player_options o = options_of(s.song, [&](korvex_player_options& x) {
            x.sample_rate = rate;
        });
        std::vector<int16_t> pcm = render(s.song, o);
        // Because render reads in chunks of 1000, `frames` is a multiple of 1000 that may run past
        // the end.
        uint64_t frames = pcm.size() / 2;
        // Read in chunks of 1000 until a read reaches the last block: the length (whole blocks)
        // lies within a chunk before the frames read and a block after them.
        uint64_t length = korvex_song_length_frames_with(s.song, &o);
        EXPECT_GT(length + 1000, frames);
        // The upper bound is one block beyond the frames read, and the block is rate / 50 rounded
        // up to a multiple of 4. At 8000 Hz that is 160 frames, within the bound of 164.
        EXPECT_LT(length, frames + static_cast<uint64_t>(rate) / 50 + 4);
        double seconds = static_cast<double>(length) / rate;
        double seconds_44100 = static_cast<double>(frames_44100) / 44100;
        // The song's ticks at each rate round to whole frames; the end lands in one block or
        // the next.
        EXPECT_NEAR(seconds, seconds_44100, 0.021);
        // A 0.2 % tolerance shows that the resampling keeps the pitch at every rate, from 8000 to
        // 192000.
        EXPECT_NEAR(tone_frequency(pcm, rate), TONE_HZ, TONE_HZ * 0.002);
        korvex_player* player = korvex_player_create_with(s.song, &o);
        EXPECT_EQ(korvex_player_sample_rate(player), rate);
        // Worked example: at 44100, (882 + 3) / 4 * 4 = 884 frames, the block size api_test uses
        // in its seek cases. At 48000 the block is 960 frames.
        EXPECT_EQ(korvex_player_block_frames(player), (rate / 50 + 3) / 4 * 4);
        korvex_player_free(player);
    }
}

// A performance looping for ever has the length of one pass (the player's header shows it),
// found without playing on for ever; a time limit still ends a looping one.
TEST(Controls, ALoopingPerformancesLengthIsOnePassOrItsLimit) {
    Song s(tone_module(false));
    const uint64_t one_pass = korvex_song_length_frames(s.song);
    ASSERT_GT(one_pass, 0u);
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        korvex_player_options plain = options_of(s.song, [&](korvex_player_options& x) {
            x.sample_rate = rate;
        });
        korvex_player_options looping = options_of(s.song, [&](korvex_player_options& x) {
            x.sample_rate = rate;
            x.loop = 1;
        });
        // A looping performance is measured over one pass without rendering forever, and at each
        // rate it must equal the non-looping length.
        EXPECT_EQ(korvex_song_length_frames_with(s.song, &looping),
                  korvex_song_length_frames_with(s.song, &plain));
    }
    // A 30 s limit on a looping performance must end it beyond one pass.
    korvex_player_options limited = options_of(s.song, [](korvex_player_options& x) {
        x.loop = 1;
        x.seconds = 30;
    });
    uint64_t frames = korvex_song_length_frames_with(s.song, &limited);
    EXPECT_GT(frames, one_pass);
    // The limit is in song time, which runs a little slow against the audio.
    EXPECT_GE(frames, 30u * 44100);
    EXPECT_LT(frames, 33u * 44100);
}

TEST(Controls, FloatOutputIsTheSixteenBitOutputBeforeItsRounding) {
    Song s(tone_module());
    // +24 dB drives the loudest values past the 16-bit range: the floats keep them.
    korvex_player_options o = options_of(s.song, [](korvex_player_options& x) { x.gain_db = 24; });
    korvex_player* whole = korvex_player_create_with(s.song, &o);
    korvex_player* floats = korvex_player_create_with(s.song, &o);
    korvex_player* mixed = korvex_player_create_with(s.song, &o);
    const size_t frames = 20000;
    std::vector<int16_t> pcm(2 * frames);
    std::vector<float> f(2 * frames);
    std::vector<int16_t> mixed_pcm(2 * frames);
    ASSERT_EQ(korvex_player_read(whole, pcm.data(), frames), frames);
    ASSERT_EQ(korvex_player_read_float(floats, f.data(), frames), frames);
    // 16-bit and float reads of odd sizes, one after the other, read on from the same frame.
    std::vector<float> part(2 * 777);
    for (size_t done = 0; done < frames;) {
        size_t n = std::min<size_t>(777, frames - done);
        // Even-numbered 777-frame chunks are read as 16-bit. Odd ones are read as floats and
        // converted the way the check below converts them, so the result must equal the all-16-bit
        // read.
        if ((done / 777) % 2 == 0) {
            korvex_player_read(mixed, mixed_pcm.data() + 2 * done, n);
        } else {
            korvex_player_read_float(mixed, part.data(), n);
            for (size_t i = 0; i < 2 * n; ++i)
                mixed_pcm[2 * done + i] =
                    static_cast<int16_t>(std::clamp(std::lrint(part[i] * 32768.0f), -32768L, 32767L));
        }
        done += n;
    }
    int beyond = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        // The float times 32768 is rounded to nearest, then clamped. `beyond` counts values that
        // only the float output can hold; it must be above zero for the +24 dB case to test
        // anything.
        long rounded = std::lrint(f[i] * 32768.0f);
        beyond += rounded > 32767 || rounded < -32768;
        ASSERT_EQ(std::clamp(rounded, -32768L, 32767L), pcm[i]) << "value " << i;
    }
    EXPECT_GT(beyond, 0);
    EXPECT_EQ(mixed_pcm, pcm);
    korvex_player_free(whole);
    korvex_player_free(floats);
    korvex_player_free(mixed);
}

TEST(Controls, RefusedValuesAreNamedAndChangeNothing) {
    Song s(tone_module());
    struct Case {
        std::function<void(korvex_player_options&)> change;
        korvex_error error;
    };
    // The edges shown are: rates 7999 and 192001 refused, while 8000 passes below; interpolation
    // outside 0..2 refused; gain 24.5 and NaN refused, while -60 passes; separation outside 0..100
    // refused; and a record size of 0 refused.
    const Case cases[] = {
        {[](korvex_player_options& o) { o.sample_rate = 7; }, KORVEX_ERROR_RATE},
        {[](korvex_player_options& o) { o.sample_rate = 7999; }, KORVEX_ERROR_RATE},
        {[](korvex_player_options& o) { o.sample_rate = 192001; }, KORVEX_ERROR_RATE},
        {[](korvex_player_options& o) { o.interpolation = 3; }, KORVEX_ERROR_INTERPOLATION},
        {[](korvex_player_options& o) { o.interpolation = -1; }, KORVEX_ERROR_INTERPOLATION},
        {[](korvex_player_options& o) { o.gain_db = 24.5; }, KORVEX_ERROR_GAIN},
        {[](korvex_player_options& o) { o.gain_db = NAN; }, KORVEX_ERROR_GAIN},
        {[](korvex_player_options& o) { o.stereo_separation = 101; }, KORVEX_ERROR_SEPARATION},
        {[](korvex_player_options& o) { o.stereo_separation = -1; }, KORVEX_ERROR_SEPARATION},
        {[](korvex_player_options& o) { o.size = 0; }, KORVEX_ERROR_RECORD_SIZE},
    };
    for (const Case& c : cases) {
        korvex_player_options o = options_of(s.song, c.change);
        // The same bad record is refused by the check, by player creation (null) and by the length
        // query (0 frames).
        EXPECT_EQ(korvex_player_options_check(&o), c.error) << korvex_error_text(c.error);
        EXPECT_EQ(korvex_player_create_with(s.song, &o), nullptr) << korvex_error_text(c.error);
        EXPECT_EQ(korvex_song_length_frames_with(s.song, &o), 0u);
        // Each refusal's text must differ from the text given for success.
        EXPECT_STRNE(korvex_error_text(c.error), korvex_error_text(KORVEX_OK));
    }
    korvex_player_options limits = options_of(s.song, [](korvex_player_options& o) {
        o.sample_rate = 8000;
        o.gain_db = -60;
        o.stereo_separation = 0;
    });
    EXPECT_EQ(korvex_player_options_check(&limits), KORVEX_OK);

    std::vector<int16_t> plain = render(s.song);
    // Every setter is called with a value it refuses. Identical bytes afterwards show that a
    // refused call leaves the player as it was.
    std::vector<int16_t> after_refusals = render(s.song, [](korvex_player* p) {
        EXPECT_EQ(korvex_player_set_gain(p, 30), KORVEX_ERROR_GAIN);
        EXPECT_EQ(korvex_player_set_stereo_separation(p, 200), KORVEX_ERROR_SEPARATION);
        EXPECT_EQ(korvex_player_set_interpolation(p, 7), KORVEX_ERROR_INTERPOLATION);
        // The module has two channels, numbered 0 and 1, so 2 is the first one refused.
        EXPECT_EQ(korvex_player_set_channel_mute(p, 2, 1), KORVEX_ERROR_CHANNEL); // 2 channels
        EXPECT_EQ(korvex_player_set_channel_mute(p, 39, 1), KORVEX_ERROR_CHANNEL);
        EXPECT_EQ(korvex_player_set_channel_mute(p, -1, 1), KORVEX_ERROR_CHANNEL);
        EXPECT_EQ(korvex_player_set_channel_volume(p, 0, 1.5), KORVEX_ERROR_VOLUME);
        EXPECT_EQ(korvex_player_set_channel_volume(p, 0, NAN), KORVEX_ERROR_VOLUME);
    });
    EXPECT_EQ(after_refusals, plain);
    EXPECT_EQ(korvex_player_set_gain(nullptr, 0), KORVEX_ERROR_NULL);
    EXPECT_EQ(korvex_player_read_float(nullptr, nullptr, 4), 0u);
}

TEST(Controls, TheSongTellsItsInstrumentsSamplesAndCells) {
    Song s(tone_module());
    korvex_instrument_info instrument;
    // Instruments are numbered from 1: with two instruments, 0 and 3 are refused. Samples are
    // numbered from 0 within their instrument.
    ASSERT_EQ(korvex_song_instrument(s.song, 2, &instrument), KORVEX_OK);
    EXPECT_STREQ(instrument.name, "ramp bass");
    EXPECT_EQ(instrument.samples, 1);
    korvex_sample_info sample;
    ASSERT_EQ(korvex_song_sample(s.song, 1, 0, &sample), KORVEX_OK);
    EXPECT_STREQ(sample.name, "sine 32");
    EXPECT_EQ(sample.length, 32u);
    EXPECT_EQ(sample.loop, 1);
    EXPECT_EQ(sample.loop_length, 32u);
    EXPECT_EQ(sample.bits, 16);
    EXPECT_EQ(korvex_song_instrument(s.song, 0, &instrument), KORVEX_ERROR_INSTRUMENT);
    EXPECT_EQ(korvex_song_instrument(s.song, 3, &instrument), KORVEX_ERROR_INSTRUMENT);
    EXPECT_EQ(korvex_song_sample(s.song, 1, 1, &sample), KORVEX_ERROR_INSTRUMENT);

    EXPECT_EQ(korvex_song_pattern_rows(s.song, 0), 32);
    // The module has one pattern, so pattern 1 reports 0 rows rather than an error.
    EXPECT_EQ(korvex_song_pattern_rows(s.song, 1), 0);
    korvex_cell cell;
    // The arguments are pattern, row and channel, in that order.
    ASSERT_EQ(korvex_song_pattern_cell(s.song, 0, 16, 1, &cell), KORVEX_OK);
    EXPECT_EQ(cell.note, 37);
    EXPECT_EQ(cell.instrument, 2);
    EXPECT_EQ(cell.volume, 0x30);
    ASSERT_EQ(korvex_song_pattern_cell(s.song, 0, 8, 0, &cell), KORVEX_OK);
    EXPECT_EQ(cell.effect, 0xF);
    EXPECT_EQ(cell.param, 150);
    // Row 32 is just past the 32 rows and is refused as a pattern error. Channel 2 is refused as a
    // channel error.
    EXPECT_EQ(korvex_song_pattern_cell(s.song, 0, 32, 0, &cell), KORVEX_ERROR_PATTERN);
    EXPECT_EQ(korvex_song_pattern_cell(s.song, 0, 0, 2, &cell), KORVEX_ERROR_CHANNEL);
}

// What each channel plays, and the speed and tempo, follow the song block by block.
TEST(Controls, ChannelsAndPositionShowWhatPlaysNow) {
    Song s(tone_module());
    korvex_player* player = korvex_player_create(s.song);
    korvex_channel_state state;
    korvex_position at;
    std::vector<int16_t> block(2 * KORVEX_BLOCK_FRAMES);
    // One block is read first so that the position and the channel state reflect row 0 having been
    // played.
    korvex_player_read(player, block.data(), KORVEX_BLOCK_FRAMES);
    korvex_player_position(player, &at);
    EXPECT_EQ(at.speed, 6);
    EXPECT_EQ(at.bpm, 125);
    ASSERT_EQ(korvex_player_channel(player, 1, &state), KORVEX_OK);
    EXPECT_TRUE(state.sounding);
    EXPECT_EQ(state.note, 44);
    EXPECT_EQ(state.instrument, 2);
    // The cell holds no volume, so the channel plays at the full 64. Panning 255 comes from the
    // ramp sample itself.
    EXPECT_EQ(state.volume, 64);
    EXPECT_EQ(state.panning, 255);
    // Muting and channel volume are reported in the channel state. The note and volume shown below
    // still follow the song.
    korvex_player_set_channel_mute(player, 1, 1);
    korvex_player_set_channel_volume(player, 0, 0.25);
    // On to row 17: the tempo changed at row 8, channel 2 plays its second note.
    while (at.row < 17)
        korvex_player_read(player, block.data(), KORVEX_BLOCK_FRAMES),
            korvex_player_position(player, &at);
    EXPECT_EQ(at.bpm, 150);
    ASSERT_EQ(korvex_player_channel(player, 1, &state), KORVEX_OK);
    EXPECT_EQ(state.note, 37);
    EXPECT_EQ(state.volume, 0x30 - 0x10);
    EXPECT_TRUE(state.muted);
    ASSERT_EQ(korvex_player_channel(player, 0, &state), KORVEX_OK);
    // Channel 0 still reports note 49, because its looped sine never stops and no later cell on
    // that channel plays another note.
    EXPECT_EQ(state.note, 49);
    EXPECT_EQ(state.channel_volume, 0.25);
    EXPECT_FALSE(state.muted);
    EXPECT_EQ(korvex_player_channel(player, 2, &state), KORVEX_ERROR_CHANNEL);
    korvex_player_free(player);
}

} // namespace
