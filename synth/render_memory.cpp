// Blocks of render-run memory: mapped in 2 MB pages on Linux, from calloc elsewhere; the
// output buffers cut from them and taken again once given back, and the run's delay lines.
#include "synth/render_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Under AddressSanitizer every block and buffer is an allocation of its own, which it watches:
// a read past a slot's end is caught there.
#if defined(__SANITIZE_ADDRESS__)
#define KORVEX_OWN_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEX_OWN_ALLOCATIONS 1
#endif
#endif
#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(KORVEX_OWN_ALLOCATIONS)
#define KORVEX_LARGE_PAGES 1
constexpr bool LARGE_PAGES = true;
#else
constexpr bool LARGE_PAGES = false;
#endif
constexpr size_t LARGE_PAGE = size_t{2} << 20;
constexpr size_t STORE_BLOCK = size_t{4} << 20;
// The most spare buffers a store keeps: each take looks through them all, so a program of many
// actions whose buffers fit no later output would otherwise make every take slower. The
// oldest goes first.
constexpr size_t SPARE_MAX = 64;

std::shared_ptr<void> block_from_calloc(size_t bytes) {
    // calloc's alignment of 16 bytes is raised to 64 by asking for 48 more.
    void* raw = std::calloc(bytes + 48, 1);
    if (!raw) return nullptr;
    auto start = (reinterpret_cast<uintptr_t>(raw) + 63) & ~uintptr_t{63};
    return std::shared_ptr<void>(reinterpret_cast<void*>(start), [raw](void*) { std::free(raw); });
}

#if defined(KORVEX_LARGE_PAGES)
std::shared_ptr<void> block_from_large_pages(size_t bytes) {
    // Mapped with a large page's room to spare, so that the block can start on one.
    size_t mapped = bytes + LARGE_PAGE;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = (reinterpret_cast<uintptr_t>(raw) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    void* block = reinterpret_cast<void*>(start);
    madvise(block, bytes, MADV_HUGEPAGE); // a wish: refused, the block is in 4 KB pages
    return std::shared_ptr<void>(block, [raw, mapped](void*) { munmap(raw, mapped); });
}
#endif

} // namespace

std::shared_ptr<void> memory_block_make(size_t bytes) {
    if (bytes == 0) bytes = 1;
#if defined(KORVEX_LARGE_PAGES)
    if (bytes >= LARGE_PAGE) return block_from_large_pages(bytes);
#endif
    return block_from_calloc(bytes);
}

SlotSamples slot_store_take(SlotStore& store, int32_t length, const SpareChoice& usable) {
    if (!LARGE_PAGES) return SlotSamples(new (std::nothrow) double[length]);
    size_t doubles = line_rounded(length);
    SpareBuffer* fit = nullptr;
    for (SpareBuffer& spare : store.spare) {
        if (spare.doubles >= doubles && (!fit || spare.doubles < fit->doubles) && usable(spare)) {
            fit = &spare;
        }
    }
    if (fit) {
        SlotSamples samples(fit->samples, SlotMemory(std::move(fit->block)));
        store.spare.erase(store.spare.begin() + (fit - store.spare.data()));
        return samples;
    }
    size_t bytes = doubles * sizeof(double);
    if (store.size - store.used < bytes) {
        size_t size = std::max(bytes, STORE_BLOCK);
        std::shared_ptr<void> block = memory_block_make(size);
        if (!block) return nullptr;
        store.block = std::move(block);
        store.used = 0;
        store.size = size;
    }
    auto* samples = reinterpret_cast<double*>(static_cast<char*>(store.block.get()) + store.used);
    store.used += bytes;
    return SlotSamples(samples, SlotMemory(store.block));
}

bool slot_store_reuses() {
    return LARGE_PAGES;
}

void slot_store_give_back(SlotStore& store, const SlotSamples& samples, int32_t length,
                          std::vector<int> free_after) {
    // Only buffers cut from a store's blocks hold a share of one; their room is the length
    // they were taken for, rounded to whole lines.
    const std::shared_ptr<void>& block = samples.get_deleter().block;
    if (!LARGE_PAGES || !samples || !block || length <= 0) return;
    if (store.spare.size() == SPARE_MAX) store.spare.erase(store.spare.begin());
    store.spare.push_back({samples.get(), line_rounded(length), block, std::move(free_after)});
}

DelayMemory delay_memory_make() {
    DelayMemory memory;
    memory.block = memory_block_make(size_t{DELAY_LINE_COUNT} * DELAY_LINE_LENGTH * sizeof(double));
    if (!memory.block) throw std::bad_alloc();
    memory.lines = static_cast<double*>(memory.block.get());
    return memory;
}

void delay_memory_lend(DelayMemory& memory, SynthState& state) {
    for (int line = 0; line < DELAY_LINE_COUNT; line++) {
        // Line 1 first: the operations use lines 1 to 8, which then lie together at the start
        // of the block, and line 0 after them.
        int place = line == 0 ? DELAY_LINE_COUNT - 1 : line - 1;
        state.delay_lines[line] = memory.lines + place * DELAY_LINE_LENGTH;
        state.delay_line_written[line] = memory.written[line];
    }
}

void delay_memory_return(DelayMemory& memory, SynthState& state) {
    for (int line = 0; line < DELAY_LINE_COUNT; line++) {
        memory.written[line] = state.delay_line_written[line];
        state.delay_lines[line] = nullptr;
    }
}
