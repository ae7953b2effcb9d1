// What a packed web page adds to libkorvex in WebAssembly: its song, which `korvex --pack
// OUT.html` stored as one .lzma stream (the module, the program as text and the title, laid
// out as every packed program lays them out), unpacked with the LZMA SDK's decoder, checked
// against its CRC-32 and loaded, the render progress and the filled samples handed to
// JavaScript (Module.onRenderAction, Module.onFilledSample).
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "face/pack_song.h"
#include "face/pack_trailer.h"
#include "korvex/korvex.h"

extern "C" {
#include "LzmaDec.h"
}

namespace {

EM_JS(void, report_packed_action, (int action), {
    if (Module["onRenderAction"]) Module["onRenderAction"](action);
});

EM_JS(void, report_filled_sample, (int instrument, int sample), {
    if (Module["onFilledSample"]) Module["onFilledSample"](instrument, sample);
});

void packed_action(int action, void*) {
    report_packed_action(action);
}

void filled_sample(int instrument, int sample, void*) {
    report_filled_sample(instrument, sample);
}

void* lzma_alloc(void*, size_t size) {
    return ::operator new(size, std::nothrow);
}

void lzma_free(void*, void* address) {
    ::operator delete(address);
}

// `what`, then `detail`, cut to fit `error`.
void set_error(char* error, size_t error_size, const char* what, const char* detail = "") {
    if (error_size == 0) return;
    std::snprintf(error, error_size, "%s%s", what, detail);
}

// The first line of a program's mistakes.
const char* first_line(char* text) {
    text[std::strcspn(text, "\n")] = '\0';
    return text;
}

// `packed` in the .lzma format: 5 bytes of properties, the size (8 bytes), the stream. False
// unless it gives exactly `size` bytes.
bool unpack(const uint8_t* packed, size_t packed_size, std::vector<uint8_t>& out, size_t size) {
    if (packed_size < PACK_LZMA_HEADER_SIZE) return false;
    out.resize(size);
    SizeT out_size = size;
    SizeT in_size = packed_size - PACK_LZMA_HEADER_SIZE;
    ELzmaStatus status;
    ISzAlloc alloc = {lzma_alloc, lzma_free};
    SRes result = LzmaDecode(out.data(), &out_size, packed + PACK_LZMA_HEADER_SIZE, &in_size,
                             packed, LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &alloc);
    return result == SZ_OK && out_size == size &&
           (status == LZMA_STATUS_FINISHED_WITH_MARK ||
            status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK);
}

} // namespace

extern "C" {

// The song of a packed page, unpacked and read: NULL, with the reason in `error`, when it is
// damaged. Free it with korvex_web_packed_free.
EMSCRIPTEN_KEEPALIVE PackedSong* korvex_web_packed_read(const uint8_t* packed, size_t packed_size,
                                                        uint32_t size, uint32_t crc, char* error,
                                                        size_t error_size) {
    std::vector<uint8_t> bytes;
    if (size > PACK_SONG_MAX || !unpack(packed, packed_size, bytes, size) ||
        pack_crc32(bytes.data(), bytes.size()) != crc) {
        set_error(error, error_size, "its song is damaged");
        return nullptr;
    }
    auto* song = new (std::nothrow) PackedSong;
    const char* why = nullptr;
    if (song == nullptr) {
        set_error(error, error_size, "out of memory");
    } else if (!pack_song_read(bytes.data(), bytes.size(), *song, why)) {
        set_error(error, error_size, why);
        delete song;
        song = nullptr;
    }
    return song;
}

EMSCRIPTEN_KEEPALIVE void korvex_web_packed_free(PackedSong* packed) {
    delete packed;
}

EMSCRIPTEN_KEEPALIVE const char* korvex_web_packed_title(const PackedSong* packed) {
    return packed->title.c_str();
}

EMSCRIPTEN_KEEPALIVE int korvex_web_packed_builtin(const PackedSong* packed) {
    return (packed->flags & PACK_SONG_BUILTIN) != 0;
}

// The packed song loaded, its program run (rendering the samples it fills) as korvex-player
// runs it; NULL with the reason in `error`, in korvex-player's words.
EMSCRIPTEN_KEEPALIVE korvex_song* korvex_web_packed_load(const PackedSong* packed, char* error,
                                                         size_t error_size) {
    char reason[512] = "";
    korvex_program* program = nullptr;
    if (!packed->program.empty()) {
        program = korvex_program_load_text(packed->program.data(), packed->program.size(),
                                           "program", reason, sizeof reason);
        if (program == nullptr) {
            set_error(error, error_size, "its render program is damaged: ", first_line(reason));
            return nullptr;
        }
    }
    korvex_builtin_callbacks callbacks = {packed_action, filled_sample, nullptr};
    korvex_song* song = nullptr;
    if (packed->flags & PACK_SONG_BUILTIN)
        song = program ? korvex_song_load_builtin_with(program, &callbacks, reason, sizeof reason)
                       : korvex_song_load_builtin(&callbacks, reason, sizeof reason);
    else if (program)
        song = korvex_song_load_memory_with(packed->module.data(), packed->module.size(), program,
                                            &callbacks, reason, sizeof reason);
    else
        song = korvex_song_load_memory(packed->module.data(), packed->module.size(), reason,
                                       sizeof reason);
    korvex_program_free(program);
    if (song == nullptr) set_error(error, error_size, "its song does not load: ", reason);
    return song;
}

} // extern "C"
