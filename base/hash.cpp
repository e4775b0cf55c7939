// HashB: bucket indexes, insert, exact and case-insensitive lookups, remove, clear, iteration.
#include "base/hash.h"

#include <cstring>

#include "base/text.h"

namespace vosku {

namespace {

// Stores copied keys and caller's values in singly linked chains, one per bucket, the bucket being
// the byte sum of the key modulo the bucket count. Insert, lookups and removes must derive it with
// the same 1000-byte limit, or a long key would be sought in another chain than the one it was put
// in. The bucket array is null before the first insert and after clear, so lookups test it before
// indexing. HashIterator follows the live chains without a copy, so it holds pointers that a
// remove or clear makes stale.
constexpr int key_hash_limit = 1000;

// True when the NUL-terminated key equals the span's bytes and ends there.
bool span_equals(const char* key, TextSpan span) {
    // strncmp stops at a NUL common to both sides, so a key "ab" compares equal to a five-byte
    // span "ab\0cd". The memchr test rejects such a span before key[span.length] is read, which
    // would lie past the end of the key.
    return std::strncmp(key, span.text, static_cast<std::size_t>(span.length)) == 0 &&
           std::memchr(span.text, '\0', static_cast<std::size_t>(span.length)) == nullptr &&
           key[span.length] == '\0';
}

} // namespace

void HashB::release(void*) {}

HashB::~HashB() = default;

// With 10 buckets "ab" gives 97 + 98 = 195, so bucket 5. "ba" lands there too, which is why
// lookups still compare the whole key.
int HashB::bucket_index(const char* bytes, int limit) const noexcept {
    unsigned sum = 0;
    for (int i = 0; i < limit && bytes[i] != '\0'; ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    return static_cast<int>(sum % static_cast<unsigned>(count));
}

// "AB" sums to 195 like "ab", so it reaches the chain where insert put the lower-case key.
int HashB::bucket_index_nocase(const char* bytes, int limit) const noexcept {
    unsigned sum = 0;
    for (int i = 0; i < limit && bytes[i] != '\0'; ++i)
        sum += ascii_lower(static_cast<unsigned char>(bytes[i]));
    return static_cast<int>(sum % static_cast<unsigned>(count));
}

// On failure the value is not released and stays with the caller.
int HashB::insert(const char* key, void* value, bool append) {
    if (key == nullptr) return 1;
    if (buckets == nullptr) {
        // calloc leaves each chain head null, that is, an empty chain.
        buckets = static_cast<HashNode**>(
            std::calloc(static_cast<std::size_t>(count), sizeof(HashNode*)));
        if (buckets == nullptr) return 1;
    }
    int bucket = bucket_index(key, key_hash_limit);
    auto* node = static_cast<HashNode*>(std::malloc(sizeof(HashNode)));
    if (node == nullptr) return 1;
    std::size_t size = std::strlen(key) + 1;
    node->key = static_cast<char*>(std::malloc(size));
    if (node->key == nullptr) {
        std::free(node);
        return 1;
    }
    std::memcpy(node->key, key, size);
    node->value = value;
    node->next = nullptr;
    // link addresses the pointer to be changed, the bucket head or the last node's next, so an
    // empty chain needs no case of its own.
    HashNode** link = &buckets[bucket];
    if (append)
        while (*link != nullptr)
            link = &(*link)->next;
    else
        node->next = *link;
    *link = node;
    return 0;
}

int HashB::span_bucket(TextSpan key) const noexcept {
    // A span indexes as its NUL-terminated copy would: at most the first 1000 bytes count.
    return bucket_index(key.text, key.length < key_hash_limit ? key.length : key_hash_limit);
}

HashNode* HashB::find_node(const char* key) const noexcept {
    if (buckets == nullptr || key == nullptr) return nullptr;
    for (HashNode* node = buckets[bucket_index(key, key_hash_limit)]; node; node = node->next)
        if (node->key[0] == key[0] && std::strcmp(node->key, key) == 0) return node;
    return nullptr;
}

HashNode* HashB::find_node(TextSpan key) const noexcept {
    // An empty key can be inserted, but only the NUL-terminated overload finds it.
    if (buckets == nullptr || key.length <= 0 || key.text == nullptr) return nullptr;
    for (HashNode* node = buckets[span_bucket(key)]; node; node = node->next)
        if (node->key[0] == key.text[0] && span_equals(node->key, key)) return node;
    return nullptr;
}

void* HashB::find(const char* key) const {
    HashNode* node = find_node(key);
    return node != nullptr ? node->value : nullptr;
}

void* HashB::find(TextSpan key) const {
    HashNode* node = find_node(key);
    return node != nullptr ? node->value : nullptr;
}

void* HashB::find_to_front(const char* key) noexcept {
    HashNode* node = find_node(key);
    if (node == nullptr) return nullptr;
    HashNode** head = &buckets[bucket_index(key, key_hash_limit)];
    // In a chain A, B, C, finding C gives C, A, B: the others keep their order.
    if (*head != node) {
        HashNode** link = head;
        while (*link != node)
            link = &(*link)->next;
        *link = node->next;
        node->next = *head;
        *head = node;
    }
    return node->value;
}

void* HashB::find_nocase(const char* key) const {
    if (buckets == nullptr || key == nullptr) return nullptr;
    // Only the sought key is folded here; a stored key starting with a capital fails the
    // first-byte test.
    char first = ascii_lower(key[0]);
    for (HashNode* node = buckets[bucket_index_nocase(key, key_hash_limit)]; node;
         node = node->next)
        if (node->key[0] == first && equal_ascii_nocase(node->key, key)) return node->value;
    return nullptr;
}

void* HashB::find_nocase(TextSpan key) const {
    if (buckets == nullptr || key.length <= 0 || key.text == nullptr) return nullptr;
    char first = ascii_lower(key.text[0]);
    for (HashNode* node = buckets[bucket_index_nocase(
             key.text, key.length < key_hash_limit ? key.length : key_hash_limit)];
         node; node = node->next)
        if (node->key[0] == first &&
            equal_ascii_nocase(node->key, {key.text, static_cast<std::size_t>(key.length)}))
            return node->value;
    return nullptr;
}

// The node must be in this bucket's chain, as the search for its link has no test for the chain's
// end.
void HashB::unlink_node(int bucket, HashNode* node, bool release_value) {
    HashNode** link = &buckets[bucket];
    while (*link != node)
        link = &(*link)->next;
    *link = node->next;
    if (release_value) release(node->value);
    std::free(node->key);
    std::free(node);
}

int HashB::remove(const char* key, bool release_value) {
    HashNode* node = find_node(key);
    if (node == nullptr) return 1;
    // The bucket is computed before the node is freed, so key may point at the node's own text.
    unlink_node(bucket_index(key, key_hash_limit), node, release_value);
    return 0;
}

int HashB::remove(TextSpan key, bool release_value) {
    HashNode* node = find_node(key);
    if (node == nullptr) return 1;
    unlink_node(span_bucket(key), node, release_value);
    return 0;
}

void HashB::clear(bool release_value) {
    if (buckets == nullptr) return;
    for (int i = 0; i < count; ++i) {
        HashNode* node = buckets[i];
        while (node != nullptr) {
            // Read before the node is freed, since the link goes with it.
            HashNode* next = node->next;
            if (release_value) release(node->value);
            std::free(node->key);
            std::free(node);
            node = next;
        }
    }
    std::free(buckets);
    // Null makes the table empty but usable: the next insert allocates the array again.
    buckets = nullptr;
}

HashIterator::HashIterator(const HashB& walked) noexcept : table(walked) {
    scan_from(0);
}

void HashIterator::scan_from(int bucket) noexcept {
    // Stays null when no filled bucket is left, which marks the end of the walk.
    current = nullptr;
    if (table.buckets == nullptr) return;
    for (index = bucket; index < table.count; ++index)
        if (table.buckets[index] != nullptr) {
            current = table.buckets[index];
            return;
        }
}

void HashIterator::next() noexcept {
    if (current == nullptr) return;
    // With only buckets 0 and 3 filled, the last node of 0 leads to a scan from 1 that stops at 3.
    if (current->next != nullptr)
        current = current->next;
    else
        scan_from(index + 1);
}

} // namespace vosku
