// The directory stack: a singly linked list of owned paths, most recent first.
#include "session/dir_stack.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vosku {

DirStack::~DirStack() {
    while (head != nullptr)
        pop();
}

DirStack::Node* DirStack::make_node(const char* path) {
    std::size_t length = std::strlen(path);
    auto* node = static_cast<Node*>(std::malloc(offsetof(Node, path) + length + 1));
    if (node == nullptr) return nullptr;
    node->next = nullptr;
    std::memcpy(node->path, path, length + 1);
    return node;
}

bool DirStack::push(const char* path) {
    Node* node = make_node(path);
    if (node == nullptr) return false;
    node->next = head;
    head = node;
    if (tail == nullptr) tail = node;
    ++count;
    return true;
}

bool DirStack::append(const char* path) {
    Node* node = make_node(path);
    if (node == nullptr) return false;
    if (tail == nullptr) {
        head = node;
    } else {
        tail->next = node;
    }
    tail = node;
    ++count;
    return true;
}

void DirStack::pop() {
    if (head == nullptr) return;
    Node* node = head;
    head = node->next;
    if (head == nullptr) tail = nullptr;
    std::free(node);
    --count;
}

void DirStack::rotate() {
    if (head == nullptr || head == tail) return;
    Node* node = head;
    head = node->next;
    node->next = nullptr;
    tail->next = node;
    tail = node;
}

const char* DirStack::at(int position) const {
    if (position < 1) return nullptr;
    Node* node = head;
    for (int i = 1; node != nullptr && i < position; ++i)
        node = node->next;
    return node != nullptr ? node->path : nullptr;
}

bool DirStack::remove(int position) {
    if (position < 1 || head == nullptr) return false;
    if (position == 1) {
        pop();
        return true;
    }
    Node* before = head;
    for (int i = 2; before->next != nullptr && i < position; ++i)
        before = before->next;
    Node* node = before->next;
    if (node == nullptr) return false;
    before->next = node->next;
    if (tail == node) tail = before;
    std::free(node);
    --count;
    return true;
}

} // namespace vosku
