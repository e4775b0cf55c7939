// The recall list: the lines the editor can bring back, newest first. The nodes come from one
// pool; a node's text is either kept elsewhere for as long as the list lives (a history entry,
// which is then stored once for both lists) or a copy of the list's own.
#pragma once

#include <cstddef>

#include "base/chunk_pool.h"

namespace vosku {

// One recalled line.
struct RecallNode {
    RecallNode* older; // null for the oldest
    RecallNode* newer; // null for the newest
    const char* text;  // zero-terminated
    bool owned;        // text is the list's own copy, freed when the node's text changes
};

class RecallList {
public:
    RecallList() = default;
    ~RecallList();
    RecallList(const RecallList&) = delete;
    RecallList& operator=(const RecallList&) = delete;

    // Puts a new newest node holding `length` bytes of `text`; counts it. 0 or -1.
    int add(const char* text, std::size_t length);

    // Puts a new newest node holding a copy of `text` without counting it. 0, or -1 when memory
    // is short.
    int push(const char* text);
    // The same for the `length` bytes at `text` (no zero among them).
    int push(const char* text, std::size_t length);
    // The same for a text that stays where it is, unchanged, while the list lives: the node
    // points at it, nothing is copied.
    int push_kept(const char* text);

    // `text` takes the place of the newest node's text (its links and neighbours stay); on an
    // empty list a node holding it becomes the only node. 0, or -1 (nothing changed) when memory
    // is short. replace_newest copies the text; replace_newest_kept points at a text that stays
    // where it is, unchanged, while the list lives.
    int replace_newest(const char* text);
    int replace_newest_kept(const char* text);

    // Frees every node; the counter is kept.
    void clear();

    const RecallNode* newest() const { return newest_; }
    // Lines put with add.
    long added() const { return added_; }
    // Times the newest text was replaced.
    long replaced() const { return replaced_; }

private:
    RecallNode* link_new(const char* text, bool owned);
    int replace(const char* text, bool owned);

    RecallNode* newest_ = nullptr;
    long added_ = 0;
    long replaced_ = 0;
    ChunkPool pool_; // the nodes and the copies pushed
};

// The shell's one recall list, shared by every editor and by pass 1.
RecallList& recall_list();

} // namespace vosku
