// Rendering again after an edit, through the public API: a memo's run renders only the actions
// that can come out otherwise and still gives a full run's slots bit for bit; and a playing
// song takes new sounds at its next block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvex/korvex.h"
#include "tests/support/program_text.h"

namespace {

std::string builtin_text() {
    korvex_program* program = korvex_program_load_builtin();
    std::string text(korvex_program_text(program, nullptr, 0), '\0');
    korvex_program_text(program, text.data(), text.size() + 1);
    korvex_program_free(program);
    return text;
}

// The text with its first `from` replaced by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

bool same_slot(const korvex_slots* a, const korvex_slots* b, int slot) {
    int32_t length = korvex_slots_length(a, slot);
    if (length != korvex_slots_length(b, slot)) return false;
    return length == 0 || std::memcmp(korvex_slots_samples(a, slot), korvex_slots_samples(b, slot),
                                      static_cast<size_t>(length) * sizeof(double)) == 0;
}

// The slots whose samples differ, bit s for slot s.
uint32_t differing_slots(const korvex_slots* a, const korvex_slots* b) {
    uint32_t differ = 0;
    for (int s = 0; s < KORVEX_SLOT_COUNT; s++) {
        if (!same_slot(a, b, s)) differ |= 1u << s;
    }
    return differ;
}

void count_action(int, void* user) {
    ++*static_cast<int*>(user);
}

struct Edit {
    const char* what;
    const char* from;
    const char* to;
    int actions_rendered; // -1: not pinned, only fewer than the program's
};

// Each edit changes one parameter. The slots a memo's run reports changed must be exactly the
// ones whose samples two full runs find different, and its slots must be the full run's.
const Edit EDITS[] = {
    // The study's tone: the phrase that sequences it, the copies and their effects follow.
    {"study tone's warp", "warp = 0.262", "warp = 0.3", -1},
    // The drum bar's last action: nothing reads it, so it renders alone.
    {"drum bar's sweep", "cutoff-curve = 0:0.41111112 1:0.42222223",
     "cutoff-curve = 0:0.3 1:0.42222223", 1},
    // The thump: its phrase and the echo boom made from it follow.
    {"thump's tone", "tone-frequency = 50", "tone-frequency = 55", -1},
};

TEST(RenderAgain, AnEditRendersTheChangedActionsAndThoseReadingThemToAFullRunsBits) {
    std::string text = builtin_text();
    korvex_program* original = program_of(text);
    ASSERT_NE(original, nullptr);
    korvex_slots* original_full = korvex_program_render(original, nullptr, nullptr);
    int action_count = 0;
    for (const Edit& edit : EDITS) {
        SCOPED_TRACE(edit.what);
        korvex_render_memo* memo = korvex_render_memo_create();
        int first = 0;
        korvex_slots* before = korvex_program_render_again(memo, original, count_action, &first);
        ASSERT_NE(before, nullptr);
        action_count = first;
        EXPECT_EQ(differing_slots(before, original_full), 0u);

        korvex_program* changed = program_of(edited(text, edit.from, edit.to));
        ASSERT_NE(changed, nullptr);
        korvex_slots* full = korvex_program_render(changed, nullptr, nullptr);
        int rendered = 0;
        korvex_slots* again = korvex_program_render_again(memo, changed, count_action, &rendered);
        ASSERT_NE(again, nullptr);

        EXPECT_EQ(differing_slots(again, full), 0u);
        uint32_t expected = differing_slots(original_full, full);
        EXPECT_NE(expected, 0u);
        EXPECT_EQ(korvex_render_memo_changed_slots(memo), expected);
        EXPECT_GE(rendered, 1);
        EXPECT_LT(rendered, first);
        if (edit.actions_rendered >= 0) {
            EXPECT_EQ(rendered, edit.actions_rendered);
        }
        // The slots of the earlier run stay as they were.
        EXPECT_EQ(differing_slots(before, original_full), 0u);

        korvex_slots_free(again);
        korvex_slots_free(full);
        korvex_program_free(changed);
        korvex_slots_free(before);
        korvex_render_memo_free(memo);
    }
    EXPECT_GT(action_count, 20);
    korvex_slots_free(original_full);
    korvex_program_free(original);
}

TEST(RenderAgain, TextThatSaysTheSameProgramRendersNothingAndAnEditBackRestoresTheSounds) {
    std::string text = builtin_text();
    korvex_program* original = program_of(text);
    korvex_program* commented = program_of("# a note of the author's\n\n" + text);
    korvex_program* changed = program_of(edited(text, "warp = 0.262", "warp = 0.3"));
    ASSERT_TRUE(original && commented && changed);
    korvex_render_memo* memo = korvex_render_memo_create();
    korvex_slots* first = korvex_program_render_again(memo, original, nullptr, nullptr);

    int rendered = 0;
    korvex_slots* same = korvex_program_render_again(memo, commented, count_action, &rendered);
    EXPECT_EQ(rendered, 0);
    EXPECT_EQ(korvex_render_memo_changed_slots(memo), 0u);
    EXPECT_EQ(differing_slots(same, first), 0u);

    korvex_slots* edited_slots = korvex_program_render_again(memo, changed, nullptr, nullptr);
    rendered = 0;
    korvex_slots* back = korvex_program_render_again(memo, original, count_action, &rendered);
    EXPECT_GT(rendered, 0);
    EXPECT_EQ(differing_slots(back, first), 0u);
    EXPECT_EQ(korvex_render_memo_changed_slots(memo), differing_slots(edited_slots, first));

    for (korvex_slots* slots : {first, same, edited_slots, back})
        korvex_slots_free(slots);
    korvex_render_memo_free(memo);
    korvex_program_free(changed);
    korvex_program_free(commented);
    korvex_program_free(original);
    EXPECT_EQ(korvex_program_render_again(nullptr, original, nullptr, nullptr), nullptr);
}

// `blocks` whole blocks read from the player.
std::vector<int16_t> read_blocks(korvex_player* player, int blocks) {
    std::vector<int16_t> pcm(static_cast<size_t>(blocks) * KORVEX_BLOCK_FRAMES * 2);
    korvex_player_read(player, pcm.data(), static_cast<size_t>(blocks) * KORVEX_BLOCK_FRAMES);
    return pcm;
}

std::vector<uint8_t> exported(const korvex_song* song) {
    std::vector<uint8_t> bytes(korvex_song_export_xm(song, nullptr, 0));
    korvex_song_export_xm(song, bytes.data(), bytes.size());
    return bytes;
}

TEST(SongSounds, APlayingSongTakesNewSoundsAtItsNextBlockAsASongLoadedWithThemPlays) {
    std::string text = builtin_text();
    korvex_program* original = program_of(text);
    // The echo boom, instrument 1 of the song, made from a higher thump.
    korvex_program* changed =
        program_of(edited(text, "tone-frequency = 50", "tone-frequency = 70"));
    ASSERT_TRUE(original && changed);
    korvex_slots* new_slots = korvex_program_render(changed, nullptr, nullptr);
    korvex_song* song = korvex_song_load_builtin_with(original, nullptr, nullptr, 0);
    korvex_song* reference = korvex_song_load_builtin_with(changed, nullptr, nullptr, 0);
    korvex_song* untouched = korvex_song_load_builtin_with(original, nullptr, nullptr, 0);
    ASSERT_TRUE(song && reference && untouched);
    std::vector<uint8_t> before = exported(song);

    korvex_player* player = korvex_player_create(song);
    korvex_player* expected = korvex_player_create(reference);
    korvex_player* old = korvex_player_create(untouched);
    const int played = 200; // four seconds: the motif has sounded
    std::vector<int16_t> first = read_blocks(player, played);
    EXPECT_EQ(first, read_blocks(old, played));
    read_blocks(expected, played);

    EXPECT_EQ(korvex_song_set_sounds(song, changed, new_slots), 1);
    std::vector<int16_t> next = read_blocks(player, 100);
    EXPECT_EQ(next, read_blocks(expected, 100));
    EXPECT_NE(next, read_blocks(old, 100));
    EXPECT_EQ(exported(song), exported(reference));

    // Back to the first sounds: the song is again what its load made, to the byte.
    korvex_slots* old_slots = korvex_program_render(original, nullptr, nullptr);
    EXPECT_EQ(korvex_song_set_sounds(song, original, old_slots), 1);
    EXPECT_EQ(exported(song), before);

    // A song loaded without a program has no program's sounds to replace.
    std::vector<uint8_t> module = exported(untouched);
    korvex_song* plain = korvex_song_load_memory(module.data(), module.size(), nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(korvex_song_set_sounds(plain, original, old_slots), 0);
    EXPECT_EQ(korvex_song_set_sounds(song, nullptr, old_slots), 0);

    korvex_song_free(plain);
    korvex_player_free(old);
    korvex_player_free(expected);
    korvex_player_free(player);
    korvex_slots_free(old_slots);
    korvex_slots_free(new_slots);
    korvex_song_free(untouched);
    korvex_song_free(reference);
    korvex_song_free(song);
    korvex_program_free(changed);
    korvex_program_free(original);
}

} // namespace
