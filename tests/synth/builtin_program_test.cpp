// The built-in render program that the library embeds: its streams, byte for byte, are the ones
// Korvex has always rendered its instruments from (kept in builtin_program.streams).
#include "synth/embedded_render_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The fixture's layout: "KVPS", the action count, the op bytes, the target bytes, then the
// float count and the floats' bits, the byte count and the bytes, the int count and the ints;
// every count and value is 32-bit little-endian.
std::vector<uint8_t> serialized(const RenderProgram& program) {
    std::vector<uint8_t> out = {'K', 'V', 'P', 'S'};
    put_u32(out, static_cast<uint32_t>(program.action_count));
    out.insert(out.end(), program.ops, program.ops + program.action_count);
    out.insert(out.end(), program.targets, program.targets + program.action_count);
    put_u32(out, static_cast<uint32_t>(program.float_count));
    for (int i = 0; i < program.float_count; i++) {
        uint32_t bits;
        std::memcpy(&bits, &program.floats[i], sizeof bits);
        put_u32(out, bits);
    }
    put_u32(out, static_cast<uint32_t>(program.byte_count));
    out.insert(out.end(), program.bytes, program.bytes + program.byte_count);
    put_u32(out, static_cast<uint32_t>(program.int_count));
    for (int i = 0; i < program.int_count; i++)
        put_u32(out, static_cast<uint32_t>(program.ints[i]));
    return out;
}

TEST(BuiltinProgram, StreamsAreKorvexsOwnByteForByte) {
    std::ifstream in(KORVEX_BUILTIN_STREAMS, std::ios::binary);
    ASSERT_TRUE(in.good()) << KORVEX_BUILTIN_STREAMS;
    std::vector<uint8_t> expected(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(expected.size(), 1634u);
    std::vector<uint8_t> actual = serialized(embedded_render_program());
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        ASSERT_EQ(actual[i], expected[i]) << "byte " << i;
}

} // namespace
