// The sounds of the embedded render program, pinned to the bit: each final slot's samples hash
// to the digest recorded when the slots were checked by ear and by spectrogram and against a
// second, separately written rendering of the same program. A change of one bit in any
// operation, primitive or evaluation order shows here.
#include "synth/action_frame.h"
#include "synth/embedded_render_program.h"
#include "tests/support/c_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// FNV-1a over the little-endian bytes of each double's bit pattern.
uint64_t digest(const double* samples, int32_t length) {
    uint64_t hash = 14695981039346656037ull;
    for (int32_t n = 0; n < length; n++) {
        uint64_t bits;
        std::memcpy(&bits, &samples[n], sizeof bits);
        for (int byte = 0; byte < 8; byte++) {
            hash ^= (bits >> (8 * byte)) & 0xff;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

struct SlotDigest {
    int slot;
    int32_t length;
    uint64_t digest;       // glibc
    uint64_t mingw_digest; // mingw-w64 (Windows)
};

TEST(EmbeddedSounds, EveryFinalSlotMatchesItsRecordedDigest) {
    const SlotDigest expected[] = {
        {2, 22050, 0xb527c85965cfd654ull, 0x5dc523acf540b9a0ull},
        {3, 84672, 0xf2c9c7b8069b7f86ull, 0x2f7562cc9e9d374eull},
        {4, 83789, 0x2b9c0949bd4e83b3ull, 0x8cf0a3f25a0e511full},
        {5, 88200, 0x419c92049892709full, 0x9e16a15b5dfd13b5ull},
        {6, 88200, 0xb49d639dd802b682ull, 0x311358cc262d559aull},
        {7, 119070, 0x3ef1269c7aab8718ull, 0x96acbacaab18363cull},
        {8, 88200, 0xac19390cea903076ull, 0x72effbfddbc1bf62ull},
        {9, 88200, 0xce5abf49687e0007ull, 0xa2fc65791f2a35e7ull},
        {10, 88200, 0x0a404735438484a4ull, 0xeca9a1a5e526f04full},
    };
    RenderSlots slots;
    render_program_run(embedded_render_program(), slots, nullptr);
    for (const SlotDigest& e : expected) {
        ASSERT_EQ(slots.length[e.slot], e.length) << "slot " << e.slot;
        EXPECT_EQ(digest(slots.samples[e.slot].get(), e.length),
                  MINGW_C_LIBRARY ? e.mingw_digest : e.digest)
            << "slot " << e.slot << std::hex << ": 0x"
            << digest(slots.samples[e.slot].get(), e.length);
    }
}

} // namespace
