// The compose tool's module: the score's header, patterns and instruments in the XM writer's
// terms, with the rendered sample values.
#include "tools/compose_module.h"

#include <algorithm>
#include <iterator>

namespace {

// A score's key-off note becomes the XM writer's key-off value; every other field of the cell
// passes through unchanged.
XmCell file_cell(const Cell& cell) {
    return {cell.note == NOTE_KEY_OFF ? XM_NOTE_KEY_OFF : cell.note, cell.instrument, cell.volume,
            cell.effect, cell.param};
}

// Cells are appended in the score's order, so the pattern keeps the score's own cell layout; the
// row count is cast to 16 bits.
XmPattern file_pattern(const ScorePattern& pattern) {
    XmPattern written;
    written.rows = static_cast<uint16_t>(pattern.rows);
    std::transform(pattern.cells.begin(), pattern.cells.end(), std::back_inserter(written.cells),
                   file_cell);
    return written;
}

// A score's unused sustain and loop indices (-1) are stored as 0, with the flag off.
uint8_t index_or_zero(int index) {
    return static_cast<uint8_t>(std::max(index, 0));
}

XmEnvelope file_envelope(const ScoreEnvelope& envelope) {
    XmEnvelope written;
    for (const EnvelopePoint& point : envelope.points)
        written.points.emplace_back(point.tick, point.value);
    written.sustain = index_or_zero(envelope.sustain);
    written.loop_start = index_or_zero(envelope.loop_start);
    written.loop_end = index_or_zero(envelope.loop_end);
    // With no points the envelope stays off, though its indices are still stored; otherwise it is
    // on, and sustain and loop are flagged only where the score's index is 0 or more, so a sustain
    // of -1 stores 0 with no sustain flag. The loop flag follows loop_start alone.
    if (envelope.points.empty()) return written;
    written.flags = XM_ENVELOPE_ON;
    if (envelope.sustain >= 0) written.flags |= XM_ENVELOPE_SUSTAIN;
    if (envelope.loop_start >= 0) written.flags |= XM_ENVELOPE_LOOP;
    return written;
}

XmSample file_sample(const ScoreInstrument& instrument, const std::vector<int16_t>& values) {
    XmSample sample;
    sample.name = instrument.name;
    sample.sixteen_bit = true;
    // The sample always holds exactly the instrument's length: values beyond it are dropped and
    // missing ones stay 0, so a length of 100 with 60 values ends in 40 zeros.
    sample.values.assign(instrument.length, 0);
    std::copy_n(values.begin(), std::min<size_t>(values.size(), instrument.length),
                sample.values.begin());
    // Loop start and length are set only for a looping sample; a pingpong loop is marked as such,
    // and any other loop type as forward.
    if (instrument.loop_type != LOOP_NONE) {
        sample.loop = instrument.loop_type == LOOP_PINGPONG ? XM_SAMPLE_PINGPONG_LOOP
                                                            : XM_SAMPLE_FORWARD_LOOP;
        sample.loop_start = instrument.loop_start;
        sample.loop_length = instrument.loop_length;
    }
    sample.volume = instrument.volume;
    sample.finetune = instrument.finetune;
    sample.panning = instrument.panning;
    sample.relative_note = instrument.relative_note;
    return sample;
}

// Every note of the instrument plays its one sample: the sample map stays 0.
XmInstrument file_instrument(const ScoreInstrument& instrument,
                             const std::vector<int16_t>& values) {
    XmInstrument written;
    written.name = instrument.name;
    // An instrument of length 0 gets no sample at all, so its values are never read.
    if (instrument.length > 0) written.samples.push_back(file_sample(instrument, values));
    written.volume_envelope = file_envelope(instrument.volume_envelope);
    written.panning_envelope = file_envelope(instrument.panning_envelope);
    written.vibrato_type = instrument.vibrato_type;
    written.vibrato_sweep = instrument.vibrato_sweep;
    written.vibrato_depth = instrument.vibrato_depth;
    written.vibrato_rate = instrument.vibrato_rate;
    written.fadeout = instrument.fadeout;
    return written;
}

} // namespace

XmModule compose_module(const Score& score,
                        const std::vector<std::vector<int16_t>>& sample_values) {
    XmModule module;
    module.title = score.title;
    module.tracker = "korvex compose";
    module.channels = static_cast<uint16_t>(score.channel_count);
    module.orders = score.orders;
    module.restart_position = static_cast<uint16_t>(score.restart_position);
    // Only linear frequencies are flagged; channels, restart position, speed and bpm are cast to
    // the writer's 16-bit fields.
    module.flags = score.linear_frequencies ? XM_LINEAR_FREQUENCIES : 0;
    module.speed = static_cast<uint16_t>(score.speed);
    module.bpm = static_cast<uint16_t>(score.bpm);
    for (const ScorePattern& pattern : score.patterns)
        module.patterns.push_back(file_pattern(pattern));
    // An instrument past the end of sample_values is given this empty vector, which file_sample
    // pads to all zeros of the instrument's length.
    static const std::vector<int16_t> silence;
    for (size_t i = 0; i < score.instruments.size(); ++i)
        module.instruments.push_back(file_instrument(
            score.instruments[i], i < sample_values.size() ? sample_values[i] : silence));
    return module;
}
