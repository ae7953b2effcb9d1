// Note periods and what the voice update hands the mixer: step, gain targets, trigger and
// hand-over to the partner voice.
#include <gtest/gtest.h>

#include "replay/channel.h"
#include "tests/replay/replay_fixture.h"

namespace {

// A channel at full volume, centred, with no envelope or fade-out in effect, on voice `voice`.
Channel full_channel(int voice) {
    // Starts from all zeros, so every field a test leaves alone (deltas, flags, envelope points)
    // is zero. The values set below are what the tests treat as neutral full scale: volume
    // envelope 64 and fade-out 65536 scale nothing down, and a panning envelope of 32 leaves the
    // panning where it is.
    Channel channel{};
    channel.voice = voice;
    channel.volume = 64;
    channel.volume_env.value = 64;
    channel.panning_env.value = 32;
    channel.fadeout_volume = 65536;
    channel.panning = 128;
    return channel;
}

// The test replay, playing an empty song in the given frequency mode at full global volume.
Replay& replay_in_mode(bool linear) {
    // Static, so the pointer stored in `replay.song` stays valid after the return. `songs[0]`
    // keeps zero flags for Amiga periods, and `songs[1]` carries the linear flag.
    static Song songs[2] = {};
    songs[1].flags = SONG_LINEAR_FREQUENCIES;
    Replay& replay = test_replay();
    replay.song = &songs[linear ? 1 : 0];
    replay.global_volume = 64;
    return replay;
}

// A loop length of 0 means no loop. The sample then gets LOOP_NONE with a loop that spans the
// whole length, as `make_sample` lays out unlooped samples. So `sample_of(1000, 100, 200)` loops
// forward from 100 up to 300.
Sample sample_of(uint32_t length, uint32_t loop_start = 0, uint32_t loop_length = 0) {
    Sample sample{};
    sample.length = length;
    sample.loop_start = loop_start;
    sample.loop_length = loop_length ? loop_length : length;
    sample.loop_type = loop_length ? LOOP_FORWARD : LOOP_NONE;
    return sample;
}

} // namespace

// The expected periods fit 7680 - 64 * note - finetune / 2 with C++ division. Note 48 gives 4608,
// and finetune -3 adds 1 (-3 / 2 is -1). Note 95 at finetune -128 is 1600 + 64 = 1664.
TEST(NotePeriod, LinearTableTruncatesTheFinetuneTowardZero) {
    struct Case {
        int note, finetune, period;
    } cases[] = {
        {48, 0, 4608},  {48, -1, 4608}, // -1 / 2 is 0, not -1
        {48, -3, 4609}, {48, 127, 4545}, {0, 0, 7680}, {95, -128, 1664},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linear_period(c.note, c.finetune), c.period)
            << "note " << c.note << " finetune " << c.finetune;
}

// Note 0 is four octaves below note 48 (1712 * 16 = 27392), and note 96 is four above (1712 / 16 =
// 107). A finetune of 127 covers 127/128 of the 97 steps to 1615: 1712 - 96 = 1616.
TEST(NotePeriod, AmigaTable) {
    struct Case {
        int note, finetune, period;
    } cases[] = {
        {48, 0, 1712},   {0, 0, 27392},
        {96, 0, 107},    {48, 127, 1616}, // towards the next higher note, 1615
        {48, -64, 1762},                  // half-way towards the next lower note, 1813
        {0, -64, 28161}, // note 0 interpolates towards the higher note even when negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(amiga_period(c.note, c.finetune), c.period)
            << "note " << c.note << " finetune " << c.finetune;
}

// Starts at note 1 because note 0 has no lower note to compare with.
TEST(NotePeriod, AmigaFinetuneOfMinus128ReachesTheNextLowerNote) {
    for (int note = 1; note <= 96; note++)
        EXPECT_EQ(amiga_period(note, -128), amiga_period(note - 1, 0)) << "note " << note;
}

// The Amiga frequency is 14317056 / period, truncated: 1712 gives 8362. A delta of -96 makes 1616,
// which gives 8859. Linear 4480 is two notes (128) above 4608, and it gives 9387. The lower bound
// is 100 Hz. The upper bound is 256 * 44100 - 1, so the whole part of the step checked below stays
// under 256.
TEST(VoiceUpdate, FrequencyFromThePeriod) {
    struct Case {
        bool linear;
        int period, delta;
        int64_t frequency;
    } cases[] = {
        {true, 4608, 0, 8363},
        {true, 4608, 64, 8860}, // a positive delta raises a linear period's pitch
        {true, 4480, 0, 9387},
        {false, 1712, 0, 8362},
        {false, 1712, -96, 8859}, // 14317056 / 1616
        {true, 100000, 0, 100},   // below 100 Hz plays at 100 Hz
        {false, 200000, 0, 100},
        {false, -5, 0, 100}, // a negative Amiga frequency too
        // Beyond 256 frames per output frame the step is held just below 256.
        {true, -100000, 0, 256 * 44100 - 1},
        {true, -2000000000, -5000, 256 * 44100 - 1},
        {false, 1, 0, 256 * 44100 - 1},
        {false, 3, -2, 256 * 44100 - 1},
    };
    reset_voices();
    for (const Case& c : cases) {
        Replay& replay = replay_in_mode(c.linear);
        Channel channel = full_channel(0);
        channel.period = c.period;
        channel.period_delta = c.delta;
        channel.update_flags = UPDATE_FREQUENCY;
        channel_update_voice(replay, channel, &empty_sample);
        EXPECT_EQ(voice_frequency(replay.voices[0]), c.frequency)
            << (c.linear ? "linear " : "amiga ") << c.period << " + " << c.delta;
        EXPECT_LT(replay.voices[0].step, 256u);
    }
}

// At 8363 Hz the voice moves less than one frame per 44100 Hz output frame, so the whole part is 0
// and the fraction is the 32-bit scaled remainder.
TEST(VoiceUpdate, StepIsThe32Dot32AdvancePerOutputFrame) {
    reset_voices();
    Replay& replay = replay_in_mode(true);
    Channel channel = full_channel(0);
    channel.period = 4608;
    channel.update_flags = UPDATE_FREQUENCY;
    channel_update_voice(replay, channel, &empty_sample);
    EXPECT_EQ(replay.voices[0].step, 0u);
    EXPECT_EQ(replay.voices[0].step_frac, (uint64_t{8363} << 32) / 44100);

    // 768 is one linear octave (12 notes of 64). So 8363 * 16 = 133808 Hz, which is 3 whole frames
    // per output frame, with 1508 Hz left over for the fraction.
    channel.period = 4608 - 768 * 4; // four octaves up: 133808 Hz
    channel_update_voice(replay, channel, &empty_sample);
    EXPECT_EQ(replay.voices[0].step, 3u);
    EXPECT_EQ(replay.voices[0].step_frac, (uint64_t{133808 - 3 * 44100} << 32) / 44100);
}

// A period plus delta of 96 - 96 = 0 leaves the 8362 Hz set by the first update in place. The
// frequency flag is still cleared.
TEST(VoiceUpdate, PeriodSumOfZeroKeepsTheFrequency) {
    reset_voices();
    Replay& replay = replay_in_mode(false);
    Channel channel = full_channel(0);
    channel.period = 1712;
    channel.update_flags = UPDATE_FREQUENCY;
    channel_update_voice(replay, channel, &empty_sample);
    channel.period = 96;
    channel.period_delta = -96;
    channel.update_flags = UPDATE_FREQUENCY;
    channel_update_voice(replay, channel, &empty_sample);
    EXPECT_EQ(voice_frequency(replay.voices[0]), 8362);
    EXPECT_EQ(channel.update_flags & UPDATE_FREQUENCY, 0);
}

// A full-scale volume, envelope, fade-out and global volume give a mix volume of 127. The cases
// for 80 and 32 give 159 and 63. A tremolo delta of -16 on 48 counts as 32. Each side's target is
// then scaled by the pan: 128 splits 127 into 63 and 63.
TEST(VoiceUpdate, GainTargetsFromVolumeEnvelopeFadeAndGlobalVolume) {
    struct Case {
        int volume, delta, envelope, fadeout, global, pan;
        int mix_volume, left, right;
    } cases[] = {
        {64, 0, 64, 65536, 64, 128, 127, 63, 63}, // everything at full scale
        {80, 0, 64, 65536, 64, 128, 159, 79, 79}, // a set volume of 80 is not clamped
        {32, 0, 64, 65536, 64, 128, 63, 31, 31},
        {48, -16, 64, 65536, 64, 128, 63, 31, 31}, // tremolo offset
        {64, 0, 32, 65536, 64, 128, 63, 31, 31},
        {64, 0, 64, 32768, 64, 128, 63, 31, 31},
        {64, 0, 64, 65536, 0, 128, 0, 0, 0},
        {64, 0, 64, 65536, 64, 255, 127, 127, 0}, // pan 255: all on the first channel
        {64, 0, 64, 65536, 64, 0, 127, 0, 127},
        {1, 0, 1, 1, 1, 128, 0, 0, 0},
    };
    reset_voices();
    for (const Case& c : cases) {
        Replay& replay = replay_in_mode(true);
        replay.global_volume = c.global;
        Channel channel = full_channel(0);
        channel.volume = c.volume;
        channel.volume_delta = c.delta;
        channel.volume_env.value = c.envelope;
        channel.fadeout_volume = c.fadeout;
        replay.voices[0].mix_pan = c.pan;
        channel.update_flags = UPDATE_VOLUME;
        channel_update_voice(replay, channel, &empty_sample);
        const Voice& voice = replay.voices[0];
        EXPECT_EQ(voice.mix_volume, c.mix_volume) << "volume " << c.volume;
        EXPECT_EQ(voice.target_left, c.left) << "volume " << c.volume << " pan " << c.pan;
        EXPECT_EQ(voice.target_right, c.right) << "volume " << c.volume << " pan " << c.pan;
    }
}

// The expected pans fit this rule: the channel panning moves by (envelope - 32) times its distance
// to the nearer side, whole-divided by 32. The result is clamped to 0..255. For 200, the distance
// is 55 and 55 / 32 is 1, so envelope 40 adds 8 to give 208. For 100, the distance is 100 and 100
// / 32 is 3, so envelope 10 subtracts 66 to give 34.
TEST(VoiceUpdate, PanningEnvelopeReachShrinksTowardsTheSides) {
    struct Case {
        int panning, envelope, pan;
    } cases[] = {
        {128, 32, 128}, {128, 0, 0},    {128, 64, 255}, // clamped from 256
        {0, 64, 0},     {0, 0, 0},      {255, 0, 255},  // no reach at the sides
        {64, 64, 128},  {200, 40, 208}, {100, 10, 34},
        {300, 0, 255},  {-20, 64, 0}, // an unclamped channel panning
    };
    reset_voices();
    for (const Case& c : cases) {
        Replay& replay = replay_in_mode(true);
        Channel channel = full_channel(0);
        channel.panning = c.panning;
        channel.panning_env.value = c.envelope;
        channel.update_flags = UPDATE_VOLUME | UPDATE_PANNING;
        channel_update_voice(replay, channel, &empty_sample);
        const Voice& voice = replay.voices[0];
        EXPECT_EQ(voice.mix_pan, c.pan) << "panning " << c.panning << " envelope " << c.envelope;
        // At full volume a target is 127 scaled by its side's share of 255.
        EXPECT_EQ(voice.target_left, 127 * c.pan / 255);
        EXPECT_EQ(voice.target_right, (255 - c.pan) * 127 / 255);
    }
}

// The first trigger finds voice 3 idle and keeps it. The second finds it sounding and moves the
// channel to the partner voice 35. The old voice keeps its sample and position with targets of 0,
// so it fades out while the new note ramps up from 0 on voice 35.
TEST(VoiceUpdate, TriggerOnASoundingVoiceHandsItToThePartner) {
    reset_voices();
    Replay& replay = replay_in_mode(true);
    Sample old_sample = sample_of(1000);
    Sample new_sample = sample_of(2000);
    Channel channel = full_channel(3);
    channel.update_flags = UPDATE_TRIGGER | UPDATE_VOLUME | UPDATE_PANNING;
    channel_update_voice(replay, channel, &old_sample);
    ASSERT_EQ(channel.voice, 3) << "a trigger on an idle voice keeps it";
    // A moved position and a non-zero gain make voice 3 look like it is still sounding.
    replay.voices[3].position = 400; // the mixer has played on
    replay.voices[3].current_left = 63 * 256;

    channel.update_flags = UPDATE_TRIGGER | UPDATE_VOLUME | UPDATE_PANNING;
    channel_update_voice(replay, channel, &new_sample);
    const Voice& old_voice = replay.voices[3];
    const Voice& new_voice = replay.voices[35];
    EXPECT_EQ(&replay.voices[channel.voice], &new_voice);
    EXPECT_EQ(old_voice.sample, &old_sample) << "the old sound runs on";
    EXPECT_EQ(old_voice.position, 400u);
    EXPECT_EQ(old_voice.mix_volume, 0);
    EXPECT_EQ(old_voice.target_left, 0);
    EXPECT_EQ(old_voice.target_right, 0);
    EXPECT_EQ(new_voice.index, 35);
    EXPECT_EQ(new_voice.sample, &new_sample);
    EXPECT_EQ(new_voice.position, 0u);
    EXPECT_EQ(new_voice.current_left, 0) << "the new note fades in from silence";
    EXPECT_EQ(new_voice.target_left, 63);

    // Voice 35 is now sounding, so this trigger hands the channel back to voice 3.
    channel.update_flags = UPDATE_TRIGGER;
    channel_update_voice(replay, channel, &old_sample);
    EXPECT_EQ(channel.voice, 3) << "the next trigger goes back";
    EXPECT_EQ(replay.voices[3].index, 3);

    // With no sample left on voice 3, the trigger stays on it and no hand-over takes place.
    replay.voices[3].sample = nullptr; // an unlooped sample has ended
    channel.update_flags = UPDATE_TRIGGER;
    channel_update_voice(replay, channel, &new_sample);
    EXPECT_EQ(channel.voice, 3);
}

// An offset below the end is kept, and one at or past the end restarts at 0. The end is the length
// for an unlooped sample and loop start plus loop length for a looped one (300 here). Each trigger
// also clears the offset and turns a backward voice forward.
TEST(VoiceUpdate, StartOffsetInsideTheSampleOrFromZero) {
    struct Case {
        Sample sample;
        int offset;
        uint32_t position;
    } cases[] = {
        {sample_of(1000), 500, 500},
        {sample_of(1000), 999, 999},
        {sample_of(1000), 1000, 0},
        {sample_of(1000, 100, 200), 299, 299},
        {sample_of(1000, 100, 200), 300, 0}, // at the loop end
        {sample_of(0), 0, 0},
    };
    for (Case& c : cases) {
        reset_voices();
        Replay& replay = replay_in_mode(true);
        Channel channel = full_channel(0);
        replay.voices[0].start_offset = c.offset;
        replay.voices[0].direction = DIRECTION_BACKWARD;
        channel.update_flags = UPDATE_TRIGGER;
        channel_update_voice(replay, channel, &c.sample);
        EXPECT_EQ(replay.voices[0].position, c.position) << "offset " << c.offset;
        EXPECT_EQ(replay.voices[0].start_offset, 0);
        EXPECT_EQ(replay.voices[0].direction, DIRECTION_FORWARD);
    }
}

// The sample passed in is `empty_sample`, yet the voice keeps its own sample. A rewind only zeroes
// the position and its fraction, and it stays on the same voice.
TEST(VoiceUpdate, RewindGoesBackToTheStartOfTheSamePlayingSample) {
    reset_voices();
    Replay& replay = replay_in_mode(true);
    Sample sample = sample_of(1000);
    Channel channel = full_channel(0);
    replay.voices[0].sample = &sample;
    replay.voices[0].position = 700;
    replay.voices[0].position_frac = 12345;
    channel.update_flags = UPDATE_REWIND;
    channel_update_voice(replay, channel, &empty_sample);
    EXPECT_EQ(channel.voice, 0);
    EXPECT_EQ(replay.voices[0].sample, &sample);
    EXPECT_EQ(replay.voices[0].position, 0u);
    EXPECT_EQ(replay.voices[0].position_frac, 0u);
}

// Volume and panning come from the sample. Both envelopes return to their neutral values with
// point and done cleared, the release is undone, and fade-out goes back to 65536. Only the volume
// and panning flags are raised, with no trigger.
TEST(InstrumentReset, RestartsEnvelopesFadeAndVibratoUnlessTheWaveformKeepsIt) {
    Sample sample = sample_of(100);
    sample.volume = 40;
    sample.panning = 200;
    Channel channel{};
    channel.volume_env.point = 5;
    channel.volume_env.done = 1;
    channel.released = 1;
    channel.fadeout_volume = 10;
    channel.vibrato_pos = 12;
    channel.tremolo_pos = -7;
    channel.wave_control = 0x40; // tremolo keeps its position, vibrato does not
    channel_reset_instrument(channel, sample);
    EXPECT_EQ(channel.volume, 40);
    EXPECT_EQ(channel.panning, 200);
    EXPECT_EQ(channel.volume_env.value, 64);
    EXPECT_EQ(channel.panning_env.value, 32);
    EXPECT_EQ(channel.volume_env.point, 0);
    EXPECT_EQ(channel.volume_env.done, 0);
    EXPECT_EQ(channel.released, 0);
    EXPECT_EQ(channel.fadeout_volume, 65536);
    EXPECT_EQ(channel.vibrato_pos, 0);
    EXPECT_EQ(channel.tremolo_pos, -7);
    EXPECT_EQ(channel.update_flags, UPDATE_VOLUME | UPDATE_PANNING);
}
