// Writing MOD modules from readable descriptions, for the tests and the fuzzer's seeds: every
// signature, the 15-sample original, and the odd values a damaged file holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module/mod_layout.h"

struct ModCell {
    uint16_t period = 0; // 0: no note
    uint8_t sample = 0;  // 0: none
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct ModSample {
    std::vector<int8_t> values;
    uint8_t finetune = 0; // the stored nibble: 0..7, 8..15 for -8..-1
    uint8_t volume = 64;
    uint16_t loop_start = 0;  // in words
    uint16_t loop_length = 1; // in words; 0 or 1: no loop
    std::string name = "sample";
    std::optional<uint16_t> length_words; // stored in place of the values' length
};

struct ModPattern {
    std::vector<ModCell> cells; // row by row, channel by channel; missing cells are empty
};

struct ModModule {
    std::string title = "korvex test mod";
    std::string signature = "M.K."; // empty: the 15-sample original, which has none
    int channels = 4;               // of each stored pattern
    std::vector<ModSample> samples; // at most 31 (15 without a signature); the rest are empty
    std::vector<uint8_t> orders = {0};
    uint8_t restart = 127;
    std::vector<ModPattern> patterns;
    std::optional<uint8_t> song_length; // stored in place of orders.size()
};

inline void mod_set_cell(ModPattern& pattern, int channels, int row, int channel, ModCell cell) {
    size_t at = static_cast<size_t>(row) * channels + channel;
    if (pattern.cells.size() <= at) pattern.cells.resize(at + 1);
    pattern.cells[at] = cell;
}

inline std::vector<uint8_t> mod_write(const ModModule& module) {
    int sample_count = module.signature.empty() ? MOD_OLD_SAMPLE_COUNT : MOD_SAMPLE_COUNT;
    std::vector<uint8_t> file(mod_patterns_at(sample_count, !module.signature.empty()));
    auto put_text = [&](size_t at, const std::string& text, size_t size) {
        std::copy_n(text.begin(), std::min(text.size(), size), file.begin() + at);
    };
    auto put_be16 = [&](size_t at, uint16_t value) {
        file[at] = static_cast<uint8_t>(value >> 8);
        file[at + 1] = static_cast<uint8_t>(value);
    };
    put_text(MOD_TITLE_AT, module.title, MOD_TITLE_SIZE);
    for (int s = 0; s < sample_count; ++s) {
        size_t at = MOD_SAMPLES_AT + s * MOD_SAMPLE_HEADER_SIZE;
        ModSample sample;
        sample.name.clear();
        if (s < static_cast<int>(module.samples.size())) sample = module.samples[s];
        put_text(at + MOD_SAMPLE_NAME_AT, sample.name, MOD_SAMPLE_NAME_SIZE);
        put_be16(at + MOD_SAMPLE_LENGTH_AT,
                 sample.length_words.value_or(static_cast<uint16_t>(sample.values.size() / 2)));
        file[at + MOD_SAMPLE_FINETUNE_AT] = sample.finetune;
        file[at + MOD_SAMPLE_VOLUME_AT] = sample.volume;
        put_be16(at + MOD_SAMPLE_LOOP_START_AT, sample.loop_start);
        put_be16(at + MOD_SAMPLE_LOOP_LENGTH_AT, sample.loop_length);
    }
    size_t fields = mod_song_fields_at(sample_count);
    file[fields + MOD_SONG_LENGTH_AT] =
        module.song_length.value_or(static_cast<uint8_t>(module.orders.size()));
    file[fields + MOD_RESTART_AT] = module.restart;
    std::copy_n(module.orders.begin(), std::min<size_t>(module.orders.size(), MOD_ORDER_TABLE_SIZE),
                file.begin() + fields + MOD_ORDERS_AT);
    put_text(MOD_SIGNATURE_AT, module.signature, MOD_SIGNATURE_SIZE);
    for (const ModPattern& pattern : module.patterns) {
        size_t cells = static_cast<size_t>(MOD_PATTERN_ROWS) * module.channels;
        for (size_t k = 0; k < cells; ++k) {
            ModCell cell = k < pattern.cells.size() ? pattern.cells[k] : ModCell{};
            file.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | (cell.period >> 8 & 0x0F)));
            file.push_back(static_cast<uint8_t>(cell.period));
            file.push_back(static_cast<uint8_t>((cell.sample & 0x0F) << 4 | (cell.effect & 0x0F)));
            file.push_back(cell.param);
        }
    }
    for (const ModSample& sample : module.samples)
        for (size_t k = 0; k < sample.values.size() / 2 * 2; ++k)
            file.push_back(static_cast<uint8_t>(sample.values[k]));
    return file;
}
