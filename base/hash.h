// Fixed-size chained hash tables keyed by text: HashB (untyped values), Hash<T>, HashIterator.
#pragma once

#include <cstdlib>

#include "base/text_span.h"

namespace vosku {

struct HashNode {
    HashNode* next; // following node of the same chain, or null
    char* key;      // the table's own copy of the key, freed with the node
    void* value;    // the caller's value; disposed of only through release()
};

// A chained table with a bucket count fixed at construction. The bucket array is allocated on
// the first successful insert and freed by clear(). Nodes are inserted at the head of their
// chain (unless `append`), keys are never checked for duplicates, and the destructor frees
// nothing (the tables live until the process ends).
class HashB {
public:
    explicit HashB(int bucket_count) noexcept : count(bucket_count > 0 ? bucket_count : 1) {}
    // Disposes of one value for remove()/clear() with the release flag. Does nothing here.
    virtual void release(void* value);
    virtual ~HashB();
    HashB(const HashB&) = delete;
    HashB& operator=(const HashB&) = delete;

    // Adds a node for `key` (copied). 0, or 1 with the table unchanged when memory is short.
    int insert(const char* key, void* value, bool append = false);
    // Exact lookups; the most recently inserted of equal keys wins. An empty span finds nothing.
    void* find(const char* key) const;
    void* find(TextSpan key) const;
    // Lookups ignoring the case of ASCII letters; only for tables whose keys are lower case.
    void* find_nocase(const char* key) const;
    void* find_nocase(TextSpan key) const;
    // find, and the node found moves to the head of its chain, where a remove and an insert of
    // its key would put a new one.
    void* find_to_front(const char* key) noexcept;
    // Removes the first node whose key equals `key` exactly, releasing its value when asked.
    // 0 when a node was removed, 1 when there was none.
    int remove(const char* key, bool release_value);
    int remove(TextSpan key, bool release_value);
    // Removes every node (releasing values when asked) and frees the bucket array.
    void clear(bool release_value);

    int bucket_count() const noexcept { return count; }
    // Sum of the bytes (unsigned), up to a NUL or `limit` bytes, modulo the bucket count.
    int bucket_index(const char* bytes, int limit) const noexcept;
    // The same with 'A'..'Z' counted as their lower-case letters.
    int bucket_index_nocase(const char* bytes, int limit) const noexcept;

private:
    friend class HashIterator;
    HashNode* find_node(const char* key) const noexcept;
    HashNode* find_node(TextSpan key) const noexcept;
    // Takes node out of the chain of bucket and frees it (and its value when asked).
    void unlink_node(int bucket, HashNode* node, bool release_value);
    int span_bucket(TextSpan key) const noexcept;

    HashNode** buckets = nullptr; // one chain head per bucket; null until the first insert
    int count;                    // bucket count, never changed
};

// How Hash<T> disposes of a value: free() of the record, which suits records held in one
// malloc'd block. A record type that owns further blocks declares, beside the record, an
// overload `void release_hash_value(Record* value)` in namespace vosku; it is found by
// argument-dependent lookup and wins over this template.
template <class T> void release_hash_value(T* value) {
    std::free(value);
}

// A HashB whose values are T records.
template <class T> class Hash : public HashB {
public:
    explicit Hash(int bucket_count) noexcept : HashB(bucket_count) {}
    void release(void* value) override { release_hash_value(static_cast<T*>(value)); }

    int insert(const char* key, T* value, bool append = false) {
        return HashB::insert(key, value, append);
    }
    T* find(const char* key) const { return static_cast<T*>(HashB::find(key)); }
    T* find(TextSpan key) const { return static_cast<T*>(HashB::find(key)); }
    T* find_nocase(const char* key) const { return static_cast<T*>(HashB::find_nocase(key)); }
    T* find_nocase(TextSpan key) const { return static_cast<T*>(HashB::find_nocase(key)); }
    T* find_to_front(const char* key) noexcept {
        return static_cast<T*>(HashB::find_to_front(key));
    }
};

// Walks a table in ascending bucket index, each chain from its head. Must not outlive a change
// of the table.
class HashIterator {
public:
    // Positions on the first node (or at the end for an empty or unallocated table).
    explicit HashIterator(const HashB& table) noexcept;
    // Advances to the following node; node() is null when the walk is over.
    void next() noexcept;
    HashNode* node() const noexcept { return current; }

private:
    void scan_from(int bucket) noexcept;

    const HashB& table;
    HashNode* current = nullptr;
    int index = 0;
};

} // namespace vosku
