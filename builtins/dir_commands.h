// The directory commands (cd, cds, chdir, pwd, pushd, popd, dirs), the directory that was current
// before the last change, the directory stack and the CWD variable.
#pragma once

#include <cstdio>

#include <cstddef>

namespace vosku {

class ArgList;

// Search flags of cd_core.
inline constexpr unsigned CD_PATH = 1;            // try the entries of CDPATH after a failure
inline constexpr unsigned CD_SHORT_SUBSTRING = 2; // abbreviated components under CDSHORT, prefix
                                                  // then substring
inline constexpr unsigned CD_SHORT_PREFIX = 4;    // as above, prefix only
inline constexpr unsigned CD_PREVIOUS = 8;        // the target is previous_directory

// Changes drive (when `path` has one, which must exist: else error 0 with prefix `path`) and
// directory; sets CWD on success. 0 on success, else the reason (ERROR_ACCESS_DENIED,
// ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE...).
[[nodiscard]] int change_dir(const char* path);

// The cd search over the arguments of `args` (options -p -s -t -, directory words) with `flags`
// preset; reports its own errors. 0 or -1.
int cd_core(ArgList& args, unsigned flags);

// Lists the current directory and the stack to open_output(args), paths under HOME in "~" form;
// verbose: one numbered line each. 0, or 1 when there is no output stream (error 13 reported).
int print_dir_stack(ArgList& args, bool verbose);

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

// The shell's one directory stack.
DirStack& dir_stack();

// The built-ins cd, cds and chdir.
int cmd_cd(std::FILE* source, ArgList& args);
// The built-in dirs: lists the directory stack.
int cmd_dirs(std::FILE* source, ArgList& args);
// The built-in pwd: writes the current directory.
int cmd_pwd(std::FILE* source, ArgList& args);
// The built-in pushd.
int cmd_pushd(std::FILE* source, ArgList& args);
// The built-in popd.
int cmd_popd(std::FILE* source, ArgList& args);

} // namespace vosku
