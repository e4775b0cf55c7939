// The set built-in and the environment and path-list helpers it uses.
#pragma once

#include <cstdio>

#include <cstdint>
#include <string>
#include <unordered_set>

#include "base/str_buffer.h"

namespace vosku {

class ArgList;
struct Session;

// One piece of a path list.
struct PathItem {
    PathItem* next;
    std::int32_t length;
    char text[1]; // `length` bytes and a terminator (the block is allocated to fit)
};

// The list that "set NAME+=value" merges; it owns its items.
struct PathList {
    PathItem* first = nullptr;
    std::int32_t total = 0;   // sum of length + 1 over the items: the room the joined text needs
    PathItem** tail = &first; // where the next item is linked
    std::unordered_set<std::string> folded; // the items with ASCII letters in lower case

    PathList() = default;
    ~PathList();
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;
};

// Appends a copy of text[0..length) unless an item equal ignoring ASCII case exists already.
// Returns 0 (added), 1 (already there) or -1 (out of memory).
[[nodiscard]] int add_unique(PathList& list, const char* text, int length);

// Cuts `text` at each `separator` byte (double-byte characters stepped over), drops empty pieces
// and passes each piece to add_unique in order.
void split(PathList& list, const char* text, char separator);

// Appends the items to `out` with `separator` between two of them. An item beginning with "~"
// becomes HOME followed by the rest of the item (with "..\" between them unless that rest starts
// with "/" or "\"), when HOME has a value.
void join(const PathList& list, StrBuffer& out, char separator);

// Upper-cases `name` (ASCII letters; double-byte characters unchanged) and sets NAME=value in the
// process environment, or removes NAME when value is null or empty.
void set_environment(const char* name, const char* value);

// The built-in set: environment variables, with path-list merging.
int cmd_set(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
