// libFuzzer target: any bytes, loaded as a module through the library's korvex_song_load_memory,
// through korvex_song_load_memory_with and a small render program read from its text (mapped
// samples take the slots' sounds and lengths), and, with a sample hook, through the loader
// itself. A load either fails with a reason or gives a song that keeps every guarantee the
// replay engine relies on, with a warning of one line at most; the song's length is asked for,
// it is read through a korvex player in odd chunk sizes (which it must count, and which a seek
// in frames back into them must read again alike), seeks in song time, is played on for some
// hundred ticks, and freed. Sanitizers catch the rest.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/api_records.h"
#include "module/memory_stream.h"
#include "module/module_loader.h"
#include "replay/tick_sequencer.h"
#include "tests/support/replay_invariants.h"
#include "tests/support/song_invariants.h"

namespace {

// Writes every byte it is told it may write: a byte count beyond the buffer shows as an
// AddressSanitizer report.
void filling_hook(void*, int16_t* data, int32_t byte_count, int32_t, int32_t, int32_t) {
    auto* bytes = reinterpret_cast<uint8_t*>(data);
    for (int32_t k = 0; k < byte_count; ++k)
        bytes[k] = static_cast<uint8_t>(k * 31);
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "module fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

// Blocks mixed through the block fill (about 0.16 s of sound), then ticks played on alone: enough
// to reach effects that take many ticks, few enough to keep the fuzzer fast.
constexpr int MIXED_BLOCKS = 8;
constexpr int PLAYED_TICKS = 500;

// Chunk sizes that do not divide the engine's block.
constexpr size_t CHUNKS[] = {1, 7, 1000, 4096, 883};

// Two short sounds for instruments 1 and 3: one shorter than most samples, one longer.
const char* const PROGRAM_TEXT = R"(instrument 1 slot 2
instrument 3 slot 3
action shaped-sine -> 2
  length = 0.001
  note = C-4
action shaped-sine -> 3
  length = 0.05
  note = A-5
)";

const korvex_program* fuzz_program() {
    static korvex_program* program = [] {
        char error[256];
        korvex_program* read = korvex_program_load_text(PROGRAM_TEXT, std::strlen(PROGRAM_TEXT),
                                                        "fuzz.kvp", error, sizeof error);
        if (!read) finding("the fuzzer's own program does not read", error);
        return read;
    }();
    return program;
}

// The frames the reads of play() give.
constexpr size_t read_frames() {
    size_t frames = 0;
    for (int b = 0; b < MIXED_BLOCKS; ++b)
        frames += CHUNKS[b % 5];
    return frames;
}
constexpr size_t READ_FRAMES = read_frames();

// With `ask_length`, the song's length is asked for first, in song time and in frames (each
// plays the whole song's ticks, so once an input is enough).
void play(const korvex_song* song, bool ask_length) {
    uint32_t length_ms = 1000;
    if (ask_length) {
        length_ms = korvex_song_duration_ms(song);
        if (korvex_song_length_frames(song) % KORVEX_BLOCK_FRAMES != 0)
            finding("a length of part of a block", "");
    }
    korvex_player* player = korvex_player_create(song);
    if (!player) finding("no player for a loaded song", "");
    static int16_t pcm[2 * READ_FRAMES];
    static int16_t again[2 * 1000];
    size_t frames = 0;
    for (int b = 0; b < MIXED_BLOCKS; ++b) {
        if (korvex_player_read(player, pcm + 2 * frames, CHUNKS[b % 5]) != CHUNKS[b % 5])
            finding("short read", "");
        frames += CHUNKS[b % 5];
        std::string fault = replay_invariant_fault(player->player.replay);
        if (!fault.empty()) finding("replay broke a guarantee", fault);
    }
    if (korvex_player_frames(player) != frames) finding("frames miscounted", "");
    // Back to a frame inside a block, from the song's start: the same sound again.
    size_t from = frames / 3;
    korvex_player_seek_frames(player, from);
    korvex_player_read(player, again, 1000);
    if (std::memcmp(again, pcm + 2 * from, sizeof again) != 0)
        finding("a seek in frames reads other sound", std::to_string(from));
    // And in song time, within the song.
    korvex_player_seek(player, std::min<uint32_t>(length_ms, 100));
    for (int t = 0; t < PLAYED_TICKS; ++t) {
        replay_tick(player->player.replay);
        std::string fault = replay_invariant_fault(player->player.replay);
        if (!fault.empty()) finding("replay broke a guarantee", fault);
    }
    korvex_player_free(player);
}

// What a successfully loaded song goes through before it is freed.
void exercise(Song* song) {
    std::string fault = song_invariant_fault(*song);
    if (!fault.empty()) finding("broken guarantee", fault);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char error[128];
    error[0] = '\0';
    korvex_song* loaded = korvex_song_load_memory(data, size, error, sizeof error);
    if (!loaded && error[0] == '\0') finding("failed load without a reason", "");
    if (loaded && std::strchr(korvex_song_warning(loaded), '\n'))
        finding("a warning of more than one line", korvex_song_warning(loaded));
    if (loaded) {
        exercise(loaded->song);
        play(loaded, true);
        korvex_song_free(loaded);
    }
    korvex_song* synthesized =
        korvex_song_load_memory_with(data, size, fuzz_program(), nullptr, error, sizeof error);
    if (synthesized) {
        exercise(synthesized->song);
        play(synthesized, false);
        korvex_song_free(synthesized);
    }

    if (size > 0x7FFFFFFF) return 0;
    MemoryBlob blob{data, static_cast<int32_t>(size)};
    std::string reason;
    std::string warning;
    Song* hooked =
        song_create(MEMORY_STREAM_CALLBACKS, &blob, {filling_hook, nullptr}, &reason, &warning);
    if (!hooked) {
        if (reason.empty()) finding("failed load without a reason", "");
        return 0;
    }
    exercise(hooked);
    if (warning.find('\n') != std::string::npos)
        finding("a warning of more than one line", warning);
    korvex_song handle{hooked, warning};
    play(&handle, false);
    song_free(hooked);
    return 0;
}
