// Keeping and reading records in shared pages.
#include "synth/record_pages.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// Records are kept as bytes and read back as bytes.
static_assert(std::is_trivially_copyable_v<ActionFrame>);

// The smallest chunk book_take cuts, 64 KB; a request larger than this gets a chunk of exactly its
// own rounded size.
constexpr size_t CHUNK_BYTES = size_t{64} << 10;

// Bytes held by page `page`: a full RECORD_PAGE_BYTES for every page but the last, which holds
// what remains (for a 1000-byte record: 256, 256, 256, 232).
size_t page_bytes(int page) {
    return std::min(RECORD_PAGE_BYTES, sizeof(ActionFrame) - page * RECORD_PAGE_BYTES);
}

// `bytes` of the book's chunks, aligned for pointers; null when out of memory.
void* book_take(RecordBook& book, size_t bytes) {
    // Rounds up to a multiple of the pointer alignment (13 becomes 16 when it is 8), so the next
    // page list cut after a page starts aligned.
    bytes = (bytes + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    // The rest of a full chunk is left unused; every chunk lives until the book goes.
    if (book.chunk_size - book.chunk_used < bytes) {
        size_t size = std::max(bytes, CHUNK_BYTES);
        auto chunk = std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size]);
        if (!chunk) return nullptr;
        book.chunks.push_back(std::move(chunk));
        book.chunk_used = 0;
        book.chunk_size = size;
    }
    void* taken = book.chunks.back().get() + book.chunk_used;
    book.chunk_used += bytes;
    return taken;
}

} // namespace

RecordPages record_book_keep(RecordBook& book, const ActionFrame& record) {
    auto* pages = static_cast<const unsigned char**>(book_take(book, RECORD_PAGES * sizeof(void*)));
    if (!pages) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (int p = 0; p < RECORD_PAGES; p++) {
        const unsigned char* page = bytes + p * RECORD_PAGE_BYTES;
        size_t size = page_bytes(p);
        // Compared byte for byte, padding included, with the same page of the record kept last.
        if (book.last && std::memcmp(book.last[p], page, size) == 0) {
            pages[p] = book.last[p];
            continue;
        }
        auto* copy = static_cast<unsigned char*>(book_take(book, size));
        if (!copy) return nullptr;
        std::memcpy(copy, page, size);
        pages[p] = copy;
    }
    // Set only once every page is in place: after a failure the next record is still compared with
    // the last whole one.
    book.last = pages;
    return pages;
}

void record_book_read(RecordPages pages, ActionFrame& into) {
    auto* bytes = reinterpret_cast<unsigned char*>(&into);
    for (int p = 0; p < RECORD_PAGES; p++)
        std::memcpy(bytes + p * RECORD_PAGE_BYTES, pages[p], page_bytes(p));
}
