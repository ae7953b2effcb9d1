// The live engine, as the main thread drives it: a ring of blocks that the sound device plays in
// an endless loop, refilled from a korvex player by an output thread (output_thread.h), and the
// position through which the main thread learns what is being heard. Every function here is
// called on the main (caller's) thread; the two threads share only the LiveEngine record.
#pragma once

#include <cstdint>

#include "korvex/korvex.h"
#include "live/live_shared.h"

// Asks for the player's muted channels, gain and looping to change. After live_start they are
// heard from the next block the output thread fills (the ring still holds about two seconds
// rendered before); after live_start_following, the output thread renders the blocks after the
// one being heard again with them, so they are heard within a block or two (it looks every few
// milliseconds).
// Called before the first start with the player's own values (a value that differs from the
// player's is set on it before the first block).
void live_set_controls(LiveEngine& engine, uint32_t muted, double gain_db, bool loop);

// Opens the sound device and starts the output thread, which fills the whole ring from
// `player` and starts the device on it; returns once the device plays. The player is the output
// thread's until live_stop. False when the device cannot be opened (live_device_error says
// why); the position then stays all zero until live_stop.
bool live_start(LiveEngine& engine, korvex_player* player);
// The same for a player whose controls change while it plays (live_set_controls): it also keeps
// a copy of the player for each block of the ring (about 10 MB), from which a change of the
// controls is rendered again at once.
bool live_start_following(LiveEngine& engine, korvex_player* player);
// Stops the thread and the device and releases the ring; the position is all zero again. Safe
// when nothing plays.
void live_stop(LiveEngine& engine);
// Asks the output thread to go to `frame` of the performance while the device plays on: the
// blocks after the one being heard are rendered again from there, so the new place is heard
// within a block. A newer seek replaces one the thread has not taken yet. Without an output
// thread (no device), the player itself is moved.
void live_seek(LiveEngine& engine, uint64_t frame);
// Holds the sound where it is, or lets it go on (the device keeps the listener's choice across
// seeks).
void live_pause(LiveEngine& engine, bool paused);
// The frame a seek asked for that the output thread has not taken yet, or LIVE_NO_SEEK.
uint64_t live_pending_seek(const LiveEngine& engine);

// The position of the block being heard, all from one publication; all zero when nothing plays.
LivePosition live_position(const LiveEngine& engine);

// Why the sound device could not be opened at the last live_start ("" if it could).
const char* live_device_error(const LiveEngine& engine);
