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
    EXPECT_TRUE(none.modules.empty());
    EXPECT_EQ(none.play.seconds, 0.0); // not given: the song's own limit
    EXPECT_FALSE(none.play.loop);

    CommandLine all = parse({"--module", "song.xm", "--render", "out.wav", "--seconds", "12.5"});
    EXPECT_TRUE(all.valid) << all.error;
    EXPECT_EQ(all.modules, std::vector<std::string>{"song.xm"});
    EXPECT_EQ(all.render_path, "out.wav");
    EXPECT_EQ(all.play.seconds, 12.5);

    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_TRUE(parse({"a.xm", "--loop"}).play.loop);
    EXPECT_EQ(parse({"--dump-slots", "dir"}).dump_slots_dir, "dir");
    EXPECT_EQ(parse({"--info", "a.xm"}).info_path, "a.xm");
    EXPECT_EQ(parse({"--seconds=5"}).play.seconds, 5.0);
}

// Bare files and --module, in the order given; "-" is standard input, not an option.
TEST(CommandLine, FilesPlayInTheOrderGiven) {
    CommandLine line = parse({"a.xm", "--module", "b.xm", "-", "c.xm"});
    ASSERT_TRUE(line.valid) << line.error;
    EXPECT_EQ(line.modules, (std::vector<std::string>{"a.xm", "b.xm", "-", "c.xm"}));
}

// A leading '/' starts a path on Windows too, where the parser would read "/render" as an
// option (and drop a module path it did not know as one).
TEST(CommandLine, ASlashStartsAPathOnEveryPlatform) {
    CommandLine path = parse({"/x.xm", "--render", "w.wav"});
    ASSERT_TRUE(path.valid) << path.error;
    EXPECT_EQ(path.modules, std::vector<std::string>{"/x.xm"});
    EXPECT_EQ(path.render_path, "w.wav");

    CommandLine option_named = parse({"/render", "w.wav"});
    ASSERT_TRUE(option_named.valid) << option_named.error;
    EXPECT_EQ(option_named.modules, (std::vector<std::string>{"/render", "w.wav"}));
    EXPECT_TRUE(option_named.render_path.empty());
}

// "--" ends the options: every argument after it is a module file, whatever it looks like
// ("-" still standard input, a second "--" a file of that name).
TEST(CommandLine, DoubleDashEndsTheOptions) {
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> modules;
        std::string render_path;
    } cases[] = {
        {{"--", "-odd.xm"}, {"-odd.xm"}, ""},
        {{"--render", "out.wav", "--", "--render"}, {"--render"}, "out.wav"},
        {{"a.xm", "--", "--loop", "-", "--"}, {"a.xm", "--loop", "-", "--"}, ""},
        {{"--"}, {}, ""},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.args);
        ASSERT_TRUE(line.valid) << line.error;
        EXPECT_EQ(line.modules, c.modules);
        EXPECT_EQ(line.render_path, c.render_path);
        EXPECT_FALSE(line.play.loop);
    }
    // An option whose value would be the "--" has none.
    EXPECT_EQ(parse({"--render", "--", "a.xm"}).error, "option --render needs an output file");
}

TEST(CommandLine, BadUseGivesOneLineReasons) {
    const std::string seconds = "option --seconds needs a number of seconds from above 0 to 86400";
    struct Case {
        std::vector<const char*> args;
        std::string error;
    } cases[] = {
        {{"--loud"}, "unknown option '--loud' (try --help)"},
        {{"--loud=3"}, "unknown option '--loud' (try --help)"},
        {{"--render"}, "option --render needs an output file"},
        {{"--module", ""}, "option --module needs a module file"},
        {{"--info"}, "option --info needs a module file"},
        {{"--seconds"}, seconds},
        {{"--seconds", "soon"}, seconds},
        {{"--seconds", "0"}, seconds},
        {{"--seconds", "-3"}, seconds},
        {{"--seconds", "nan"}, seconds},
        {{"--seconds", "86401"}, seconds},
        {{"--seconds", "0x10"}, seconds},
        {{"--seconds", " 5"}, seconds},
        {{"--seconds", "1e3"}, seconds},
        {{"--seconds", "1.2.3"}, seconds},
        {{"--dump-slots", "d", "--render", "x.wav"},
         "option --dump-slots does not combine with --render or modules"},
        {{"--dump-slots", "d", "a.xm"},
         "option --dump-slots does not combine with --render or modules"},
        {{"a.xm", "b.xm", "--render", "x.wav"}, "option --render takes one module"},
        {{"a.xm", "--loop", "--render", "x.wav"}, "option --loop with --render needs --seconds"},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.args);
        EXPECT_FALSE(line.valid) << c.error;
        EXPECT_EQ(line.error, c.error);
        EXPECT_EQ(line.error.find('\n'), std::string::npos);
    }
}
