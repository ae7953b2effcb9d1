// Where the song comes from: the embedded module with the rendered instruments, or a file.
#include "driver/module_source.h"

#include <cerrno>
#include <cstring>

#include "driver/file_stream.h"
#include "driver/memory_stream.h"
#include "driver/render_phase.h"
#include "driver/sample_hook.h"
#include "player/player.h"
#include "replay/module_loader.h"

namespace {

// The hook of offline rendering: the same samples as rendered_sample_hook, with the marks on
// another stream, so that standard output stays free.
std::FILE* mark_stream = nullptr;

int32_t rendered_sample_hook_marking(int16_t* data, int32_t byte_count, int32_t, int32_t instrument,
                                     int32_t) {
    if (rendered_sample_fill(render_slots, data, byte_count, instrument)) {
        std::fputc('+', mark_stream);
        std::fflush(mark_stream);
    }
    return 0;
}

} // namespace

Song* module_source_load_embedded(std::FILE* marks) {
    player_set_file_callbacks(memstream_open, memstream_close, memstream_read, memstream_seek,
                              memstream_tell);
    if (marks == stdout) return song_create(nullptr, rendered_sample_hook);
    mark_stream = marks;
    return song_create(nullptr, rendered_sample_hook_marking);
}

Song* module_source_load_file(const std::string& path, std::string& reason) {
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) {
        reason = std::strerror(errno);
        return nullptr;
    }
    std::fclose(probe);
    player_set_file_callbacks(filestream_open, filestream_close, filestream_read, filestream_seek,
                              filestream_tell);
    return song_create(path.c_str(), nullptr, reason);
}
