// The recall list: one block per line holding its links and its text.
#include "shellstate/recall_list.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vosku {

namespace {

// The size runs from the offset of `text`, not sizeof, so a 2-byte line takes that offset plus 3
// bytes, the last for the zero. Both links start null; the caller ties the node in.
RecallNode* make_node(const char* text, std::size_t length, ChunkPool* pool = nullptr) {
    const std::size_t size = offsetof(RecallNode, text) + length + 1;
    auto* node =
        static_cast<RecallNode*>(pool != nullptr ? pool->allocate(size) : std::malloc(size));
    if (node == nullptr) return nullptr;
    node->older = nullptr;
    node->newer = nullptr;
    node->pooled = pool != nullptr;
    std::memcpy(node->text, text, length);
    node->text[length] = '\0';
    return node;
}

// A pooled node's memory stays taken until clear() releases the whole pool.
void release_node(RecallNode* node) {
    if (!node->pooled) std::free(node);
}

} // namespace

RecallList::~RecallList() {
    clear();
}

int RecallList::add(const char* text, std::size_t length) {
    RecallNode* node = make_node(text, length);
    if (node == nullptr) return -1;
    node->older = newest_;
    if (newest_ != nullptr) newest_->newer = node;
    newest_ = node;
    ++added_;
    return 0;
}

int RecallList::push(const char* text) {
    return push(text, std::strlen(text));
}

// Links as add does, but from the pool and with `added_` left alone.
int RecallList::push(const char* text, std::size_t length) {
    RecallNode* node = make_node(text, length, &pool_);
    if (node == nullptr) return -1;
    node->older = newest_;
    if (newest_ != nullptr) newest_->newer = node;
    newest_ = node;
    return 0;
}

int RecallList::replace_newest(const char* text) {
    // Made before the old node is touched, so a failure leaves the list as it was. It comes from
    // malloc even when it replaces a pooled node, so repeated replacements don't pile up in the
    // pool.
    RecallNode* node = make_node(text, std::strlen(text));
    if (node == nullptr) return -1;
    RecallNode* old = newest_;
    if (old != nullptr) {
        node->older = old->older;
        node->newer = old->newer;
        if (old->older != nullptr) old->older->newer = node;
        release_node(old);
    }
    newest_ = node;
    return 0;
}

void RecallList::clear() {
    while (newest_ != nullptr) {
        RecallNode* older = newest_->older;
        release_node(newest_);
        newest_ = older;
    }
    // Must follow the loop, which still reads the links and `pooled` flags of nodes inside the
    // pool.
    pool_.release();
}

RecallList& recall_list() {
    // Never destroyed: the process's exit frees it, and it stays readable to the end.
    static RecallList* list = new RecallList;
    return *list;
}

} // namespace vosku
