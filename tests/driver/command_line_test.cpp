// The options korvex takes, and the one-line errors for bad use.
#include <gtest/gtest.h>

#include <vector>

#include "driver/command_line.h"

namespace {

CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "korvex");
    return command_line_parse(static_cast<int>(args.size()), args.data());
}

} // namespace

TEST(CommandLine, ReadsEveryOption) {
    CommandLine none = parse({});
    EXPECT_TRUE(none.valid);
    EXPECT_TRUE(none.render_path.empty());
    EXPECT_TRUE(none.module_path.empty());
    EXPECT_EQ(none.seconds, 120.0);

    CommandLine all = parse({"--module", "song.xm", "--render", "out.wav", "--seconds", "12.5"});
    EXPECT_TRUE(all.valid);
    EXPECT_EQ(all.module_path, "song.xm");
    EXPECT_EQ(all.render_path, "out.wav");
    EXPECT_EQ(all.seconds, 12.5);

    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_EQ(parse({"--dump-slots", "dir"}).dump_slots_dir, "dir");
}

TEST(CommandLine, BadUseGivesOneLineReasons) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--loud"}, "unknown option '--loud' (try --help)"},
        {{"--render"}, "option --render needs an output file"},
        {{"--module", ""}, "option --module needs a module file"},
        {{"--seconds", "soon"}, "option --seconds needs a number of seconds from above 0 to 86400"},
        {{"--seconds", "0"}, "option --seconds needs a number of seconds from above 0 to 86400"},
        {{"--seconds", "-3"}, "option --seconds needs a number of seconds from above 0 to 86400"},
        {{"--seconds", "nan"}, "option --seconds needs a number of seconds from above 0 to 86400"},
        {{"--seconds", "86401"}, "option --seconds needs a number of seconds from above 0 to 86400"},
        {{"--dump-slots", "d", "--render", "x.wav"},
         "option --dump-slots does not combine with --render or --module"},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.args);
        EXPECT_FALSE(line.valid) << c.error;
        EXPECT_EQ(line.error, c.error);
    }
}
