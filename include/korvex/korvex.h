/* libkorvex: plays XM and MOD tracker modules, or Korvex's own synthesized song, into your buffers.
 *
 * A song is a loaded module; a player is one performance of a song from its start. Players
 * render 16-bit (or float) stereo PCM, at 44100 Hz unless their options choose another rate,
 * in any chunk size; the same song with the same options always gives the same bytes. A performance ends where its options say (a module: at the song's end; Korvex's own
 * song: after 120 s of song time): read until korvex_position.ended says it is over.
 *
 * Two clocks: the song time of korvex_position is the engine's own count, which Korvex's own
 * song is timed by and which runs a few percent behind the sound; real time is the frames
 * read, over the player's rate (korvex_player_frames, korvex_song_length_frames,
 * korvex_player_seek_frames; KORVEX_SAMPLE_RATE unless chosen otherwise). Show a person real
 * time.
 *
 *     char error[256];
 *     korvex_song *song = korvex_song_load_file("tune.xm", error, sizeof error);
 *     if (!song) { fprintf(stderr, "%s\n", error); return 1; }
 *     korvex_player *player = korvex_player_create(song);
 *     int16_t pcm[2 * 1024];
 *     korvex_position at = {0};
 *     while (!at.ended) {
 *         korvex_player_read(player, pcm, 1024);
 *         korvex_player_position(player, &at);
 *         ... hand the 1024 frames to your device or file ...
 *     }
 *     korvex_player_free(player);
 *     korvex_song_free(song);
 *
 * Threads: a player is used by one thread at a time. A song is read-only once loaded: any
 * number of players, on any threads, may play it at once. Free a song only after every player
 * of it has been freed. The library keeps no global state and prints nothing.
 */
#ifndef KORVEX_KORVEX_H
#define KORVEX_KORVEX_H

#include <stddef.h>
#include <stdint.h>

/* The major version (and the shared library's name, libkorvex.so.MAJOR) changes whenever a
 * program built against an older header would no longer work: 2 when korvex_position, which
 * callers allocate, grew by its speed and bpm. */
#define KORVEX_VERSION_MAJOR 2
#define KORVEX_VERSION_MINOR 1
#define KORVEX_VERSION_PATCH 0
#define KORVEX_VERSION_STRING "2.1.0"

#if defined(_WIN32) && defined(KORVEX_SHARED_LIBRARY)
#define KORVEX_API __declspec(dllexport)
#elif defined(__GNUC__)
#define KORVEX_API __attribute__((visibility("default")))
#else
#define KORVEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What every player produces: interleaved stereo frames (left first) of signed 16-bit samples
 * (or floats, korvex_player_read_float), at 44100 Hz unless its options choose another rate. */
#define KORVEX_SAMPLE_RATE 44100
#define KORVEX_CHANNELS 2
/* The player renders in blocks of this many frames (20 ms) at 44100 Hz; positions are counted
 * per block. At another rate a block holds korvex_player_block_frames frames. */
#define KORVEX_BLOCK_FRAMES 884
/* The output rates a player may be given, in Hz. */
#define KORVEX_MIN_SAMPLE_RATE 8000
#define KORVEX_MAX_SAMPLE_RATE 192000
/* The most frames a block holds (at KORVEX_MAX_SAMPLE_RATE). */
#define KORVEX_MAX_BLOCK_FRAMES 3840
/* Tracker channels a module has at most; channels are numbered from 0 in the calls below. */
#define KORVEX_MAX_CHANNELS 32

/* Why a call failed, for hosts that branch on the cause; korvex_error_text says it in words. */
typedef enum korvex_error {
    KORVEX_OK = 0,
    KORVEX_ERROR_NULL = 1,          /* a song, player or record given as NULL */
    KORVEX_ERROR_RECORD_SIZE = 2,   /* an options record whose size is 0 */
    KORVEX_ERROR_RATE = 3,          /* a rate outside KORVEX_MIN_SAMPLE_RATE..MAX */
    KORVEX_ERROR_INTERPOLATION = 4, /* not one of korvex_interpolation */
    KORVEX_ERROR_GAIN = 5,          /* a gain outside KORVEX_MIN_GAIN_DB..KORVEX_MAX_GAIN_DB */
    KORVEX_ERROR_SEPARATION = 6,    /* a stereo separation outside 0..100 */
    KORVEX_ERROR_CHANNEL = 7,       /* a channel the song does not have */
    KORVEX_ERROR_VOLUME = 8,        /* a channel volume outside 0..1 */
    KORVEX_ERROR_INSTRUMENT = 9,    /* an instrument or sample the song does not have */
    KORVEX_ERROR_PATTERN = 10,      /* a pattern or row the song does not have */
    KORVEX_ERROR_MEMORY = 11,       /* out of memory */
    KORVEX_ERROR_SLOT = 12          /* a slot outside 1..19, or a negative length */
} korvex_error;

/* The cause in a few words ("output rate out of range"); never NULL. */
KORVEX_API const char *korvex_error_text(korvex_error error);

/* How a voice's value between two frames of its sample is found. */
typedef enum korvex_interpolation {
    KORVEX_INTERPOLATION_NONE = 0,   /* the frame the position lies in */
    KORVEX_INTERPOLATION_LINEAR = 1, /* a straight line between the two frames either side */
    KORVEX_INTERPOLATION_CUBIC = 2   /* a 4-point Catmull-Rom cubic through the frame before,
                                        the two either side and the one after */
} korvex_interpolation;

/* The gain a player may be given, in dB. */
#define KORVEX_MIN_GAIN_DB (-60.0)
#define KORVEX_MAX_GAIN_DB 24.0

/* The library's version, "MAJOR.MINOR.PATCH"; compare with KORVEX_VERSION_STRING. */
KORVEX_API const char *korvex_version(void);

typedef struct korvex_song korvex_song;     /* a loaded module; read-only while played */
typedef struct korvex_player korvex_player; /* one playback of a song from its start */

typedef struct korvex_position {
    int order, row;   /* of the block that holds the last frame read */
    int pattern;      /* the pattern at that order position */
    uint32_t time_ms; /* that block's song time, as the status line counts it */
    int ended;        /* nonzero once the performance is over: that block or an earlier one is
                         its last (see korvex_player_options) */
    int speed;        /* ticks per row at the end of that block */
    int bpm;          /* beats per minute at the end of that block */
} korvex_position;

/* How a performance goes. Fill it with korvex_player_options_default, then change what you
 * want; `size` tells the library which fields you know of, so that the record can grow. */
typedef struct korvex_player_options {
    size_t size;    /* sizeof(korvex_player_options) */
    double seconds; /* the performance is over with the first block whose song time, read as
                       the status line reads it (a float of time_ms * 0.001f), passes this many
                       seconds; 0: no limit of song time (a performance that does not loop
                       then still stops after six hours of audio should the song never end) */
    int loop;       /* zero: the performance is over with the block that holds the song's end,
                       the row at which the song would start to repeat (a pattern loop is not
                       an end); nonzero: it plays on past the end */
    /* How it sounds; the defaults give what players gave before these fields. */
    int sample_rate;   /* output frames per second, KORVEX_MIN_SAMPLE_RATE..MAX; default 44100.
                          The song's tempo and pitch are the same at every rate */
    int interpolation; /* a korvex_interpolation; default KORVEX_INTERPOLATION_LINEAR */
    double gain_db;    /* times every output value, before the conversion to 16 bits (with the
                          same rounding); KORVEX_MIN_GAIN_DB..MAX; default 0 */
    int stereo_separation; /* percent: 100 (default) as mixed, 0 both sides the same (mono) */
} korvex_player_options;

/* What a loaded module says about itself. */
typedef struct korvex_song_info {
    char title[21];   /* the module's name, without trailing spaces, always terminated */
    char tracker[21]; /* the program that wrote it, likewise */
    int channels;    /* 1..32 */
    int orders;      /* order positions in the song, 1..256 */
    int patterns;    /* patterns stored in the file */
    int instruments; /* 0..128 */
    int samples;     /* samples of all instruments */
    int linear_frequencies; /* nonzero: linear frequency table; zero: Amiga periods */
    int default_speed;      /* ticks per row at the start */
    int default_bpm;        /* beats per minute at the start */
} korvex_song_info;

/* An instrument of a loaded module (instruments are numbered from 1, as trackers count). */
typedef struct korvex_instrument_info {
    char name[23]; /* without trailing spaces, always terminated */
    int samples;   /* its samples, 0..16, numbered from 0 */
} korvex_instrument_info;

/* A sample of an instrument. */
typedef struct korvex_sample_info {
    char name[23];        /* without trailing spaces, always terminated */
    uint32_t length;      /* frames */
    uint32_t loop_start;  /* frames; for a sample without loop, 0 */
    uint32_t loop_length; /* frames; for a sample without loop, 0 */
    int loop;             /* 0 none, 1 forward, 2 ping-pong */
    int bits;             /* 8 or 16, as stored in the file */
    int volume;           /* 0..64 */
    int finetune;         /* -128..127 */
    int relative_note;    /* semitones */
    int panning;          /* 0..255 */
} korvex_sample_info;

/* One cell of a pattern, as the module stores it. */
typedef struct korvex_cell {
    int note;       /* 0 none, 1..96 C-0..B-7, 97 key off */
    int instrument; /* 0 none, 1..128 */
    int volume;     /* the volume column's byte, 0 for none */
    int effect;     /* 0..35 (0..9, then A.. as 10..) */
    int param;      /* 0..255 */
} korvex_cell;

/* What a tracker channel plays at the block that holds the last frame read. */
typedef struct korvex_channel_state {
    int sounding;   /* nonzero when a voice of the channel is playing a sample */
    int note;       /* the last note played, 1..96 (C-0..B-7), or 0 when none sounds */
    int instrument; /* the instrument of that note, from 1, or 0 when none sounds */
    int volume;     /* the channel's volume, 0..64 */
    int panning;    /* the channel's panning as the module sets it, 0..255, 128 the centre */
    int muted;      /* as korvex_player_set_channel_mute set it */
    double channel_volume; /* as korvex_player_set_channel_volume set it, 0..1 */
} korvex_channel_state;

/* Five callbacks through which a module is read, for modules that live in your own storage.
 * `open` is given the `source` that korvex_song_load_callbacks was given, unchanged: your own
 * pointer that says which module to open (a path, a record of your storage, ...); the library
 * never reads it. `open` returns your stream (NULL on failure). `read` copies up to `length`
 * bytes and returns how many it copied. `seek` moves to `offset` from the start (mode 0), the
 * current position (1) or the end (2). `tell` returns the current position. */
typedef struct korvex_file_callbacks {
    void *(*open)(const void *source);
    void (*close)(void *stream);
    int32_t (*read)(uint8_t *dst, int32_t length, void *stream);
    void *(*seek)(void *stream, int32_t offset, int32_t mode);
    int32_t (*tell)(void *stream);
} korvex_file_callbacks;

/* What the built-in song reports while it is made; any member may be NULL. */
typedef struct korvex_builtin_callbacks {
    /* Before each action of the render program that synthesizes the instruments (0, 1, ...). */
    void (*render_action)(int action, void *user);
    /* After a sample of the module has been filled with a synthesized sound. */
    void (*sample_filled)(int instrument, int sample, void *user);
    void *user;
} korvex_builtin_callbacks;

/* Render programs: the synthesizer's recipe for instrument sounds. A program's run renders
 * its actions in order into KORVEX_SLOT_COUNT numbered slots of 64-bit float samples at
 * 44100 Hz (slot 0 is scratch and always ends empty). */
#define KORVEX_SLOT_COUNT 20
typedef struct korvex_program korvex_program; /* a render program; read-only once made */
typedef struct korvex_slots korvex_slots;     /* the slots one run rendered */

/* Korvex's own render program, whose sounds its song's first instruments take; NULL when out
 * of memory. Free it with korvex_program_free. */
KORVEX_API korvex_program *korvex_program_load_builtin(void);
/* Reads a program from its text form (.kvp; see docs/render_programs.md). On mistakes returns
 * NULL and writes them into `error`, one line each ("NAME:LINE:COLUMN: message", `name` being
 * what the lines call the text), in the order of the text, separated by newlines, cut to
 * `error_size`; the name and the words quoted show control, invisible and non-UTF-8 bytes and
 * backslashes escaped (\x00, \u202E, \\). A program past the budget of a render (at most 10000
 * actions, 2^24 samples an action, 2^27 samples rendered in all and 2^26 held at once) is
 * refused the same way, at the action that goes past it. */
KORVEX_API korvex_program *korvex_program_load_text(const char *text, size_t length,
                                                    const char *name, char *error,
                                                    size_t error_size);
/* Writes the program as text into `text` (terminated, cut to `size`; `text` may be NULL with a
 * size of 0) and returns the whole text's length, so that a second call can give it room; 0
 * for a NULL program or one the text form cannot say (an empty program is a comment line). */
KORVEX_API size_t korvex_program_text(const korvex_program *program, char *text, size_t size);
/* The slot whose sound instrument `instrument` of a song (from 1, as trackers count) takes by
 * the program's instrument lines, or -1 for none. */
KORVEX_API int korvex_program_instrument_slot(const korvex_program *program, int instrument);
/* The name the program gives `slot` (slot 5 "echo boom"), or "" for none; never NULL. Valid
 * while the program lives. */
KORVEX_API const char *korvex_program_slot_name(const korvex_program *program, int slot);
/* NULL is allowed. */
KORVEX_API void korvex_program_free(korvex_program *program);
/* Runs `program` (about 0.1 s for Korvex's own); `render_action` (may be NULL) is told each
 * action's number, in order, before its result enters the slots. NULL for a NULL program or
 * when out of memory: never slots with less in them than the program renders. */
KORVEX_API korvex_slots *korvex_program_render(const korvex_program *program,
                                               void (*render_action)(int action, void *user),
                                               void *user);
/* NULL is allowed. */
KORVEX_API void korvex_slots_free(korvex_slots *slots);
/* The samples in `slot` (0 for an empty slot, a slot outside 0..19 or NULL slots), and the
 * samples themselves (NULL for those), valid until the slots are freed. */
KORVEX_API int32_t korvex_slots_length(const korvex_slots *slots, int slot);
KORVEX_API const double *korvex_slots_samples(const korvex_slots *slots, int slot);
/* Empty slots, to be filled with samples rendered elsewhere (by another instance of the library,
 * say, on another thread or in a Worker); NULL when out of memory. Free them with
 * korvex_slots_free. */
KORVEX_API korvex_slots *korvex_slots_create(void);
/* Slot `slot` (1..19) takes a copy of `length` samples in place of what it held; with a length
 * of 0 it becomes empty. On an error the slot stays as it was. */
KORVEX_API korvex_error korvex_slots_set(korvex_slots *slots, int slot, const double *samples,
                                         int32_t length);
/* The slot's sound as a song's sample takes it: each value clipped to -1..1, times 32765,
 * truncated toward zero. Writes the first min(count, length) values into `values` (which may
 * be NULL with a count of 0) and returns the slot's length, as korvex_slots_length does. */
KORVEX_API int32_t korvex_slots_pcm16(const korvex_slots *slots, int slot, int16_t *values,
                                      int32_t count);
/* The slot as a FastTracker 2 instrument file (.xi) that trackers load: one 16-bit sample named
 * `name` (NULL: no name; cut to 22 bytes), without loop, tuned so that C-4 plays it at the
 * rate it was rendered at. Writes the file into `data` when `size` holds all of it and returns
 * the file's size either way (call with NULL and 0 to learn it); 0 for an empty slot or when
 * out of memory. */
KORVEX_API size_t korvex_slots_export_xi(const korvex_slots *slots, int slot, const char *name,
                                         void *data, size_t size);

/* Rendering again after an edit. A memo keeps every action's result of the last program
 * rendered through it; korvex_program_render_again then renders only the actions that can come
 * out otherwise: those whose own text or what they start from changed (parameters carried from
 * earlier actions, the delay lines' position for the delay effects, an earlier output value
 * repeated), and every later action that reads a slot whose sound changed, transitively. The
 * slots it returns equal korvex_program_render's for the same program, bit for bit. A run
 * renders on the calling thread; a memo serves one thread at a time. */
typedef struct korvex_render_memo korvex_render_memo;
/* An empty memo (its first run renders every action); NULL when out of memory. */
KORVEX_API korvex_render_memo *korvex_render_memo_create(void);
/* NULL is allowed. Slots returned by runs stay valid. */
KORVEX_API void korvex_render_memo_free(korvex_render_memo *memo);
/* Runs `program`, reusing what `memo` kept, and keeps this run's results in it. `render_action`
 * (may be NULL) is told the number of each action rendered anew, in order. NULL for a NULL
 * memo or program, or when out of memory (the memo then forgets what it kept). */
KORVEX_API korvex_slots *korvex_program_render_again(korvex_render_memo *memo,
                                                     const korvex_program *program,
                                                     void (*render_action)(int action, void *user),
                                                     void *user);
/* The slots whose sound the memo's last run changed from the run before it (bit s for slot s;
 * after a first run, every slot it filled). 0 for NULL. */
KORVEX_API uint32_t korvex_render_memo_changed_slots(const korvex_render_memo *memo);

/* Loading. A module is an XM file or a MOD (ProTracker's M.K. and its relatives with 1 to 32
 * channels, or the 15-sample original), told apart by their contents. On failure each returns
 * NULL and writes a one-line reason into `error`: always terminated, never more than
 * `error_size` bytes; `error` may be NULL. */
KORVEX_API korvex_song *korvex_song_load_file(const char *path, char *error, size_t error_size);
/* Copies what it keeps: the caller may free `data` as soon as it returns. */
KORVEX_API korvex_song *korvex_song_load_memory(const void *data, size_t size, char *error,
                                                size_t error_size);
KORVEX_API korvex_song *korvex_song_load_callbacks(const korvex_file_callbacks *callbacks,
                                                   const void *source, char *error,
                                                   size_t error_size);
/* Whether a file that starts with `size` bytes at `data` (any number of them) can be a module
 * the library loads: 0 as soon as they show it cannot, 1 while too few are given to tell. For
 * streams, to stop reading what will never load. */
KORVEX_API int korvex_song_could_start(const void *data, size_t size);
/* Korvex's own song: synthesizes the instruments (about 0.1 s of work), then loads the module
 * compiled into the library with its first six instruments replaced by the synthesized
 * sounds. `callbacks` may be NULL. */
KORVEX_API korvex_song *korvex_song_load_builtin(const korvex_builtin_callbacks *callbacks,
                                                 char *error, size_t error_size);
/* Songs with synthesized instruments: runs `program`, then loads the module with each sample of
 * every instrument the program maps filled from its slot (clipped to -1..1, scaled to 16 bit)
 * and as long as the slot; a loop that no longer fits is cut back, and the song's warning says
 * so. `callbacks` (may be NULL) hear of the run and the filled samples. The program is read
 * during the call only. */
KORVEX_API korvex_song *korvex_song_load_file_with(const char *path, const korvex_program *program,
                                                   const korvex_builtin_callbacks *callbacks,
                                                   char *error, size_t error_size);
KORVEX_API korvex_song *korvex_song_load_memory_with(const void *data, size_t size,
                                                     const korvex_program *program,
                                                     const korvex_builtin_callbacks *callbacks,
                                                     char *error, size_t error_size);
/* Korvex's own song with another program in place of its own: the module compiled into the
 * library, its samples filled from the program's slots by the program's map, each keeping the
 * module's length (Korvex's own song is this with korvex_program_load_builtin's program). It
 * plays as Korvex's own song does (korvex_player_options_default). */
KORVEX_API korvex_song *korvex_song_load_builtin_with(const korvex_program *program,
                                                      const korvex_builtin_callbacks *callbacks,
                                                      char *error, size_t error_size);
/* A song of one note that plays a slot of `program` alone, as an instrument of a song plays
 * it: the slot's sound (as korvex_slots_export_xi gives it) at `note` (1..96: C-0..B-7; 49,
 * C-4, plays it as rendered) on the first row, and as many rows as the sound lasts. Runs the
 * program. The song's title is the slot's name. NULL, with the reason in `error`, for an
 * empty slot or a note out of range. */
KORVEX_API korvex_song *korvex_song_load_slot(const korvex_program *program, int slot, int note,
                                              char *error, size_t error_size);
/* New sounds for a song loaded with a program (korvex_song_load_*_with, the built-in song):
 * every sample of each instrument `program` maps is filled from its slot in `slots` as the
 * load filled it, keeping the sample's length and loop (a longer sound is cut, a shorter one
 * ends in silence). The players of the song hear the new sounds from the next block each
 * renders, without stopping. The song is written meanwhile: call it on the thread that reads
 * its players, between reads, never while another thread plays the song. Returns 1, or 0 (and
 * changes nothing) for a NULL argument or a song not loaded with a program. */
KORVEX_API int korvex_song_set_sounds(korvex_song *song, const korvex_program *program,
                                      const korvex_slots *slots);
/* NULL is allowed. Free every player of the song first. */
KORVEX_API void korvex_song_free(korvex_song *song);
/* Fills `info`; returns 0 (and leaves `info` alone) for a NULL song or info, else 1. */
KORVEX_API int korvex_song_get_info(const korvex_song *song, korvex_song_info *info);
/* The kind of file the song was read from, in one line: "XM 1.04", "MOD, 4 channels (M.K.)",
 * "MOD, 4 channels (15 samples)"; "" for a NULL song; never NULL. */
KORVEX_API const char *korvex_song_format(const korvex_song *song);
/* What the load had to overlook, in one line (a file that ends early plays what it has), or ""
 * when nothing; never NULL. */
KORVEX_API const char *korvex_song_warning(const korvex_song *song);
/* The song's length: the song time (as korvex_position counts it) of the block in which a
 * player reaches the song's end (for a song that never ends, the block after six hours of
 * audio); 0 for a NULL song. Computed by playing the song's ticks without mixing: a few
 * milliseconds. */
KORVEX_API uint32_t korvex_song_duration_ms(const korvex_song *song);
/* The song as an XM module file that other trackers play, with the sounds its samples hold now
 * (a song loaded with a program carries the synthesized sounds in its samples). Writes the file
 * into `data` when `size` holds all of it and returns the file's size either way (call with
 * NULL and 0 to learn it); 0 for a NULL song or when out of memory. */
KORVEX_API size_t korvex_song_export_xm(const korvex_song *song, void *data, size_t size);
/* The same module with silence in every sample of every instrument `program` maps (each of the
 * same length): the recipe that, loaded with the same program, makes the same song again, and
 * that compresses to little more than its patterns. Returns as korvex_song_export_xm does. */
KORVEX_API size_t korvex_song_export_xm_recipe(const korvex_song *song,
                                               const korvex_program *program, void *data,
                                               size_t size);
/* The length of a performance in real time: the frames a player with the song's default
 * options reads through the block with which the performance is over, in whole blocks
 * (KORVEX_BLOCK_FRAMES); seconds are these over KORVEX_SAMPLE_RATE. A module: to the
 * song's end; Korvex's own song: its 120 s of song time. 0 for a NULL song. Computed as
 * korvex_song_duration_ms is. */
KORVEX_API uint64_t korvex_song_length_frames(const korvex_song *song);

/* Instrument `instrument` (1..instruments) of the song; KORVEX_ERROR_INSTRUMENT for one it does
 * not have, KORVEX_ERROR_NULL for a NULL song or info (`info` is then left alone). */
KORVEX_API korvex_error korvex_song_instrument(const korvex_song *song, int instrument,
                                               korvex_instrument_info *info);
/* Sample `sample` (0..samples - 1) of instrument `instrument`; errors as above. */
KORVEX_API korvex_error korvex_song_sample(const korvex_song *song, int instrument, int sample,
                                           korvex_sample_info *info);
/* The rows of pattern `pattern` (0..patterns - 1), or 0 for a pattern the song does not have. */
KORVEX_API int korvex_song_pattern_rows(const korvex_song *song, int pattern);
/* The cell at `row` of `channel` in `pattern`; KORVEX_ERROR_PATTERN or KORVEX_ERROR_CHANNEL for
 * one the song does not have. */
KORVEX_API korvex_error korvex_song_pattern_cell(const korvex_song *song, int pattern, int row,
                                                 int channel, korvex_cell *cell);
/* korvex_song_length_frames for a player with `options` (NULL: the defaults): the frames at
 * its rate. A performance that loops with no time limit has no end: its length is one pass to
 * the song's end. 0 for a NULL song or refused options. */
KORVEX_API uint64_t korvex_song_length_frames_with(const korvex_song *song,
                                                   const korvex_player_options *options);

/* The options a player of `song` gets by default. Korvex's own song plays as the program plays
 * it: for 120 seconds of song time, on past the song's end. A module plays to its end (seconds
 * 0, loop 0), and at most six hours of audio should it never end (a pattern loop that goes on
 * for ever). For a NULL song, the module's. `options->size` is set. */
KORVEX_API void korvex_player_options_default(const korvex_song *song,
                                              korvex_player_options *options);
/* The options Korvex's own song gets by default (120 seconds of song time, on past the song's
 * end), for a host that plays it from another form, such as its export to XM. NULL is allowed. */
KORVEX_API void korvex_player_options_builtin(korvex_player_options *options);
/* A new performance of `song` from its start, with its default options; NULL for a NULL song
 * or when out of memory. */
KORVEX_API korvex_player *korvex_player_create(const korvex_song *song);
/* The same with your `options` (NULL: the defaults); NULL also when korvex_player_options_check
 * refuses them. */
KORVEX_API korvex_player *korvex_player_create_with(const korvex_song *song,
                                                    const korvex_player_options *options);
/* KORVEX_OK when korvex_player_create_with takes `options`, else the first value it refuses. */
KORVEX_API korvex_error korvex_player_options_check(const korvex_player_options *options);
/* NULL is allowed. */
KORVEX_API void korvex_player_free(korvex_player *player);
/* A new player standing exactly where `player` stands: reads from either give the same bytes
 * from then on. NULL for a NULL player or when memory runs out. */
KORVEX_API korvex_player *korvex_player_clone(const korvex_player *player);
/* Makes `to` stand exactly where `from` stands (`from`'s song, place and settings), as a clone
 * would, without allocating when both play the same song: a host can keep the players of past
 * blocks and render again from one of them. KORVEX_ERROR_NULL for a NULL player,
 * KORVEX_ERROR_MEMORY when memory runs out (`to` is then left as it was). */
KORVEX_API korvex_error korvex_player_copy(korvex_player *to, const korvex_player *from);
/* Renders the next `count` stereo frames (2 * count values) into `frames` and returns `count`;
 * 0 only for a NULL player or buffer. Any chunk sizes give the same bytes as one long read.
 * Past the end of the performance (korvex_position.ended) the player still plays on as the
 * song's order list leads it, for hosts that read a little ahead. */
KORVEX_API size_t korvex_player_read(korvex_player *player, int16_t *frames, size_t count);
/* The same as floats, each the 16-bit value it would be over 32768 before rounding and clamping
 * (values beyond -1..1 are kept). 16-bit and float reads may be mixed: both read on from the
 * same frame. */
KORVEX_API size_t korvex_player_read_float(korvex_player *player, float *frames, size_t count);
/* The player's output rate in Hz and the frames of one of its blocks; 0 for a NULL player. */
KORVEX_API int korvex_player_sample_rate(const korvex_player *player);
KORVEX_API int korvex_player_block_frames(const korvex_player *player);

/* Changes while playing; each takes effect from the next block the player renders (frames
 * already rendered into its current block keep their sound). A refused value changes nothing.
 * The values are those of korvex_player_options. */
KORVEX_API korvex_error korvex_player_set_interpolation(korvex_player *player, int interpolation);
KORVEX_API korvex_error korvex_player_set_gain(korvex_player *player, double gain_db);
KORVEX_API korvex_error korvex_player_set_stereo_separation(korvex_player *player, int percent);
/* A tracker channel (0..channels - 1) silenced (`muted` nonzero) or heard again; a muted
 * channel's voices play on unheard, so that it comes back where it would be. */
KORVEX_API korvex_error korvex_player_set_channel_mute(korvex_player *player, int channel,
                                                       int muted);
/* A tracker channel's volume, 0..1 (1 by default: as the song says). */
KORVEX_API korvex_error korvex_player_set_channel_volume(korvex_player *player, int channel,
                                                         double volume);
/* Whether the performance plays on past the song's end (korvex_player_options.loop). */
KORVEX_API korvex_error korvex_player_set_loop(korvex_player *player, int loop);
/* What tracker channel `channel` plays now (see korvex_channel_state). */
KORVEX_API korvex_error korvex_player_channel(const korvex_player *player, int channel,
                                              korvex_channel_state *state);

/* Where the player stands (see korvex_position); all zero before the first read or for a NULL
 * player. */
KORVEX_API void korvex_player_position(const korvex_player *player, korvex_position *position);
/* Moves the player to where an uninterrupted playback stands after the first block whose song
 * time reaches `time_ms` (0: the song's start, nothing played): the blocks up to there are
 * rendered and dropped, from the song's start when seeking back. What it reads from there on is
 * exactly what the uninterrupted playback reads. A seek beyond the end of the performance stops
 * at its last block (korvex_position.ended). Returns 1, or 0 for a NULL player. */
KORVEX_API int korvex_player_seek(korvex_player *player, uint32_t time_ms);
/* The frames read from the player since its start (or what a seek in frames moved it to),
 * partial reads counted: the real time played so far is this over KORVEX_SAMPLE_RATE. After a
 * seek in song time, the whole blocks it rendered. 0 for a NULL player. */
KORVEX_API uint64_t korvex_player_frames(const korvex_player *player);
/* Moves the player to frame `frame` of an uninterrupted playback (real time: seconds times
 * KORVEX_SAMPLE_RATE; 0: the song's start, nothing played): the blocks up to the one holding
 * it are rendered and dropped, from the song's start when seeking back, and so is the part of
 * that block before the frame. What it reads from there on is exactly what the uninterrupted
 * playback reads from that frame on; korvex_player_frames is then `frame`. A seek beyond the
 * end of the performance stops after its last block. Returns 1, or 0 for a NULL player. */
KORVEX_API int korvex_player_seek_frames(korvex_player *player, uint64_t frame);

#ifdef __cplusplus
}
#endif

#endif /* KORVEX_KORVEX_H */
