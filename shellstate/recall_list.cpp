// The recall list: one block per line holding its links and its text.
#include "shellstate/recall_list.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/state_registry.h"

namespace vosku {

namespace {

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

int RecallList::push(const char* text, std::size_t length) {
    RecallNode* node = make_node(text, length, &pool_);
    if (node == nullptr) return -1;
    node->older = newest_;
    if (newest_ != nullptr) newest_->newer = node;
    newest_ = node;
    return 0;
}

int RecallList::replace_newest(const char* text) {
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
    pool_.release();
}

namespace {

// The recall list of the process, as the design keeps it: the lines of every editor of the
// session. Never destroyed: the process's exit frees it, and it stays readable to the end.
Lasting<RecallList> recall;

void reset_recall_list() {
    recall->~RecallList();
    new (&*recall) RecallList;
}

std::string describe_recall_list() {
    int count = 0;
    for (const RecallNode* node = recall->newest(); node != nullptr; node = node->older)
        ++count;
    return std::to_string(count) + " lines";
}

const StateRecord recall_record("shellstate/recall_list", StateScope::program, reset_recall_list,
                                describe_recall_list);

} // namespace

RecallList& recall_list() {
    return *recall;
}

} // namespace vosku
