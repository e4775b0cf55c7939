// The recall list: nodes from one pool, pointing at their texts.
#include "shellstate/recall_list.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/state_registry.h"

namespace vosku {

namespace {

// A copy of `length` bytes at `text`, terminated, from the heap; null when memory is short.
char* heap_text(const char* text, std::size_t length) {
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void drop_text(RecallNode* node) {
    if (node->owned) std::free(const_cast<char*>(node->text));
}

} // namespace

RecallList::~RecallList() {
    clear();
}

RecallNode* RecallList::link_new(const char* text, bool owned) {
    auto* node = static_cast<RecallNode*>(pool_.allocate(sizeof(RecallNode)));
    if (node == nullptr) return nullptr;
    node->older = newest_;
    node->newer = nullptr;
    node->text = text;
    node->owned = owned;
    if (newest_ != nullptr) newest_->newer = node;
    newest_ = node;
    return node;
}

int RecallList::add(const char* text, std::size_t length) {
    // A typed line is replaced by its substituted form soon after: a heap copy that goes then.
    char* copy = heap_text(text, length);
    if (copy == nullptr) return -1;
    if (link_new(copy, true) == nullptr) {
        std::free(copy);
        return -1;
    }
    ++added_;
    return 0;
}

int RecallList::push(const char* text) {
    return push(text, std::strlen(text));
}

int RecallList::push(const char* text, std::size_t length) {
    auto* copy = static_cast<char*>(pool_.allocate(length + 1));
    if (copy == nullptr) return -1;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return link_new(copy, false) != nullptr ? 0 : -1;
}

int RecallList::push_kept(const char* text) {
    return link_new(text, false) != nullptr ? 0 : -1;
}

int RecallList::replace(const char* text, bool owned) {
    if (newest_ == nullptr) {
        if (link_new(text, owned) == nullptr) return -1;
        ++replaced_;
        return 0;
    }
    ++replaced_;
    drop_text(newest_);
    newest_->text = text;
    newest_->owned = owned;
    return 0;
}

int RecallList::replace_newest(const char* text) {
    char* copy = heap_text(text, std::strlen(text));
    if (copy == nullptr) return -1;
    if (replace(copy, true) != 0) {
        std::free(copy);
        return -1;
    }
    return 0;
}

int RecallList::replace_newest_kept(const char* text) {
    return replace(text, false);
}

void RecallList::clear() {
    for (RecallNode* node = newest_; node != nullptr; node = node->older)
        drop_text(node);
    newest_ = nullptr;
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
