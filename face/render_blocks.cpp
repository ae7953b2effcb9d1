// The offline render's loop.
#include "face/render_blocks.h"

int render_blocks(korvex_player* player, bool (*take)(const RenderedBlock& block, void* user),
                  void* user) {
    // Sized for the largest block; each pass overwrites it, so `take` must use the bytes before
    // returning.
    int16_t pcm[KORVEX_MAX_BLOCK_FRAMES * KORVEX_CHANNELS];
    const int block_frames = korvex_player_block_frames(player);
    RenderedBlock block = {
        pcm, static_cast<size_t>(block_frames) * KORVEX_CHANNELS * sizeof(int16_t), {}};
    int blocks = 0;
    // Runs at least once. The block that reports the end is still handed to `take`, and a block
    // that `take` refuses is still counted.
    do {
        korvex_player_read(player, pcm, static_cast<size_t>(block_frames));
        korvex_player_position(player, &block.at);
        blocks++;
        if (!take(block, user)) break;
    } while (!block.at.ended);
    return blocks;
}
