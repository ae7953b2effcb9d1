// One live performance on the sound device, for the built-in song and for modules alike: the
// player, the live engine that feeds the device from it, the status line of the sound being
// heard and the keys.
#pragma once

#include <cstdint>
#include <string>

#include "korvex/korvex.h"

// Which program's face the session shows.
enum class LiveFace : uint8_t {
    // The canonical program's status line in song time; Escape ends. The line is printed when
    // it differs from the last, the first one from the line's start; between two looks at the
    // block being heard the loop waits a few milliseconds for a key.
    builtin,
    // The module player's status line (order, row, pattern, real time against the length) at
    // most 25 times a second and only when it changes; space pauses, left and right seek 10 s
    // of real time, n and p ask for the next and previous module, q or Escape quit.
    module,
};

// How a session ended.
enum class LiveEnd : uint8_t { over, next, previous, quit, no_device };

// Plays `song` with `options` and the channels of `muted` (bit c: channel c + 1) silent from
// its start until the performance is over or a key ends it,
// then stops the device (the song stays the caller's); the module face shows the real time
// against `length_frames`. When the device cannot be opened, the reason goes to standard error
// in one line and the module face ends at once with no_device; the built-in face shows the start
// until a key ends it, or ends at once with no_device when no key can ever come.
LiveEnd live_session_run(korvex_song* song, const korvex_player_options& options, LiveFace face,
                         uint32_t muted = 0, uint64_t length_frames = 0);
