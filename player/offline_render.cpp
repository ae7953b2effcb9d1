// Offline rendering. The device plays the pre-filled ring from block 0, and each later fill
// rewrites the block it has just left, so it plays the fills in the order they are made: the
// offline render hands each block over as soon as it is filled.
#include "player/offline_render.h"

#include "player/player.h"

bool render_offline(Song* song, int32_t limit_ms, BlockSink sink, void* user) {
    if (song == nullptr || sink == nullptr) return false;
    player_stop(song);
    player_prepare(song);
    player_allocate_ring();
    bool completed = true;
    for (;;) {
        int32_t block = engine.write_block;
        player_fill_block();
        RenderedBlock rendered = {
            engine.output_buffer + static_cast<size_t>(block) * engine.block_frames * 2,
            engine.block_frames, position_record_read(engine.position_records[block])};
        if (!sink(rendered, user)) {
            completed = false;
            break;
        }
        if (rendered.record.time_ms >= limit_ms) break;
    }
    player_stop(song);
    return completed;
}
