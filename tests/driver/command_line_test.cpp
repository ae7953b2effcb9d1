// The options korvex takes, and the one-line errors for bad use.
#include <gtest/gtest.h>

#include <vector>

#include "driver/command_line.h"

namespace {

// Prepends "korvex" as the program name, so each case lists only the arguments after it; the
// vector, and so every pointer `args.data()` hands over, lives until `command_line_parse` returns.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "korvex");
    return command_line_parse(static_cast<int>(args.size()), args.data());
}

} // namespace

TEST(CommandLine, ReadsEveryOption) {
    // With no arguments at all the line is still valid: no module, no render path and no looping.
    CommandLine none = parse({});
    EXPECT_TRUE(none.valid);
    EXPECT_TRUE(none.render_path.empty());
    EXPECT_TRUE(none.modules.empty());
    EXPECT_EQ(none.play.seconds, 0.0); // not given: the song's own limit
    EXPECT_FALSE(none.play.loop);

    // A value may follow its option as the next argument, as here, or be joined with '=', as
    // "--seconds=5" below shows.
    CommandLine all = parse({"--module", "song.xm", "--render", "out.wav", "--seconds", "12.5"});
    EXPECT_TRUE(all.valid) << all.error;
    EXPECT_EQ(all.modules, std::vector<std::string>{"song.xm"});
    EXPECT_EQ(all.render_path, "out.wav");
    EXPECT_EQ(all.play.seconds, 12.5);

    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_TRUE(parse({"a.xm", "--loop"}).play.loop);
    EXPECT_EQ(parse({"--dump-slots", "dir"}).dump_slots_dir, "dir");
    EXPECT_EQ(parse({"--seconds=5"}).play.seconds, 5.0);
    CommandLine sound = parse({"a.xm", "--rate", "48000", "--interpolation", "cubic", "--gain",
                               "-6.5", "--stereo", "30", "--mute", "1,3-4", "--solo", "32"});
    ASSERT_TRUE(sound.valid) << sound.error;
    EXPECT_EQ(sound.play.rate, 48000);
    EXPECT_EQ(sound.play.interpolation, KORVEX_INTERPOLATION_CUBIC);
    EXPECT_EQ(sound.play.gain_db, -6.5);
    EXPECT_EQ(sound.play.stereo, 30);
    // Channel N is bit N - 1: "1,3-4" sets bits 0, 2 and 3, which is 0b1101 = 13, and --solo 32
    // sets bit 31, 0x80000000.
    EXPECT_EQ(sound.play.muted, 0b1101u);
    EXPECT_EQ(sound.play.soloed, 0x80000000u);
    // Solo mutes every other channel; --mute mutes its own besides.
    EXPECT_EQ(play_choice_muted(sound.play), 0x7FFFFFFFu);
    // A leading '+' on a joined value is read as a plain positive number.
    EXPECT_EQ(parse({"--gain=+3"}).play.gain_db, 3.0);
    EXPECT_EQ(parse({"--interpolation", "none"}).play.interpolation, KORVEX_INTERPOLATION_NONE);
    // With only a module given, the sound settings take their defaults: 44100 Hz, linear
    // interpolation, 0 dB, full stereo and no channel muted.
    CommandLine defaults = parse({"a.xm"});
    EXPECT_EQ(defaults.play.rate, 44100);
    EXPECT_EQ(defaults.play.interpolation, KORVEX_INTERPOLATION_LINEAR);
    EXPECT_EQ(defaults.play.gain_db, 0.0);
    EXPECT_EQ(defaults.play.stereo, 100);
    EXPECT_EQ(play_choice_muted(defaults.play), 0u);
}

// --info is a switch over the modules given, wherever it stands among them.
TEST(CommandLine, InfoDescribesEveryModuleGiven) {
    // Each case pairs the arguments with the module list expected, with --info before, after, or
    // ahead of "--", and "-" taken as a module.
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> modules;
    } cases[] = {
        {{"--info", "a.xm"}, {"a.xm"}},
        {{"--info", "a.xm", "b.mod"}, {"a.xm", "b.mod"}},
        {{"tune.xm", "--info"}, {"tune.xm"}},
        {{"--info", "--", "tune.xm"}, {"tune.xm"}},
        {{"--info", "-"}, {"-"}},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.args);
        ASSERT_TRUE(line.valid) << line.error;
        EXPECT_TRUE(line.info);
        EXPECT_EQ(line.modules, c.modules);
    }
    // Without the switch, `info` stays false even when a module is given.
    EXPECT_FALSE(parse({"a.xm"}).info);
}

// A mistyped option is answered with the known one nearest to it; a word far from every option
// only with the pointer to --help.
TEST(CommandLine, AnUnknownOptionNamesTheNearestKnownOne) {
    // The cases cover a dropped letter, two swapped letters, a joined value (the message names
    // only the part before '='), a single dash and an extra letter; "--loud" and "--xyz" are far
    // enough from every option to get only the --help pointer.
    struct Case {
        const char* typed;
        std::string error;
    } cases[] = {
        {"--rendr", "unknown option '--rendr' (did you mean --render?)"},
        {"--redner", "unknown option '--redner' (did you mean --render?)"},
        {"--sceonds=3", "unknown option '--sceonds' (did you mean --seconds?)"},
        {"-rate", "unknown option '-rate' (did you mean --rate?)"},
        {"--interpoltion", "unknown option '--interpoltion' (did you mean --interpolation?)"},
        {"--infos", "unknown option '--infos' (did you mean --info?)"},
        {"--loud", "unknown option '--loud' (try --help)"},
        {"--xyz", "unknown option '--xyz' (try --help)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse({c.typed}).error, c.error) << c.typed;
    // `command_line_unknown` must build the same text that parsing gives, both for a near miss and
    // for a far one.
    for (const char* name : {"--rendr", "--loud"})
        EXPECT_EQ(command_line_unknown(name), parse({name}).error);
}

// The usage text names every kind --pack writes and both module formats.
TEST(CommandLine, UsageNamesEveryKindOfPackAndModBesideXm) {
    std::string usage = command_line_usage();
    // `rfind` from position 0 returning 0 means the usage text begins with this line.
    EXPECT_EQ(usage.rfind("usage: korvex [options] [FILE.xm|.mod ...]\n", 0), 0u) << usage;
    // These parts only need to appear somewhere in the text; the --info line is checked with its
    // exact padding.
    for (const char* part : {"OUT for Linux,", "OUT.exe for Windows", "OUT.html for a web page",
                             "  --info              describe each module given (XM or MOD)"})
        EXPECT_NE(usage.find(part), std::string::npos) << part << "\n" << usage;
}

// Bare files and --module, in the order given; "-" is standard input, not an option.
TEST(CommandLine, FilesPlayInTheOrderGiven) {
    // Bare names and --module values go into one list in argument order, and "-" is kept as it is
    // written.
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

    // With no option to take it, "w.wav" becomes a second module as well, so `render_path` stays
    // empty.
    CommandLine option_named = parse({"/render", "w.wav"});
    ASSERT_TRUE(option_named.valid) << option_named.error;
    EXPECT_EQ(option_named.modules, (std::vector<std::string>{"/render", "w.wav"}));
    EXPECT_TRUE(option_named.render_path.empty());
}

// "--" ends the options: every argument after it is a module file, whatever it looks like
// ("-" still standard input, a second "--" a file of that name).
TEST(CommandLine, DoubleDashEndsTheOptions) {
    // Each case pairs the arguments with the modules and render path expected once "--" has ended
    // the options.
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
    // `loop` must stay false in every case, so a "--loop" after "--" is read as a file name and
    // never as the switch.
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
    // One message covers every rejected --seconds value: missing, not a number, 0, negative, nan,
    // above 86400, hex, a leading space, an exponent or two points, while "12.5" and "5" above are
    // accepted.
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
        {{"--info", "--"}, "option --info needs a module file"},
        {{"--info=a.xm"}, "option --info takes no value"},
        {{"--loop=yes", "a.xm"}, "option --loop takes no value"},
        {{"--info", "a.xm", "--render", "x.wav"},
         "option --info does not combine with --render or --dump-slots"},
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
        {{"--rate", "7"}, "option --rate needs a rate from 8000 to 192000 Hz"},
        {{"--rate", "192001"}, "option --rate needs a rate from 8000 to 192000 Hz"},
        {{"--rate", "48k"}, "option --rate needs a rate from 8000 to 192000 Hz"},
        {{"--rate"}, "option --rate needs a rate from 8000 to 192000 Hz"},
        {{"--interpolation", "sinc"}, "option --interpolation needs none, linear or cubic"},
        {{"--gain", "25"}, "option --gain needs a number of dB from -60 to 24"},
        {{"--gain=-61"}, "option --gain needs a number of dB from -60 to 24"},
        {{"--gain", "loud"}, "option --gain needs a number of dB from -60 to 24"},
        {{"--stereo", "101"}, "option --stereo needs a percentage from 0 to 100"},
        {{"--mute", "40"}, "option --mute needs channel numbers from 1 to 32, such as 2 or 1,3-5"},
        {{"--mute", "0"}, "option --mute needs channel numbers from 1 to 32, such as 2 or 1,3-5"},
        {{"--mute", "3-1"}, "option --mute needs channel numbers from 1 to 32, such as 2 or 1,3-5"},
        {{"--mute", "1,"}, "option --mute needs channel numbers from 1 to 32, such as 2 or 1,3-5"},
        {{"--solo", "x"}, "option --solo needs channel numbers from 1 to 32, such as 2 or 1,3-5"},
    };
    // Each case must mark the line invalid and give exactly the expected text; "--mute 3-1", a
    // reversed range, and "1," with a trailing comma fail like "0" and "40", which lie outside 1
    // to 32.
    for (const Case& c : cases) {
        CommandLine line = parse(c.args);
        EXPECT_FALSE(line.valid) << c.error;
        EXPECT_EQ(line.error, c.error);
        // No error may contain a newline, so each reason prints as a single line.
        EXPECT_EQ(line.error.find('\n'), std::string::npos);
    }
}
