// The output thread: run on that thread alone, from live_start to live_stop.
#pragma once

// The thread's body: `engine` is the LiveEngine. It fills the whole ring and starts the device
// on it, raises `ring_playing`, then refills every block the device has left, takes the main
// thread's seeks and controls and publishes the position of the block being heard, until
// `stop_requested`;
// it raises `thread_finished` last.
void live_output_thread_body(void* engine);
// The same, for live_start_following: a change of the controls renders the blocks after the one
// being heard again, from the copy of the player kept for that block.
void live_output_thread_body_following(void* engine);
