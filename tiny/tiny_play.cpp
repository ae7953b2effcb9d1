// The performance of korvex-tiny and of the players that --pack fills.
#include "tiny/tiny_play.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "face/render_blocks.h"
#include "face/status_line.h"
#include "live/live_engine.h"
#include "platform/console.h"

namespace {

// The engine holds the position records and the ring, large for the stack; here, not in a
// function, it needs no guard for its first use.
LiveEngine engine;

bool write_block(const RenderedBlock& block, void* out) {
    return std::fwrite(block.pcm, block.bytes, 1, static_cast<std::FILE*>(out)) == 1;
}

// The performance, block after block as the device would play them, into `path`.
int write_pcm(korvex_song* song, const korvex_player_options& options, const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    korvex_player* player = out ? korvex_player_create_with(song, &options) : nullptr;
    bool written = player != nullptr;
    if (written) {
        render_blocks(player, write_block, out);
        written = std::ferror(out) == 0;
    }
    if (out != nullptr && std::fclose(out) != 0) written = false;
    korvex_player_free(player);
    std::fputs("\n", stdout);
    if (written) return 0;
    std::fprintf(stderr, "korvex: cannot write %s: %s\n", path, std::strerror(errno));
    return 2;
}

// How long a pass waits for a key: the status line changes every 20 ms block at most.
constexpr int KEY_WAIT_MS = 10;

// Live play with the canonical status line, drawn when its text changes, the loop waiting for
// a key or the next block in between. Exit code 1 when no device opens and no key could ever
// end the wait.
int play_live(korvex_song* song, const korvex_player_options& options) {
    korvex_player* player = korvex_player_create_with(song, &options);
    bool device = player != nullptr && live_start(engine, player);
    if (player == nullptr)
        std::fputs("korvex: no sound: out of memory\n", stderr);
    else if (!device)
        std::fprintf(stderr, "korvex: no sound: no sound device could be opened (%s)\n",
                     live_device_error(engine));
    int exit_code = 0;
    if (!device && !console_has_keys()) exit_code = 1;
    int last_key = 0;
    StatusLine shown;
    while (exit_code == 0) {
        if (console_wait_key(KEY_WAIT_MS)) last_key = console_read_key() & 0xFF;
        korvex_position heard = live_position(engine).at;
        status_line_draw(stdout, shown, heard.order, heard.row, heard.time_ms);
        if (last_key == KEY_ESCAPE || heard.ended) break;
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    live_stop(engine);
    korvex_player_free(player);
    return exit_code;
}

} // namespace

const char* tiny_pcm_path() {
    return std::getenv("KORVEX_PCM_OUT");
}

void tiny_print_filled_sample(int, int, void* user) {
    auto* out = static_cast<std::FILE*>(user);
    std::fputc('+', out);
    std::fflush(out);
}

int tiny_play(korvex_song* song, const char* pcm_path) {
    korvex_player_options options;
    korvex_player_options_default(song, &options);
    return pcm_path ? write_pcm(song, options, pcm_path) : play_live(song, options);
}
