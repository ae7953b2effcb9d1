// libFuzzer target: any bytes, loaded as a module through the memory stream without and with a
// sample hook. A load either fails with a reason or gives a song that keeps every guarantee
// the replay engine relies on; the song is then played for a few thousand ticks, the first
// of them mixed as the block fill does, and freed. Sanitizers catch the rest.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/memory_stream.h"
#include "player/player.h"
#include "replay/module_loader.h"
#include "replay/tick_sequencer.h"
#include "tests/support/replay_invariants.h"
#include "tests/support/song_invariants.h"

namespace {

// Writes every byte it is told it may write: a byte count beyond the buffer shows as an
// AddressSanitizer report.
int32_t filling_hook(int16_t* data, int32_t byte_count, int32_t, int32_t, int32_t) {
    auto* bytes = reinterpret_cast<uint8_t*>(data);
    for (int32_t k = 0; k < byte_count; ++k)
        bytes[k] = static_cast<uint8_t>(k * 31);
    return 0;
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "module fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

// Blocks mixed through the block fill (about 0.6 s of sound), then ticks played on alone.
constexpr int MIXED_BLOCKS = 32;
constexpr int PLAYED_TICKS = 3000;

void play(Song* song) {
    player_prepare(song);
    player_allocate_ring();
    for (int b = 0; b < MIXED_BLOCKS; ++b) {
        player_fill_block();
        std::string fault = replay_invariant_fault(*song);
        if (!fault.empty()) finding("replay broke a guarantee", fault);
    }
    for (int t = 0; t < PLAYED_TICKS; ++t) {
        song_tick(song);
        std::string fault = replay_invariant_fault(*song);
        if (!fault.empty()) finding("replay broke a guarantee", fault);
    }
}

// What a successfully loaded song goes through before it is freed.
void exercise(Song* song) {
    std::string fault = song_invariant_fault(*song);
    if (!fault.empty()) finding("broken guarantee", fault);
    play(song);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    player_set_file_callbacks(memstream_open_blob, memstream_close, memstream_read, memstream_seek,
                              memstream_tell);
    MemoryBlob blob{data, static_cast<int32_t>(size)};
    for (SampleLoadHook hook : {SampleLoadHook{nullptr}, SampleLoadHook{filling_hook}}) {
        std::string reason;
        Song* song = song_create(&blob, hook, reason);
        if (!song) {
            if (reason.empty()) finding("failed load without a reason", "");
            continue;
        }
        exercise(song);
        song_free(song);
    }
    return 0;
}
