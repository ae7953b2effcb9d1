// --pack: the song (the module with silence where the program fills it, the program as text),
// compressed with liblzma in the .lzma format that the players unpack, put into a player that
// ./build.sh tiny, windows or web built: behind a program's stub, where the trailer of
// face/pack_trailer.h says, or into a page's song element.
#include "driver/pack_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/module_source.h"
#include "driver/output_file.h"
#include "driver/printable.h"
#include "driver/render_command.h"
#include "face/pack_song.h"
#include "platform/files.h"

#ifdef KORVEX_PACK
#include <lzma.h>

#include "face/pack_trailer.h"
#endif

namespace {

// Prints the message on standard error after "korvex: ", passed through printable, and returns
// exit code 2, which pack_command_run hands straight back to its caller.
int fail(const std::string& message) {
    std::fprintf(stderr, "korvex: %s\n", printable(message).c_str());
    return 2;
}

#ifdef KORVEX_PACK
// Appends all of `path` to `bytes`. "-" reads standard input, which is switched to binary and
// never closed. The result is false when the file cannot be opened or a read fails partway.
bool read_whole(const std::string& path, std::string& bytes) {
    std::FILE* file = path == "-" ? stdin : file_open_read(path);
    if (file == nullptr) return false;
    if (path == "-") standard_input_binary();
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    bool read = !std::ferror(file);
    if (file != stdin) std::fclose(file);
    return read;
}

struct PlayerKind {
    const char* file;  // the player's file name
    const char* build; // the command that builds it
    const char* name;  // what kind of program it makes
};

// pack_command_run rejects PackKind::unknown before calling this, so the default branch serves
// linux_program.
PlayerKind player_kind(PackKind kind) {
    switch (kind) {
    case PackKind::windows_program:
        return {"korvex-player.exe", "./build.sh windows", "a Windows program"};
    case PackKind::web_page:
        return {"korvex-player.html", "./build.sh web", "a web page"};
    default:
        return {"korvex-player", "./build.sh tiny", "a Linux x86-64 program"};
    }
}

// Where a player may be: in the folder KORVEX_PLAYERS names, when it is set; else where Korvex
// installs them, beside the program, and the build folders of a source tree beside its build/.
std::string player_find(const PlayerKind& kind) {
    // Folders are tried in order and the first one holding a regular file of the player's name
    // wins. When KORVEX_PLAYERS is set it is the only folder tried. Without it, and with no folder
    // of the program's own, nothing is found.
    std::vector<std::string> folders;
    std::string own = own_program_folder();
    if (const char* given = std::getenv("KORVEX_PLAYERS")) {
        folders.push_back(given);
    } else if (!own.empty()) {
        folders.push_back(own + "/" KORVEX_PLAYERS_RELATIVE);
        folders.push_back(own);
        for (const char* build : {"build-tiny", "build-windows-tiny", "build-web"})
            folders.push_back(own + "/../" + build);
    }
    for (const std::string& folder : folders) {
        std::string path = folder + "/" + kind.file;
        // A folder, device or link to anything other than a regular file of that name is passed
        // over, and the search goes on to the next folder.
        if (file_kind(path) == FileKind::regular) return path;
    }
    // An empty result makes pack_command_run name the build command that makes this player.
    return "";
}

// A comma goes before each digit that has a multiple of three digits after it: 1234567 has seven
// digits, so commas go before the second and fifth, giving "1,234,567".
std::string with_commas(size_t value) {
    std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// `data` in the .lzma format (with an end mark), as the stubs read it; empty when out of memory.
std::string compress(const std::string& data) {
    lzma_options_lzma options;
    // Preset 9 with LZMA_PRESET_EXTREME is liblzma's slowest, tightest setting; song size matters
    // more here than packing time.
    lzma_lzma_preset(&options, 9 | LZMA_PRESET_EXTREME);
    lzma_stream stream = LZMA_STREAM_INIT;
    // lzma_alone_encoder writes the .lzma header with the size left unknown, so the stream ends
    // with an end mark. That mark is what tells the stub where the data stops.
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK) return "";
    // The whole input is coded in one LZMA_FINISH call into a buffer of one and a half times its
    // size plus 4096 bytes: 10,000 bytes get 19,096. When the stream does not end inside it, the
    // result below is emptied.
    std::string out(data.size() + data.size() / 2 + 4096, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = out.size();
    lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    // Only a finished stream is kept, cut to the bytes written. Any other result returns an empty
    // string, which the caller reports as out of memory.
    out.resize(result == LZMA_STREAM_END ? stream.total_out : 0);
    lzma_end(&stream);
    return out;
}

// A program: the player's stub and program, the packed song, and the trailer that says where
// each lies.
std::string program_with_song(const std::string& player, const PackTrailer& trailer,
                              const std::string& song_packed, uint32_t song_size,
                              uint32_t song_crc) {
    // The player's trailer is cut from its end, so the stub and program stay and the packed song
    // follows them directly.
    std::string out = player.substr(0, player.size() - PACK_TRAILER_SIZE);
    out += song_packed;
    // The copy keeps every field the player's trailer gave; only the three song fields are set,
    // then its bytes end the program.
    PackTrailer with_song = trailer;
    with_song.song_size = song_size;
    with_song.song_packed = static_cast<uint32_t>(song_packed.size());
    with_song.song_crc = song_crc;
    uint8_t bytes[PACK_TRAILER_SIZE];
    pack_trailer_write(&with_song, bytes);
    out.append(reinterpret_cast<const char*>(bytes), PACK_TRAILER_SIZE);
    return out;
}

// Each group of three bytes becomes four digits, and a short last group is padded with "=". For
// example, "Ma" makes group 0x4D6100, giving digits 19, 22 and 4 plus one pad: "TWE=".
std::string base64(const std::string& bytes) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t at = 0; at < bytes.size(); at += 3) {
        size_t left = bytes.size() - at;
        uint32_t group = static_cast<uint8_t>(bytes[at]) << 16;
        if (left > 1) group |= static_cast<uint8_t>(bytes[at + 1]) << 8;
        if (left > 2) group |= static_cast<uint8_t>(bytes[at + 2]);
        text += DIGITS[group >> 18 & 63];
        text += DIGITS[group >> 12 & 63];
        // With one byte left, the last two characters are "="; with two left, only the last is.
        text += left > 1 ? DIGITS[group >> 6 & 63] : '=';
        text += left > 2 ? DIGITS[group & 63] : '=';
    }
    return text;
}

// The page's empty song element, which a page made for a song holds filled.
constexpr const char* PAGE_SONG_ELEMENT =
    "<script id=\"korvex-song\" type=\"application/octet-stream\">";
constexpr const char* PAGE_SONG_END = "</script>";

// True when `page` is the page that ./build.sh web made to be filled: one empty song element.
bool page_is_player(const std::string& page) {
    // The page must hold exactly one song element, and "</script>" must follow its opening tag at
    // once. A page that already holds a song, or has a second element, fails.
    size_t at = page.find(PAGE_SONG_ELEMENT);
    return at != std::string::npos && page.find(PAGE_SONG_ELEMENT, at + 1) == std::string::npos &&
           page.compare(at + std::strlen(PAGE_SONG_ELEMENT), std::strlen(PAGE_SONG_END),
                        PAGE_SONG_END) == 0;
}

// A page: the player's with the packed song in its song element, in base64 (a script element
// of an unknown type holds text the browser neither runs nor parses), its unpacked size and
// CRC-32 beside.
std::string page_with_song(const std::string& page, const std::string& song_packed,
                           uint32_t song_size, uint32_t song_crc) {
    size_t at = page.find(PAGE_SONG_ELEMENT);
    std::string element =
        "<script id=\"korvex-song\" type=\"application/octet-stream\" data-size=\"" +
        std::to_string(song_size) + "\" data-crc=\"" + std::to_string(song_crc) + "\">" +
        base64(song_packed);
    // Only the opening tag is replaced; the original "</script>" after it now closes the base64
    // text.
    return page.substr(0, at) + element + page.substr(at + std::strlen(PAGE_SONG_ELEMENT));
}
#endif

} // namespace

// Only the part after the last "/" or "\" counts. "out/Song.EXE" gives windows_program, since the
// extension is lowercased. "player" and ".hidden" (dot first) give linux_program, and "song.zip"
// gives unknown.
PackKind pack_kind_of(const std::string& out) {
    size_t name = out.find_last_of("/\\");
    std::string base = name == std::string::npos ? out : out.substr(name + 1);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return PackKind::linux_program;
    std::string extension = base.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "exe") return PackKind::windows_program;
    if (extension == "html" || extension == "htm") return PackKind::web_page;
    return PackKind::unknown;
}

// The checks run before any reading or compressing: kind, player, distinct paths, replaceability,
// output kind. A refused output therefore costs no work, and nothing is written until the whole
// result is in memory.
int pack_command_run(const PackRequest& request, const korvex_program* program) {
#ifndef KORVEX_PACK
    (void)request;
    (void)program;
    return fail("--pack is not in this build of Korvex (it needs liblzma)");
#else
    PackKind kind = pack_kind_of(request.out);
    if (kind == PackKind::unknown)
        return fail("--pack " + request.out +
                    ": the name says no kind of program (no extension: Linux; .exe: Windows; "
                    ".html: a web page)");
    PlayerKind player_of = player_kind(kind);
    std::string player_path = player_find(player_of);
    if (player_path.empty())
        return fail(std::string("no player for ") + player_of.name + " was built (" +
                    player_of.build + " builds it)");
    // Every file read is listed so the output cannot be one of them. A program given as "-" comes
    // from standard input, so it names no file to clash with.
    std::vector<std::string> inputs{player_path};
    if (!request.module_path.empty()) inputs.push_back(request.module_path);
    if (!request.program_path.empty() && request.program_path != "-")
        inputs.push_back(request.program_path);
    std::string error;
    if (!render_output_distinct(request.out, inputs, error)) return fail(error);
    // --force skips only this check; the paths must still be distinct and the output findable.
    if (!request.force && !output_replaceable(request.out, OutputFormat::packed, error))
        return fail(error);
    // Only the check is wanted here, so a folder, socket or terminal fails before any work. The
    // Output goes out of scope with the if.
    if (Output output; !output_find(request.out, output, error)) return fail(error);

    PackedSong packed;
    if (request.module_path.empty()) {
        // With no module, the song holds only a flag, and the player uses the song it carries.
        packed.flags = PACK_SONG_BUILTIN;
    } else {
        std::string bytes;
        if (!read_whole(request.module_path, bytes))
            return fail(output_failure(request.module_path, "read"));
        char reason[256] = "";
        // Loading with the program checks that module and program go together before anything is
        // packed.
        korvex_song* song =
            program ? korvex_song_load_memory_with(bytes.data(), bytes.size(), program, nullptr,
                                                   reason, sizeof reason)
                    : korvex_song_load_memory(bytes.data(), bytes.size(), reason, sizeof reason);
        if (song == nullptr) return fail(request.module_path + ": " + reason);
        korvex_song_info info;
        korvex_song_get_info(song, &info);
        packed.title = info.title;
        if (program != nullptr) {
            // The samples the program fills are stored silent: the player renders them again.
            packed.module.resize(korvex_song_export_xm_recipe(song, program, nullptr, 0));
            // The first call, with no buffer, gave the size, and this call fills it. A size of 0
            // leaves the module empty, which fails below.
            korvex_song_export_xm_recipe(song, program, packed.module.data(), packed.module.size());
        } else {
            // Without a program, the module goes in exactly as read.
            packed.module = std::move(bytes);
        }
        korvex_song_free(song);
        if (packed.module.empty()) return fail("out of memory (packing the module)");
    }
    if (program != nullptr && !request.program_path.empty()) {
        // The first call gives the text's length, and one byte more is made room for the end the
        // second call writes. Resizing to the returned length then drops it.
        packed.program.resize(korvex_program_text(program, nullptr, 0) + 1);
        size_t length = korvex_program_text(program, packed.program.data(), packed.program.size());
        if (length == 0) return fail("the program cannot be written as text");
        packed.program.resize(length);
    }

    std::string player;
    if (!read_whole(player_path, player)) return fail(output_failure(player_path, "read"));
    PackTrailer trailer;
    // A program player must hold a readable trailer with no song in it yet (song_size 0). A page
    // must pass page_is_player. So a player already filled is refused.
    bool built = kind == PackKind::web_page
                     ? page_is_player(player)
                     : pack_trailer_read(reinterpret_cast<const uint8_t*>(player.data()),
                                         player.size(), &trailer) &&
                           trailer.song_size == 0;
    if (!built) return fail(player_path + " is not a player Korvex built");
    std::vector<uint8_t> song_bytes = pack_song_bytes(packed);
    std::string song(song_bytes.begin(), song_bytes.end());
    std::string song_packed = compress(song);
    if (song_packed.empty()) return fail("out of memory (compressing the song)");
    auto song_size = static_cast<uint32_t>(song.size());
    // The size and CRC-32 are of the unpacked song, so the player can check what it unpacks.
    uint32_t song_crc = lzma_crc32(song_bytes.data(), song_bytes.size(), 0);

    std::string out = kind == PackKind::web_page
                          ? page_with_song(player, song_packed, song_size, song_crc)
                          : program_with_song(player, trailer, song_packed, song_size, song_crc);
    // For a program, the trailer counts with the packed song in the rows below, since it was cut
    // from the player and written again.
    size_t player_size =
        kind == PackKind::web_page ? player.size() : player.size() - PACK_TRAILER_SIZE;
    if (!output_file_write_whole(request.out, out.data(), out.size(), error)) return fail(error);
    // Only the Linux program gets the executable bit; an .exe or a page is left as written.
    if (kind == PackKind::linux_program && !file_make_executable(request.out))
        return fail(output_failure(request.out, "make executable"));

    std::printf("korvex: %s, %s\n", printable(request.out).c_str(), player_of.name);
    auto row = [](const char* what, size_t bytes, const char* note) {
        // The label is padded to 26 columns and the comma-grouped number to 9, so the rows line
        // up.
        std::printf("  %-26s %9s bytes%s\n", what, with_commas(bytes).c_str(), note);
    };
    row("player", player_size, "");
    row("song", packed.module.size(),
        packed.module.empty() ? " (Korvex's own, in the player)" : " (module)");
    row("program", packed.program.size(), packed.program.empty() ? " (the song's own)" : " (text)");
    // This is everything added beyond the player's kept bytes: the packed song, plus the trailer
    // for a program or the longer tag and base64 for a page.
    row("song and program, packed", out.size() - player_size, "");
    row("total", out.size(), "");
    return 0;
#endif
}
