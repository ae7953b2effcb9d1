// The sounds of the embedded render program, pinned to the bit: each final slot's samples hash
// to the digest recorded when the slots were checked by ear and by spectrogram and against a
// second, separately written rendering of the same program. A change of one bit in any
// operation, primitive or evaluation order shows here. glibc's digests hold on every x86-64
// processor; the portable functions. (numeric/math_functions.h) on every processor and platform.
#include "synth/action_frame.h"
#include "synth/embedded_render_program.h"
#include "numeric/math_functions.h"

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
    uint64_t digest;          // glibc
    uint64_t portable_digest; // the portable functions: Windows, the web
};

TEST(EmbeddedSounds, EveryFinalSlotMatchesItsRecordedDigest) {
    const SlotDigest expected[] = {
        {2, 22050, 0xb527c85965cfd654ull, 0x9d6b15ba276ea6e6ull},
        {3, 84672, 0xf2c9c7b8069b7f86ull, 0xcc174e89879417e0ull},
        {4, 83789, 0x2b9c0949bd4e83b3ull, 0x13da98d793778aeaull},
        {5, 88200, 0x419c92049892709full, 0xc746a5e7b04bd76dull},
        {6, 88200, 0xb49d639dd802b682ull, 0xe39d46a4e6cdd3e6ull},
        {7, 119070, 0x3ef1269c7aab8718ull, 0x43cd9a9f694b966full},
        {8, 88200, 0xac19390cea903076ull, 0xd72e06887f813369ull},
        {9, 88200, 0xce5abf49687e0007ull, 0x996bec9cd4216951ull},
        {10, 88200, 0x0a404735438484a4ull, 0x9139c7d2ad39ee9dull},
    };
    RenderSlots slots;
    render_program_run(embedded_render_program(), slots, nullptr);
    for (const SlotDigest& e : expected) {
        ASSERT_EQ(slots.length[e.slot], e.length) << "slot " << e.slot;
        EXPECT_EQ(digest(slots.samples[e.slot].get(), e.length),
                  MATH_PORTABLE ? e.portable_digest : e.digest)
            << "slot " << e.slot << std::hex << ": 0x"
            << digest(slots.samples[e.slot].get(), e.length);
    }
}

} // namespace
