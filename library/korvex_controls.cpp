// How a player sounds: the options that set it up, the changes made while it plays and what
// each tracker channel plays now.
#include <cmath>

#include "library/api_records.h"
#include "numeric/math_functions.h"

namespace {

// Accepts exactly the three interpolation constants; any other int is refused here, so the later
// casts to Interpolation only ever see these values.
bool interpolation_known(int interpolation) {
    return interpolation == KORVEX_INTERPOLATION_NONE ||
           interpolation == KORVEX_INTERPOLATION_LINEAR ||
           interpolation == KORVEX_INTERPOLATION_CUBIC;
}

// The bounds are inclusive, and a NaN fails both comparisons, so it is refused as out of range.
bool gain_allowed(double gain_db) {
    return gain_db >= KORVEX_MIN_GAIN_DB && gain_db <= KORVEX_MAX_GAIN_DB;
}

// Maps a percentage to a 0..1 factor, for example 50 to 0.5; callers check the 0..100 range first.
float separation_factor(int percent) {
    return static_cast<float>(percent) / 100.0f;
}

// Bounded by the song's own channel count, not by MAX_CHANNELS, so it is the check that makes
// indexing `muted` and `channel_volume` valid.
bool channel_exists(const korvex_player& p, int channel) {
    return channel >= 0 && channel < p.song->song->channel_count;
}

// Mute wins over volume: a muted channel gets gain 0 whatever its volume, and the stored volume
// stays, so unmuting brings it back.
void update_channel_gain(korvex_player& p, int channel) {
    p.player.settings.channel_gains[channel] =
        p.muted[channel] ? 0.0f : static_cast<float>(p.channel_volume[channel]);
}

} // namespace

// Turns dB into an amplitude factor of 10^(dB/20): 0 dB gives 1, +20 dB gives 10 and -60 dB gives
// 0.001.
float api_gain_factor(double gain_db) {
    return static_cast<float>(math_pow(10.0, gain_db / 20.0));
}

// Checks the rate, then the interpolation, then the gain, then the separation, and returns the
// first refusal; `settings` is written only after every check passes.
korvex_error api_player_settings(const korvex_player_options& options, PlayerSettings& settings) {
    if (options.sample_rate < KORVEX_MIN_SAMPLE_RATE ||
        options.sample_rate > KORVEX_MAX_SAMPLE_RATE)
        return KORVEX_ERROR_RATE;
    if (!interpolation_known(options.interpolation)) return KORVEX_ERROR_INTERPOLATION;
    if (!gain_allowed(options.gain_db)) return KORVEX_ERROR_GAIN;
    if (options.stereo_separation < 0 || options.stereo_separation > 100)
        return KORVEX_ERROR_SEPARATION;
    // Clears every setting first, so fields not set below keep their zero values.
    settings = {};
    settings.rate = options.sample_rate;
    settings.interpolation = static_cast<Interpolation>(options.interpolation);
    settings.gain = api_gain_factor(options.gain_db);
    settings.separation = separation_factor(options.stereo_separation);
    return KORVEX_OK;
}

extern "C" {

korvex_error korvex_player_set_interpolation(korvex_player* player, int interpolation) {
    if (player == nullptr) return KORVEX_ERROR_NULL;
    if (!interpolation_known(interpolation)) return KORVEX_ERROR_INTERPOLATION;
    player->player.settings.interpolation = static_cast<Interpolation>(interpolation);
    return KORVEX_OK;
}

korvex_error korvex_player_set_gain(korvex_player* player, double gain_db) {
    if (player == nullptr) return KORVEX_ERROR_NULL;
    if (!gain_allowed(gain_db)) return KORVEX_ERROR_GAIN;
    player->player.settings.gain = api_gain_factor(gain_db);
    return KORVEX_OK;
}

korvex_error korvex_player_set_stereo_separation(korvex_player* player, int percent) {
    if (player == nullptr) return KORVEX_ERROR_NULL;
    if (percent < 0 || percent > 100) return KORVEX_ERROR_SEPARATION;
    player->player.settings.separation = separation_factor(percent);
    return KORVEX_OK;
}

korvex_error korvex_player_set_channel_mute(korvex_player* player, int channel, int muted) {
    if (player == nullptr) return KORVEX_ERROR_NULL;
    if (!channel_exists(*player, channel)) return KORVEX_ERROR_CHANNEL;
    player->muted[channel] = muted != 0;
    update_channel_gain(*player, channel);
    return KORVEX_OK;
}

korvex_error korvex_player_set_channel_volume(korvex_player* player, int channel, double volume) {
    if (player == nullptr) return KORVEX_ERROR_NULL;
    if (!channel_exists(*player, channel)) return KORVEX_ERROR_CHANNEL;
    // Written as a negated range test so that a NaN volume is refused too.
    if (!(volume >= 0.0 && volume <= 1.0)) return KORVEX_ERROR_VOLUME;
    player->channel_volume[channel] = volume;
    update_channel_gain(*player, channel);
    return KORVEX_OK;
}

korvex_error korvex_player_set_loop(korvex_player* player, int loop) {
    if (player == nullptr) return KORVEX_ERROR_NULL;
    player->player.rules.loop = loop != 0;
    return KORVEX_OK;
}

korvex_error korvex_player_channel(const korvex_player* player, int channel,
                                   korvex_channel_state* state) {
    if (player == nullptr || state == nullptr) return KORVEX_ERROR_NULL;
    if (!channel_exists(*player, channel)) return KORVEX_ERROR_CHANNEL;
    const Replay& replay = player->player.replay;
    const Channel& c = replay.channels[channel];
    *state = {};
    // A channel counts as sounding when its voice has a sample; note and instrument are reported
    // 1-based only then, and otherwise stay 0 from the reset above.
    state->sounding = replay.voices[c.voice].sample != nullptr ? 1 : 0;
    if (state->sounding) {
        state->note = c.note_index + 1;
        state->instrument = c.instrument_index + 1;
    }
    state->volume = c.volume;
    state->panning = c.panning;
    // The mute and volume come from the handle's own arrays, not from the gain the player mixes
    // with.
    state->muted = player->muted[channel] ? 1 : 0;
    state->channel_volume = player->channel_volume[channel];
    return KORVEX_OK;
}

} // extern "C"
