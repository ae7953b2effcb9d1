// Live playback with the status line: from the start of the device to the freed song.
#pragma once

struct Song;

// Starts playback of `song` (a device that cannot be opened is reported once on standard
// error and the status loop runs all the same), shows the status line until Escape, the
// song-time limit or, with `stop_at_song_end`, the song's end (see song_end_watch), prints the
// final newline and frees the song.
void playback_phase_run(Song* song, double limit_seconds, bool stop_at_song_end);
