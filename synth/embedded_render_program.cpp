// The embedded render program, written action by action and flattened into its five streams.
#include "synth/embedded_render_program.h"

#include <cstdint>
#include <vector>

namespace {

struct Point {
    float x, y;
};

// One filled cell of an op 0x07 action: row, channel, note, source slot, volume.
struct NoteCell {
    int row, channel;
    int8_t note, slot, volume;
};

struct ActionSource {
    uint8_t op;
    uint8_t target;
    std::vector<float> fparam;
    std::vector<uint8_t> bparam;
    std::vector<Point> curves; // in stream order: curve_c, curve_b, curve_a as present
    int32_t tempo;             // op 0x07 only
    std::vector<NoteCell> notes;
};

// clang-format off
const ActionSource ACTIONS[] = {
    // Slots 7 to 10: a tone at note 48, sequenced, copied, shaped and sent through the delay
    // network; nothing reads them later.
    {0x81, 7, {2.7f, 0.262f, 0.5f, 1.0f}, {48}, {}, 0, {}},
    {0x07, 8, {}, {2, 16, 6}, {}, 120,
     {{0, 0, 36, 7, 0}, {0, 1, 40, 7, 23}, {7, 1, 27, 7, 0}, {11, 0, 0, 0, 1}, {12, 0, 34, 7, 0},
      {14, 1, 0, 0, 1}}},
    {0x08, 9, {}, {8}, {}, 0, {}},
    {0x08, 10, {}, {9}, {}, 0, {}},
    {0x51, 9, {0.538f, 0.469f, 1.0f}, {0, 4},
     {{0.0f, 0.0f}, {0.17777778f, 0.95f}, {0.6722222f, 0.26666668f}, {1.0f, 1.0f}}, 0, {}},
    {0x50, 10, {1.0f, 0.8f, 0.846f, 0.476f, 1.028f}, {0, 7},
     {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.28332335f, 1.0f}, {0.28333333f, 0.0f},
      {0.5388889f, 0.01666667f}, {0.5388989f, 1.0f}, {1.0f, 1.0f}}, 0, {}},
    {0x5e, 10, {0.9538f, 0.831f, 0.0819f, 0.028f, 99.03f, 0.7f}, {1}, {}, 0, {}},
    {0x51, 10, {0.391f, 0.189f, 1.0f}, {0, 4},
     {{0.0f, 0.0f}, {0.17777778f, 0.84444445f}, {0.6166667f, 0.42222223f}, {1.0f, 1.0f}}, 0, {}},

    // Slot 2: a half-second sine with a falling pitch, level-shaped, under a gain envelope.
    {0x00, 2, {0.5f, 50.0f, 0.1f, 0.5f, 0.5f, 0.01f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f,
               0.5964912f}, {1, 0, 0, 0}, {}, 0, {}},
    {0x50, 2, {0.0f, 1.0f, 0.629f, 0.224f, 2.0f}, {0, 3},
     {{0.0f, 0.0f}, {0.2f, 0.82222223f}, {1.0f, 1.0f}}, 0, {}},
    {0x57, 2, {1.0f}, {0, 4},
     {{0.0f, 1.0f}, {0.6448276f, 0.8333333f}, {0.8965517f, 0.0f}, {1.0f, 0.0f}}, 0, {}},

    // Slot 3: a four-channel, eight-row phrase of slot 2.
    {0x07, 3, {}, {4, 8, 12}, {}, 125, {{0, 0, 60, 2, 0}, {3, 0, 61, 2, 89}}},

    // Slot 4 (instrument 1): filtered noise under an envelope.
    {0x00, 4, {1.9f, 90.0f, 0.1f, 0.5f, 0.5f, 0.0104f, 0.5f, 0.944f, 0.686f, -0.21f, 0.504f,
               0.357f, 0.322807f, 0.5f}, {0, 1, 0, 0}, {}, 0, {}},

    // Slot 5 (instrument 0): the phrase of slot 3 through the delay network, stretched by the
    // granular resampler and level-shaped.
    {0x08, 5, {}, {3}, {}, 0, {}},
    {0x5e, 5, {0.622f, 0.706f, 0.0273f, 0.036f, 292.15f, 1.0f}, {1}, {}, 0, {}},
    {0x16, 5, {2.0f, 0.0f, 1.0f, 22.0f, 22.0f, -1.0f, 1.0f, 0.05f, 0.05f, 3.45f, 3.45f, 1.0f,
               1.0f, 1.0f, 2.0f}, {}, {}, 0, {}},
    {0x50, 5, {0.5f, 0.98f, 0.811f, 0.371f, 2.0f}, {0, 3},
     {{0.0f, 0.0f}, {0.0f, 0.48333332f}, {1.0f, 1.0f}}, 0, {}},

    // Slot 4, continued: a gain envelope, the delay network and a final gain with clipping.
    {0x57, 4, {1.196f}, {0, 4},
     {{0.0f, 1.0f}, {0.03793104f, 0.3888889f}, {0.27931035f, 0.24444444f}, {1.0f, 0.2777778f}},
     0, {}},
    {0x5e, 4, {0.9f, 0.6f, 0.1f, 0.4f, 300.0f, 1.0f}, {1}, {}, 0, {}},
    {0x57, 4, {1.65f}, {0, 2}, {{0.0f, 1.0f}, {1.0f, 1.0f}}, 0, {}},

    // Slot 6 (instruments 2 to 5): a five-channel phrase of slots 2 and 4, a comb reverb,
    // level shaping, the granular resampler and a high-pass sweep.
    {0x07, 6, {}, {5, 16, 6}, {}, 120,
     {{0, 2, 48, 4, 0}, {1, 0, 60, 2, 0}, {1, 2, 0, 0, 1}, {2, 3, 103, 2, 12}, {4, 0, 60, 2, 0},
      {4, 2, 48, 4, 0}, {5, 1, 60, 4, 0}, {5, 2, 0, 0, 1}, {6, 2, 48, 4, 0}, {7, 0, 60, 2, 0},
      {7, 2, 0, 0, 1}, {8, 1, 60, 4, 0}, {8, 2, 48, 4, 0}, {9, 0, 60, 2, 0}, {9, 2, 0, 0, 1},
      {11, 1, 60, 4, 0}, {12, 3, 105, 2, 23}, {13, 0, 60, 2, 0}, {13, 2, 48, 4, 0},
      {14, 3, 103, 2, 12}}},
    {0x54, 6, {21.982f, 12.605f, 23.244f, 1000.0f, 149.22f, 0.881f, 0.475f, 435.0f, 0.3f}, {},
     {}, 0, {}},
    {0x50, 6, {0.5f, 0.98f, 0.671f, 0.357f, 1.546f}, {0, 3},
     {{0.0f, 0.0f}, {0.06111111f, 0.9444444f}, {1.0f, 1.0f}}, 0, {}},
    {0x16, 6, {2.0f, 5.625f, 5.625f, 6.0f, 6.0f, -1.0f, -1.0f, -1.0f, -1.0f, 2.8375f, 2.8375f,
               0.7f, 0.7f, 1.0f, 1.622f}, {}, {}, 0, {}},
    {0x59, 6, {}, {1, 2, 2}, {{0.0f, 0.73333335f}, {1.0f, 0.74444443f},   // curve_b
                              {0.0f, 0.41111112f}, {1.0f, 0.42222223f}},  // curve_a
     0, {}},
};
// clang-format on

// The streams as stored: each ends with unread padding (one float, three bytes, one int).
struct EmbeddedStreams {
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> ops;
    std::vector<uint8_t> targets;
};

void append_note_cells(std::vector<uint8_t>& bytes, const ActionSource& action) {
    int channels = action.bparam[0];
    int rows = action.bparam[1];
    size_t start = bytes.size();
    bytes.resize(start + static_cast<size_t>(channels) * rows * 5, 0);
    for (const NoteCell& cell : action.notes) {
        size_t at = start + (static_cast<size_t>(cell.row) * channels + cell.channel) * 5;
        bytes[at] = static_cast<uint8_t>(cell.note);
        bytes[at + 1] = static_cast<uint8_t>(cell.slot);
        bytes[at + 2] = static_cast<uint8_t>(cell.volume);
    }
}

EmbeddedStreams assemble() {
    EmbeddedStreams s;
    for (const ActionSource& action : ACTIONS) {
        s.ops.push_back(action.op);
        s.targets.push_back(action.target);
        s.floats.insert(s.floats.end(), action.fparam.begin(), action.fparam.end());
        s.bytes.insert(s.bytes.end(), action.bparam.begin(), action.bparam.end());
        for (Point p : action.curves) {
            s.floats.push_back(p.x);
            s.floats.push_back(p.y);
        }
        if (action.op == 0x07) {
            append_note_cells(s.bytes, action);
            s.ints.push_back(action.tempo);
        }
    }
    s.floats.push_back(0.0f);
    s.bytes.insert(s.bytes.end(), {0, 0, 0});
    s.ints.push_back(0);
    return s;
}

RenderProgram program_of(const EmbeddedStreams& s) {
    return {static_cast<int32_t>(s.ops.size()),
            s.floats.data(),
            static_cast<int32_t>(s.floats.size()),
            s.ints.data(),
            static_cast<int32_t>(s.ints.size()),
            s.bytes.data(),
            static_cast<int32_t>(s.bytes.size()),
            s.ops.data(),
            s.targets.data()};
}

} // namespace

const RenderProgram& embedded_render_program() {
    static const EmbeddedStreams streams = assemble();
    static const RenderProgram program = program_of(streams);
    return program;
}
