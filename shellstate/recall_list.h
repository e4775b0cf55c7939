// The recall list: the lines the editor can bring back, newest first, each stored in one block
// with its links.
#pragma once

#include <cstddef>

#include "base/chunk_pool.h"

namespace vosku {

// One recalled line; the text is stored inline after the links.
struct RecallNode {
    RecallNode* older; // null for the oldest
    RecallNode* newer; // null for the newest
    bool pooled;       // a block of the list's pool, freed with the pool, not on its own
    char text[1];      // zero-terminated, allocated to its length
};

class RecallList {
public:
    RecallList() = default;
    ~RecallList();
    RecallList(const RecallList&) = delete;
    RecallList& operator=(const RecallList&) = delete;

    // Puts a new newest node holding `length` bytes of `text`; counts it. 0 or -1.
    int add(const char* text, std::size_t length);

    // Puts a new newest node without counting it. 0, or -1 when memory is short. Such nodes come
    // in numbers (a history file's entries) and are taken from large chunks.
    int push(const char* text);
    // The same for the `length` bytes at `text` (no zero among them).
    int push(const char* text, std::size_t length);

    // A node holding `text` takes the place of the newest one (its links and neighbours); on an
    // empty list it becomes the only node. 0, or -1 (nothing changed) when memory is short.
    int replace_newest(const char* text);

    // Frees every node; the counter is kept.
    void clear();

    const RecallNode* newest() const { return newest_; }
    // Lines put with add.
    long added() const { return added_; }

private:
    RecallNode* newest_ = nullptr;
    long added_ = 0;
    ChunkPool pool_; // the pushed nodes
};

// The shell's one recall list, shared by every editor and by pass 1.
RecallList& recall_list();

} // namespace vosku
