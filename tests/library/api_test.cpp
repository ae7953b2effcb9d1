// The public API: every entry refuses bad arguments with a reason instead of crashing; a module
// cut inside its header fails to load with a reason, cut after it loads with a warning; reads
// in any chunk sizes give the bytes of one long read; players of one song, interleaved or on
// two threads, each give the bytes they give alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "korvex/korvex.h"
#include "tests/support/seed_modules.h"

namespace {

const korvex_song* builtin_song() {
    static korvex_song* song = korvex_song_load_builtin(nullptr, nullptr, 0);
    return song;
}

// `frames` frames of a fresh player of `song`, read in chunks that cycle through `chunks`.
std::vector<int16_t> render(const korvex_song* song, size_t frames,
                            const std::vector<size_t>& chunks, korvex_position* last = nullptr) {
    std::vector<int16_t> pcm(2 * frames);
    korvex_player* player = korvex_player_create(song);
    EXPECT_NE(player, nullptr);
    size_t done = 0;
    for (size_t k = 0; done < frames; ++k) {
        size_t n = std::min(chunks[k % chunks.size()], frames - done);
        EXPECT_EQ(korvex_player_read(player, pcm.data() + 2 * done, n), n);
        done += n;
    }
    if (last) korvex_player_position(player, last);
    korvex_player_free(player);
    return pcm;
}

std::vector<uint8_t> seed_bytes(const char* wanted) {
    for (const auto& [name, module] : seed_modules())
        if (name == wanted) return xm_write(module);
    ADD_FAILURE() << "no seed module " << wanted;
    return {};
}

TEST(Api, VersionMatchesTheHeader) {
    EXPECT_STREQ(korvex_version(), KORVEX_VERSION_STRING);
    EXPECT_EQ(std::to_string(KORVEX_VERSION_MAJOR) + "." + std::to_string(KORVEX_VERSION_MINOR) +
                  "." + std::to_string(KORVEX_VERSION_PATCH),
              KORVEX_VERSION_STRING);
}

TEST(Api, NullAndGarbageArgumentsGiveNullAndAReason) {
    struct Case {
        const char* what;
        korvex_song* (*load)(char* error, size_t size);
    } cases[] = {
        {"null path", [](char* e, size_t n) { return korvex_song_load_file(nullptr, e, n); }},
        {"missing file",
         [](char* e, size_t n) { return korvex_song_load_file("/nonexistent/k.xm", e, n); }},
        {"a folder", [](char* e, size_t n) { return korvex_song_load_file("/", e, n); }},
        {"null data", [](char* e, size_t n) { return korvex_song_load_memory(nullptr, 5, e, n); }},
        {"garbage",
         [](char* e, size_t n) {
             static const uint8_t bytes[] = {'E', 'x', 't', 0xFF, 0, 1, 2, 3};
             return korvex_song_load_memory(bytes, sizeof bytes, e, n);
         }},
        {"no bytes",
         [](char* e, size_t n) { return korvex_song_load_memory("", 0, e, n); }},
        {"null callbacks",
         [](char* e, size_t n) { return korvex_song_load_callbacks(nullptr, nullptr, e, n); }},
        {"incomplete callbacks",
         [](char* e, size_t n) {
             static korvex_file_callbacks none = {};
             return korvex_song_load_callbacks(&none, nullptr, e, n);
         }},
    };
    for (const Case& c : cases) {
        char error[64];
        std::memset(error, 'x', sizeof error);
        EXPECT_EQ(c.load(error, sizeof error), nullptr) << c.what;
        EXPECT_NE(std::memchr(error, '\0', sizeof error), nullptr) << c.what;
        EXPECT_GT(std::strlen(error), 0u) << c.what;
        EXPECT_EQ(std::strchr(error, '\n'), nullptr) << c.what;
        // No buffer, or one too small for any text, is fine too.
        EXPECT_EQ(c.load(nullptr, 100), nullptr) << c.what;
        char tiny[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(c.load(tiny, 1), nullptr) << c.what;
        EXPECT_EQ(tiny[0], '\0') << c.what;
        EXPECT_EQ(tiny[1], 'x') << c.what << ": written past the buffer's size";
    }

    EXPECT_EQ(korvex_player_create(nullptr), nullptr);
    int16_t pcm[8];
    EXPECT_EQ(korvex_player_read(nullptr, pcm, 4), 0u);
    korvex_player* player = korvex_player_create(builtin_song());
    EXPECT_EQ(korvex_player_read(player, nullptr, 4), 0u);
    EXPECT_EQ(korvex_player_read(player, pcm, 0), 0u);
    korvex_position at;
    std::memset(&at, 0x55, sizeof at);
    korvex_player_position(nullptr, &at);
    EXPECT_EQ(at.time_ms, 0u);
    EXPECT_EQ(at.ended, 0);
    korvex_player_position(player, nullptr);
    korvex_player_position(player, &at); // nothing read yet
    EXPECT_EQ(at.order, 0);
    EXPECT_EQ(at.time_ms, 0u);
    korvex_player_free(player);
    korvex_player_free(nullptr);
    korvex_song_free(nullptr);
    korvex_song_info info;
    EXPECT_EQ(korvex_song_get_info(nullptr, &info), 0);
    EXPECT_EQ(korvex_song_get_info(builtin_song(), nullptr), 0);
}

// A module cut inside its header fails with a reason; cut anywhere after, it loads, and its
// warning says where the file ends, in one line, unless it ends where an instrument would start
// (or an earlier thing the whole module overlooks is told instead).
TEST(Api, EveryCutOfASeedModuleFailsInsideTheHeaderAndLoadsAfter) {
    for (const auto& [name, module] : seed_modules()) {
        XmOffsets offsets;
        const std::vector<uint8_t> bytes = xm_write(module, &offsets);
        korvex_song* whole = korvex_song_load_memory(bytes.data(), bytes.size(), nullptr, 0);
        ASSERT_NE(whole, nullptr) << name;
        const std::string whole_warning = korvex_song_warning(whole);
        korvex_song_free(whole);
        const size_t header_end = 60 + module.header_size;
        for (size_t size = 0; size < bytes.size(); ++size) {
            char error[128] = "";
            korvex_song* song = korvex_song_load_memory(bytes.data(), size, error, sizeof error);
            if (size < header_end) {
                EXPECT_EQ(song, nullptr) << name << " cut to " << size;
                EXPECT_GT(std::strlen(error), 0u) << name << " cut to " << size;
                continue;
            }
            ASSERT_NE(song, nullptr) << name << " cut to " << size << ": " << error;
            const std::string warning = korvex_song_warning(song);
            bool at_instrument = std::find(offsets.instruments.begin(), offsets.instruments.end(),
                                           size) != offsets.instruments.end();
            bool says_it_ends = warning.rfind("file ends inside ", 0) == 0;
            EXPECT_TRUE(at_instrument
                            ? !says_it_ends
                            : says_it_ends || (!warning.empty() && warning == whole_warning))
                << name << " cut to " << size << ": " << warning;
            EXPECT_EQ(warning.find('\n'), std::string::npos) << name << " cut to " << size;
            korvex_song_free(song);
        }
    }
}

TEST(Api, SongInfoDescribesTheModule) {
    std::vector<uint8_t> bytes = seed_bytes("replay_linear");
    korvex_song* song = korvex_song_load_memory(bytes.data(), bytes.size(), nullptr, 0);
    ASSERT_NE(song, nullptr);
    korvex_song_info info;
    ASSERT_EQ(korvex_song_get_info(song, &info), 1);
    EXPECT_STREQ(info.title, "korvex test module");
    EXPECT_GE(info.channels, 1);
    EXPECT_EQ(info.orders, 3);
    korvex_song_free(song);

    ASSERT_EQ(korvex_song_get_info(builtin_song(), &info), 1);
    EXPECT_EQ(info.channels, 32);
    EXPECT_EQ(info.orders, 31);
    EXPECT_EQ(info.patterns, 12);
    EXPECT_EQ(info.linear_frequencies, 1);
}

// Any chunk sizes give the bytes, and the final position, of one long read.
TEST(Api, ChunkSizesDoNotChangeTheBytes) {
    const size_t frames = 44100 * 4 + 123;
    korvex_position whole_at;
    std::vector<int16_t> whole = render(builtin_song(), frames, {frames}, &whole_at);
    const std::vector<std::vector<size_t>> chunkings = {
        {1}, {7}, {884}, {1000}, {4096}, {1, 7, 884, 1000, 4096}, {883, 885, 2}};
    for (const auto& chunks : chunkings) {
        korvex_position at;
        std::vector<int16_t> pieces = render(builtin_song(), frames, chunks, &at);
        EXPECT_TRUE(pieces == whole) << "chunks of " << chunks[0] << " first";
        EXPECT_EQ(at.time_ms, whole_at.time_ms);
        EXPECT_EQ(at.row, whole_at.row);
        EXPECT_EQ(at.order, whole_at.order);
    }
    EXPECT_GT(whole_at.time_ms, 3800u); // song time runs a little behind the audio
}

// Two players of one song, and players of two songs, read turn about on one thread or side by
// side on two threads, each give the bytes they give alone.
TEST(Api, PlayersOfOneSongDoNotMeet) {
    std::vector<uint8_t> bytes = seed_bytes("replay_linear");
    korvex_song* module = korvex_song_load_memory(bytes.data(), bytes.size(), nullptr, 0);
    ASSERT_NE(module, nullptr);
    const size_t frames = 44100 * 2;
    std::vector<int16_t> alone = render(builtin_song(), frames, {frames});
    std::vector<int16_t> module_alone = render(module, frames, {frames});

    korvex_player* a = korvex_player_create(builtin_song());
    korvex_player* b = korvex_player_create(builtin_song());
    korvex_player* c = korvex_player_create(module);
    std::vector<int16_t> pa(2 * frames), pb(2 * frames), pc(2 * frames);
    for (size_t done = 0; done < frames; done += 500) {
        size_t n = std::min<size_t>(500, frames - done);
        korvex_player_read(a, pa.data() + 2 * done, n);
        korvex_player_read(c, pc.data() + 2 * done, n);
        korvex_player_read(b, pb.data() + 2 * done, n);
    }
    korvex_player_free(a);
    korvex_player_free(b);
    korvex_player_free(c);
    EXPECT_TRUE(pa == alone);
    EXPECT_TRUE(pb == alone);
    EXPECT_TRUE(pc == module_alone);

    std::vector<int16_t> on_thread_1, on_thread_2, on_thread_3;
    std::thread t1([&] { on_thread_1 = render(builtin_song(), frames, {333}); });
    std::thread t2([&] { on_thread_2 = render(builtin_song(), frames, {4096}); });
    std::thread t3([&] { on_thread_3 = render(module, frames, {1000}); });
    t1.join();
    t2.join();
    t3.join();
    EXPECT_TRUE(on_thread_1 == alone);
    EXPECT_TRUE(on_thread_2 == alone);
    EXPECT_TRUE(on_thread_3 == module_alone);
    korvex_song_free(module);
}

// The caller's bytes may go as soon as the load returns; from a file, the same song.
TEST(Api, LoadFromMemoryKeepsNothingOfTheCallersBuffer) {
    std::vector<uint8_t> bytes = seed_bytes("replay_linear");
    auto* copy = new uint8_t[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    korvex_song* from_memory = korvex_song_load_memory(copy, bytes.size(), nullptr, 0);
    std::memset(copy, 0xEE, bytes.size());
    delete[] copy;
    ASSERT_NE(from_memory, nullptr);

    std::string path = testing::TempDir() + "korvex_api_module.xm";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    char error[128] = "";
    korvex_song* from_file = korvex_song_load_file(path.c_str(), error, sizeof error);
    std::remove(path.c_str());
    ASSERT_NE(from_file, nullptr) << error;

    const size_t frames = 44100;
    EXPECT_TRUE(render(from_memory, frames, {frames}) == render(from_file, frames, {frames}));
    korvex_song_free(from_memory);
    korvex_song_free(from_file);
}

// The built-in song's callbacks hear of every render action in order and of the samples of the
// first six instruments.
TEST(Api, BuiltinSongReportsItsRenderActionsAndFilledSamples) {
    struct Heard {
        std::vector<int> actions;
        std::vector<int> instruments;
    } heard;
    korvex_builtin_callbacks callbacks = {
        [](int action, void* user) { static_cast<Heard*>(user)->actions.push_back(action); },
        [](int instrument, int, void* user) {
            static_cast<Heard*>(user)->instruments.push_back(instrument);
        },
        &heard};
    korvex_song* song = korvex_song_load_builtin(&callbacks, nullptr, 0);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(heard.actions.size(), 25u);
    for (int k = 0; k < 25; k++)
        EXPECT_EQ(heard.actions[k], k);
    EXPECT_FALSE(heard.instruments.empty());
    for (int instrument : heard.instruments)
        EXPECT_TRUE(instrument >= 0 && instrument <= 5) << instrument;
    // The same song as one loaded without callbacks.
    EXPECT_TRUE(render(song, 44100, {44100}) == render(builtin_song(), 44100, {44100}));
    korvex_song_free(song);
}

} // namespace

namespace {

// Reads whole blocks of a fresh player until its position first reaches `time_ms`; returns the
// frames read, and the next `frames` frames in `after`.
size_t frames_until(const korvex_song* song, uint32_t time_ms, size_t frames,
                    std::vector<int16_t>& after) {
    korvex_player* player = korvex_player_create(song);
    std::vector<int16_t> block(2 * KORVEX_BLOCK_FRAMES);
    korvex_position at{};
    size_t read = 0;
    while (at.time_ms < time_ms) {
        korvex_player_read(player, block.data(), KORVEX_BLOCK_FRAMES);
        korvex_player_position(player, &at);
        read += KORVEX_BLOCK_FRAMES;
    }
    after.assign(2 * frames, 0);
    korvex_player_read(player, after.data(), frames);
    korvex_player_free(player);
    return read;
}

// After a seek, forward or back, a player reads what an uninterrupted playback reads from the
// block after the first that reaches the time.
TEST(Api, SeekGivesTheBytesOfAnUninterruptedPlay) {
    const size_t frames = 5000;
    korvex_player* player = korvex_player_create(builtin_song());
    std::vector<int16_t> pcm(2 * frames);
    for (uint32_t target : {3000u, 7001u, 1500u, 0u, 20000u}) {
        korvex_player_read(player, pcm.data(), 777); // the seek drops a part-read block too
        ASSERT_EQ(korvex_player_seek(player, target), 1);
        korvex_position at;
        korvex_player_position(player, &at);
        EXPECT_GE(at.time_ms, target);
        std::vector<int16_t> expected;
        size_t before = frames_until(builtin_song(), target, frames, expected);
        EXPECT_EQ(korvex_player_frames(player), before) << "seek to " << target;
        korvex_player_read(player, pcm.data(), frames);
        EXPECT_TRUE(pcm == expected) << "seek to " << target;
    }
    korvex_player_free(player);
    EXPECT_EQ(korvex_player_seek(nullptr, 5), 0);
}

// The built-in song's options, asked for without the song, are those its own song gets; a
// module's default differs from them.
TEST(Api, TheBuiltinPerformanceIsTheBuiltinSongsDefault) {
    korvex_player_options asked, own;
    korvex_player_options_builtin(&asked);
    korvex_player_options_default(builtin_song(), &own);
    EXPECT_EQ(asked.seconds, own.seconds);
    EXPECT_EQ(asked.loop, own.loop);
    EXPECT_EQ(asked.sample_rate, own.sample_rate);
    EXPECT_EQ(asked.interpolation, own.interpolation);
    EXPECT_EQ(asked.gain_db, own.gain_db);
    EXPECT_EQ(asked.stereo_separation, own.stereo_separation);
    EXPECT_EQ(asked.seconds, 120.0);
    EXPECT_EQ(asked.loop, 1);
    korvex_player_options module;
    korvex_player_options_default(nullptr, &module);
    EXPECT_EQ(module.loop, 0);
    korvex_player_options_builtin(nullptr); // allowed
}

// A clone, and a copy into a player of the same song, stand where the player stands: all three
// read the same bytes from there, whatever each read before; the copy keeps the settings too.
TEST(Api, AClonedOrCopiedPlayerGoesOnWithTheSameBytes) {
    korvex_player* player = korvex_player_create(builtin_song());
    std::vector<int16_t> pcm(2 * 3000);
    korvex_player_read(player, pcm.data(), 2345);
    ASSERT_EQ(korvex_player_set_gain(player, -6.0), KORVEX_OK);
    korvex_player* clone = korvex_player_clone(player);
    korvex_player* copy = korvex_player_create(builtin_song());
    ASSERT_NE(clone, nullptr);
    korvex_player_read(copy, pcm.data(), 1000); // somewhere else, with other settings
    ASSERT_EQ(korvex_player_copy(copy, player), KORVEX_OK);
    std::vector<int16_t> expected(2 * 3000), from_clone(2 * 3000), from_copy(2 * 3000);
    korvex_player_read(player, expected.data(), 3000);
    korvex_player_read(clone, from_clone.data(), 3000);
    korvex_player_read(copy, from_copy.data(), 3000);
    EXPECT_TRUE(from_clone == expected);
    EXPECT_TRUE(from_copy == expected);
    EXPECT_EQ(korvex_player_frames(copy), korvex_player_frames(player));
    EXPECT_EQ(korvex_player_clone(nullptr), nullptr);
    EXPECT_EQ(korvex_player_copy(nullptr, player), KORVEX_ERROR_NULL);
    EXPECT_EQ(korvex_player_copy(copy, nullptr), KORVEX_ERROR_NULL);
    korvex_player_free(player);
    korvex_player_free(clone);
    korvex_player_free(copy);
}

// A seek beyond the end of the performance, in song time or in frames, stops at its last block
// at once (the farthest seek would otherwise render weeks of song).
TEST(Api, ASeekBeyondTheEndStopsAtTheEnd) {
    std::vector<uint8_t> bytes = seed_bytes("replay_linear");
    korvex_song* song = korvex_song_load_memory(bytes.data(), bytes.size(), nullptr, 0);
    ASSERT_NE(song, nullptr);
    uint64_t length = korvex_song_length_frames(song);
    korvex_player* player = korvex_player_create(song);
    for (int in_frames = 0; in_frames < 2; in_frames++) {
        ASSERT_EQ(in_frames ? korvex_player_seek_frames(player, UINT64_MAX)
                            : korvex_player_seek(player, UINT32_MAX),
                  1);
        korvex_position at;
        korvex_player_position(player, &at);
        EXPECT_TRUE(at.ended) << in_frames;
        EXPECT_EQ(korvex_player_frames(player), length) << in_frames;
        korvex_player_seek(player, 0);
    }
    korvex_player_free(player);
    korvex_song_free(song);
}

// The length is the song time of the block in which a player reports the end.
TEST(Api, DurationIsWhereAPlayerReportsTheEnd) {
    std::vector<uint8_t> bytes = seed_bytes("replay_linear");
    korvex_song* module = korvex_song_load_memory(bytes.data(), bytes.size(), nullptr, 0);
    ASSERT_NE(module, nullptr);
    for (const korvex_song* song : {static_cast<const korvex_song*>(module), builtin_song()}) {
        // To the song's end: no limit, no loop (the built-in song's own performance loops).
        korvex_player_options to_end;
        korvex_player_options_default(song, &to_end);
        to_end.seconds = 0;
        to_end.loop = 0;
        korvex_player* player = korvex_player_create_with(song, &to_end);
        std::vector<int16_t> block(2 * KORVEX_BLOCK_FRAMES);
        korvex_position at{};
        while (!at.ended) {
            korvex_player_read(player, block.data(), KORVEX_BLOCK_FRAMES);
            korvex_player_position(player, &at);
        }
        korvex_player_free(player);
        EXPECT_EQ(korvex_song_duration_ms(song), at.time_ms);
        EXPECT_GT(at.time_ms, 1000u);
    }
    EXPECT_EQ(korvex_song_duration_ms(nullptr), 0u);
    EXPECT_STREQ(korvex_song_warning(module), "");
    EXPECT_STREQ(korvex_song_warning(nullptr), "");
    korvex_song_free(module);
}

// Reads blocks until the performance is over; returns its last position and the block count.
korvex_position perform(korvex_player* player, int& blocks) {
    std::vector<int16_t> block(2 * KORVEX_BLOCK_FRAMES);
    korvex_position at{};
    blocks = 0;
    while (!at.ended && blocks < 100000) {
        korvex_player_read(player, block.data(), KORVEX_BLOCK_FRAMES);
        korvex_player_position(player, &at);
        blocks++;
    }
    return at;
}

TEST(Api, EachSongHasItsOwnPerformanceAndOptionsChangeIt) {
    std::vector<uint8_t> bytes = seed_bytes("replay_linear");
    korvex_song* module = korvex_song_load_memory(bytes.data(), bytes.size(), nullptr, 0);
    ASSERT_NE(module, nullptr);
    uint32_t length = korvex_song_duration_ms(module);
    int blocks = 0;

    // The built-in song: 120 s of song time, on past its end (about 126 s of audio).
    korvex_player_options builtin;
    korvex_player_options_default(builtin_song(), &builtin);
    EXPECT_EQ(builtin.size, sizeof builtin);
    EXPECT_EQ(builtin.seconds, 120.0);
    EXPECT_NE(builtin.loop, 0);
    korvex_player* player = korvex_player_create(builtin_song());
    korvex_position at = perform(player, blocks);
    korvex_player_free(player);
    EXPECT_GE(at.time_ms, 120000u);
    EXPECT_LT(at.time_ms, 120000u + 20);

    // A module: to its end; looping with a limit, past it to the limit.
    korvex_player_options options;
    korvex_player_options_default(module, &options);
    EXPECT_EQ(options.loop, 0);
    EXPECT_EQ(options.seconds, 0.0) << "a module has no limit of song time";
    player = korvex_player_create(module);
    EXPECT_EQ(perform(player, blocks).time_ms, length);
    korvex_player_free(player);
    options.loop = 1;
    options.seconds = length / 1000.0 * 2 + 1;
    player = korvex_player_create_with(module, &options);
    at = perform(player, blocks);
    korvex_player_free(player);
    EXPECT_GT(at.time_ms, 2 * length);

    // A record of an older, shorter layout keeps the defaults of what it lacks; a size of 0 is
    // no record.
    korvex_player_options short_record = options;
    short_record.size = offsetof(korvex_player_options, loop);
    player = korvex_player_create_with(module, &short_record);
    EXPECT_EQ(perform(player, blocks).time_ms, length);
    korvex_player_free(player);
    short_record.size = 0;
    EXPECT_EQ(korvex_player_create_with(module, &short_record), nullptr);
    korvex_song_free(module);
}

// Real time: the length in frames is what a player with the song's default options reads
// through the block with which its performance is over (a module to its end, the built-in song
// to its 120 s of song time), and the player counts the same frames.
TEST(Api, LengthInFramesIsWhatTheDefaultPerformanceReads) {
    std::vector<std::vector<uint8_t>> modules;
    for (const auto& [name, module] : seed_modules())
        modules.push_back(xm_write(module));
    std::vector<korvex_song*> songs;
    for (const std::vector<uint8_t>& bytes : modules)
        songs.push_back(korvex_song_load_memory(bytes.data(), bytes.size(), nullptr, 0));
    for (const korvex_song* song : songs) {
        ASSERT_NE(song, nullptr);
        korvex_player* player = korvex_player_create(song);
        int blocks = 0;
        perform(player, blocks);
        uint64_t frames = uint64_t(blocks) * KORVEX_BLOCK_FRAMES;
        EXPECT_EQ(korvex_player_frames(player), frames);
        EXPECT_EQ(korvex_song_length_frames(song), frames) << korvex_song_duration_ms(song);
        korvex_player_free(player);
    }
    // 6280 blocks: the block in which the song time reaches 120000 ms.
    EXPECT_EQ(korvex_song_length_frames(builtin_song()), 6280u * KORVEX_BLOCK_FRAMES);
    EXPECT_EQ(korvex_song_length_frames(nullptr), 0u);
    EXPECT_EQ(korvex_player_frames(nullptr), 0u);
    for (korvex_song* song : songs)
        korvex_song_free(song);
}

// The position an uninterrupted player of `song` reports after `frames` frames.
korvex_position position_after(const korvex_song* song, size_t frames) {
    korvex_position at{};
    render(song, frames, {frames}, &at);
    return at;
}

// A seek in frames lands on exactly that frame, wherever the player stood: what it reads next,
// its position and its count of frames are the uninterrupted playback's.
TEST(Api, SeekInFramesLandsOnThatFrameOfTheUninterruptedPlayback) {
    const size_t after = 5000;
    struct Case {
        uint64_t from, read, target;
        const char* what;
    } cases[] = {
        {0, 777, 500, "back inside the block at hand"},
        {0, 3 * 884, 3 * 884 - 100, "back inside a block read whole into the caller's buffer"},
        {2 * 884, 884, 3 * 884, "to the frame where the player stands"},
        {100, 5000, 30001, "forward, inside a block"},
        {30001, 777, 10 * 884, "back, to a block's first frame"},
        {10 * 884, 0, 10 * 884 + 883, "forward, to a block's last frame"},
        {40000, 1, 0, "the start"},
    };
    std::vector<int16_t> whole = render(builtin_song(), 40000 + after, {40000 + after});
    korvex_player* player = korvex_player_create(builtin_song());
    std::vector<int16_t> pcm(2 * after);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(korvex_player_seek_frames(player, c.from), 1);
        korvex_player_read(player, pcm.data(), c.read);
        EXPECT_EQ(korvex_player_frames(player), c.from + c.read);
        ASSERT_EQ(korvex_player_seek_frames(player, c.target), 1);
        EXPECT_EQ(korvex_player_frames(player), c.target);
        korvex_position at, expected = position_after(builtin_song(), c.target);
        korvex_player_position(player, &at);
        EXPECT_EQ(at.order, expected.order);
        EXPECT_EQ(at.row, expected.row);
        EXPECT_EQ(at.time_ms, expected.time_ms);
        korvex_player_read(player, pcm.data(), after);
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.begin() + 2 * c.target));
        EXPECT_EQ(korvex_player_frames(player), c.target + after);
    }
    korvex_player_free(player);
    EXPECT_EQ(korvex_player_seek_frames(nullptr, 5), 0);
}

TEST(Api, TheBuiltinProgramRendersItsSlotsAndTellsEachAction) {
    korvex_program* program = korvex_program_load_builtin();
    ASSERT_NE(program, nullptr);
    std::vector<int> told;
    auto record = [](int action, void* user) { static_cast<std::vector<int>*>(user)->push_back(action); };
    korvex_slots* slots = korvex_program_render(program, record, &told);
    korvex_program_free(program);
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(told.size(), 25u);
    for (int action = 0; action < 25; action++)
        EXPECT_EQ(told[static_cast<size_t>(action)], action);
    // Slot 4 is a second and more of noise; slot 0 (scratch), numbers outside the table and
    // null slots read as empty.
    ASSERT_GT(korvex_slots_length(slots, 4), 44100);
    const double* samples = korvex_slots_samples(slots, 4);
    ASSERT_NE(samples, nullptr);
    EXPECT_TRUE(std::any_of(samples, samples + korvex_slots_length(slots, 4),
                            [](double v) { return v != 0.0; }));
    for (int outside : {0, -1, KORVEX_SLOT_COUNT}) {
        EXPECT_EQ(korvex_slots_length(slots, outside), 0) << outside;
        EXPECT_EQ(korvex_slots_samples(slots, outside), nullptr) << outside;
    }
    EXPECT_EQ(korvex_slots_length(nullptr, 4), 0);
    EXPECT_EQ(korvex_slots_samples(nullptr, 4), nullptr);
    EXPECT_EQ(korvex_program_render(nullptr, nullptr, nullptr), nullptr);
    korvex_slots_free(slots);
    korvex_slots_free(nullptr);
    korvex_program_free(nullptr);
}

// Slots filled from samples rendered elsewhere: a copy is kept, a length of 0 empties the slot,
// and a refused call leaves the slot as it was.
TEST(Api, SlotsMadeEmptyTakeCopiesOfSamplesRenderedElsewhere) {
    korvex_slots* slots = korvex_slots_create();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(korvex_slots_length(slots, 3), 0);
    std::vector<double> sound = {0.5, -2.0, 0.25};
    ASSERT_EQ(korvex_slots_set(slots, 3, sound.data(), 3), KORVEX_OK);
    sound[0] = 0.0; // the slot holds its own copy
    ASSERT_EQ(korvex_slots_length(slots, 3), 3);
    EXPECT_EQ(korvex_slots_samples(slots, 3)[0], 0.5);
    int16_t values[3];
    EXPECT_EQ(korvex_slots_pcm16(slots, 3, values, 3), 3);
    EXPECT_EQ(values[1], -32765); // clipped, as a song's sample takes it
    const struct {
        korvex_slots* slots;
        int slot;
        const double* samples;
        int32_t length;
        korvex_error error;
    } refused[] = {
        {nullptr, 3, sound.data(), 3, KORVEX_ERROR_NULL},
        {slots, 3, nullptr, 3, KORVEX_ERROR_NULL},
        {slots, 0, sound.data(), 3, KORVEX_ERROR_SLOT},
        {slots, KORVEX_SLOT_COUNT, sound.data(), 3, KORVEX_ERROR_SLOT},
        {slots, 3, sound.data(), -1, KORVEX_ERROR_SLOT},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(korvex_slots_set(r.slots, r.slot, r.samples, r.length), r.error)
            << "slot " << r.slot << ", length " << r.length;
        EXPECT_EQ(korvex_slots_samples(slots, 3)[0], 0.5);
    }
    EXPECT_STREQ(korvex_error_text(KORVEX_ERROR_SLOT), "no such slot (1..19)");
    ASSERT_EQ(korvex_slots_set(slots, 3, nullptr, 0), KORVEX_OK);
    EXPECT_EQ(korvex_slots_length(slots, 3), 0);
    korvex_slots_free(slots);
}

} // namespace
