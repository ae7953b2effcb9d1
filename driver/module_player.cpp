// Playing module files live, one after another: each module's header, then its live session.
#include "driver/module_player.h"

#include <cstdio>

#include "driver/module_source.h"
#include "driver/player_status.h"
#include "driver/printable.h"
#include "platform/console.h"

int module_player_run(const std::vector<std::string>& paths, const PlayChoice& choice,
                      const korvex_program* program, const SlotNote& slot) {
    console_open();
    int exit_code = 0;
    std::vector<std::string> names = paths;
    // With a slot, the list becomes that one name, so count is 1 and paths is never indexed.
    if (slot.slot >= 0) names = {module_source_slot_name(slot)};
    int count = static_cast<int>(names.size());
    // k moves by how each session ends, not by a fixed step, so the same module can play more than
    // once.
    for (int k = 0; k >= 0 && k < count;) {
        std::string reason;
        korvex_song* song = slot.slot >= 0 ? module_source_load_slot(slot, program, reason)
                                           : module_source_load_file(paths[k], program, reason);
        // Only modules loaded from files are checked for being playable. A refused song is freed
        // here so the failure path below has nothing to release.
        if (song && slot.slot < 0 && !module_source_playable(paths[k], song, reason)) {
            korvex_song_free(song);
            song = nullptr;
        }
        // A module that fails sets exit code 2 and the run moves on to the next one, whichever
        // direction led here.
        if (!song) {
            std::fprintf(stderr, "korvex: %s\n", printable(names[k] + ": " + reason).c_str());
            exit_code = 2;
            k++;
            continue;
        }
        module_source_report_warning(names[k], song);
        module_source_report_channels(names[k], song, choice);
        korvex_song_info info;
        korvex_song_get_info(song, &info);
        korvex_player_options options = play_options(song, choice);
        // The length uses the chosen options, so the header and the live session get the same
        // figure.
        uint64_t length = korvex_song_length_frames_with(song, &options);
        std::fputs(printable_lines(player_header_text(names[k], k + 1, count, info, length,
                                                      options.sample_rate))
                       .c_str(),
                   stdout);
        std::fflush(stdout);
        LiveEnd end =
            live_session_run(song, options, LiveFace::module, play_choice_muted(choice), length);
        korvex_song_free(song);
        if (end == LiveEnd::quit) break;
        // With no sound device the run returns 1 at once, even if an earlier module already set 2.
        if (end == LiveEnd::no_device) return 1;
        // The previous module from the first one is the first one again.
        k = end == LiveEnd::previous ? (k > 0 ? k - 1 : 0) : k + 1;
    }
    return exit_code;
}
