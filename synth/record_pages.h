// The decoded records of a plan's actions, kept in pages shared between records: a page of an
// action's record that holds the same bytes as the record before it is not copied again, so an
// action costs the pages its decoding changed (a few hundred bytes) and not a whole record.
#pragma once

#include "synth/action_frame.h"

#include <cstddef>
#include <memory>
#include <vector>

constexpr size_t RECORD_PAGE_BYTES = 256;
constexpr int RECORD_PAGES =
    static_cast<int>((sizeof(ActionFrame) + RECORD_PAGE_BYTES - 1) / RECORD_PAGE_BYTES);

// One kept record: its pages in order (the last one partly used), or null for none.
using RecordPages = const unsigned char* const*;

// Where a plan's records live: pages and page lists cut from chunks that go with the book, and
// the pages of the record kept last, which the next one shares where it is alike.
struct RecordBook {
    std::vector<std::unique_ptr<unsigned char[]>> chunks;
    size_t chunk_used = 0;
    size_t chunk_size = 0;
    RecordPages last = nullptr;
};

// Keeps `record`'s bytes, padding and all; null when there is no memory for them.
RecordPages record_book_keep(RecordBook& book, const ActionFrame& record);
// Copies a kept record into `into`, whole.
void record_book_read(RecordPages pages, ActionFrame& into);
