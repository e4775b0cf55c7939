// The directory stack of pushd, popd and dirs: a list of owned paths, most recent first.
#pragma once

namespace vosku {

// The directory stack, most recent first; position 1 is the top.
class DirStack {
public:
    DirStack() = default;
    ~DirStack();
    DirStack(const DirStack&) = delete;
    DirStack& operator=(const DirStack&) = delete;

    // Each returns false when memory for the node cannot be had (nothing changes then).
    bool push(const char* path);        // on top
    bool append(const char* path);      // at the bottom
    void pop();                         // removes the top (nothing when empty)
    void rotate();                      // moves the top to the bottom
    const char* at(int position) const; // position 1.. ; null beyond the stack
    bool remove(int position);          // false when there is no such position
    int size() const { return count; }
    bool empty() const { return head == nullptr; }

private:
    struct Node {
        Node* next;
        char path[1]; // allocated with the room the path needs
    };
    static Node* make_node(const char* path);
    Node* head = nullptr;
    Node* tail = nullptr;
    int count = 0;
};

} // namespace vosku
