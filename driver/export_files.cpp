// Files for composing in another tracker: the slots' WAV and instrument files, a song's module.
#include "driver/export_files.h"

#include <cstdio>
#include <vector>

#include "driver/output_file.h"
#include "driver/wav_file.h"

namespace {

constexpr WavFormat WAV_PCM16_MONO = {WAV_FORMAT_PCM, 1, KORVEX_SAMPLE_RATE, 16};

bool write_instrument_file(const korvex_slots* slots, const korvex_program* program, int slot,
                           const std::string& path, std::string& error) {
    // A slot the program leaves unnamed is called by its number, so slot 7 becomes "slot 07".
    std::string name = korvex_program_slot_name(program, slot);
    if (name.empty()) {
        char numbered[16];
        std::snprintf(numbered, sizeof numbered, "slot %02d", slot);
        name = numbered;
    }
    // The first call, with no buffer, gives the size the file needs; the second fills it and must
    // report that same size, otherwise the file is not written.
    std::vector<unsigned char> file(korvex_slots_export_xi(slots, slot, name.c_str(), nullptr, 0));
    if (file.empty() || korvex_slots_export_xi(slots, slot, name.c_str(), file.data(),
                                               file.size()) != file.size()) {
        error = "out of memory (writing the instrument file " + path + ")";
        return false;
    }
    return output_file_write_whole(path, file.data(), file.size(), error, OutputNaming::own);
}

} // namespace

// Builds the three names from one stem: dir "out" and slot 3 give out/slot03.wav,
// out/slot03-16bit.wav and out/slot03.xi.
SlotFiles slot_files(const std::string& dir, int slot) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", slot);
    std::string stem = dir + "/slot" + number;
    return {stem + ".wav", stem + "-16bit.wav", stem + ".xi"};
}

// Checks the names of every slot, including the empty ones that slot_files_write skips, and stops
// at the first name that cannot be replaced, leaving its reason in `error`.
bool slot_files_replaceable(const std::string& dir, std::string& error) {
    for (int s = 0; s < KORVEX_SLOT_COUNT; s++) {
        SlotFiles files = slot_files(dir, s);
        if (!output_replaceable(files.exact, OutputFormat::wav, error, OutputNaming::own) ||
            !output_replaceable(files.pcm16, OutputFormat::wav, error, OutputNaming::own) ||
            !output_replaceable(files.instrument, OutputFormat::xi, error, OutputNaming::own))
            return false;
    }
    return true;
}

bool slot_files_write(const korvex_slots* slots, const korvex_program* program,
                      const std::string& dir, std::string& error) {
    for (int s = 0; s < KORVEX_SLOT_COUNT; s++) {
        int32_t length = korvex_slots_length(slots, s);
        // A slot with no samples gets none of its three files.
        if (length == 0) continue;
        SlotFiles files = slot_files(dir, s);
        // The 16-bit copy is converted into this buffer first, so that it can be written as one
        // block of length times two bytes.
        std::vector<int16_t> values(static_cast<size_t>(length));
        korvex_slots_pcm16(slots, s, values.data(), length);
        // The names are Korvex's own: a link found at one is never followed.
        if (!wav_file_write_doubles(files.exact, korvex_slots_samples(slots, s),
                                    static_cast<size_t>(length), error, OutputNaming::own) ||
            !wav_file_write(files.pcm16, WAV_PCM16_MONO, values.data(),
                            values.size() * sizeof(int16_t), error, OutputNaming::own) ||
            !write_instrument_file(slots, program, s, files.instrument, error))
            return false;
    }
    return true;
}

// Uses the same two calls as the instrument file: first the size, then the filled buffer. The
// module's path is not given OutputNaming::own, unlike the slot files.
bool song_export_write(const korvex_song* song, const std::string& path, std::string& error) {
    std::vector<unsigned char> file(korvex_song_export_xm(song, nullptr, 0));
    if (file.empty() || korvex_song_export_xm(song, file.data(), file.size()) != file.size()) {
        error = "out of memory (writing the module " + path + ")";
        return false;
    }
    return output_file_write_whole(path, file.data(), file.size(), error);
}
