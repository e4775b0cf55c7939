// Wildcard expansion of a word into sorted file names, the name order of the results, and the
// csh-style path modifiers.
#pragma once

#include <string_view>
#include <vector>

#include "base/str_buffer.h"

namespace vosku {

// The orders an expansion comes in. Name order: two names that both begin with an ASCII digit
// compare naturally (compare_natural), any other pair byte-wise. "7.txt", "10.txt", "a.txt".
enum class NameOrder { bytes, names };

// The names a word holding "*" or "?" stands for, each its directory part followed by a matching
// name, in `order`. Empty when the word has no wildcard, ends in a separator or matches nothing
// (the word then stays as it is). Names beginning with "." only for a pattern that does, and
// never "." or "..".
std::vector<HeapString> expand_wildcards(const char* word, NameOrder order = NameOrder::bytes);

// Reorders an expansion into name order.
void sort_names(std::vector<HeapString>& names);

// The name check after the file system's own selection: POSIX fnmatch rules ("*", "?", "[...]"
// with "!" or "^", "\\" quoting) with ASCII letter case ignored and a double-byte character
// counting as one character, compared exactly.
bool posix_name_match(const char* pattern, const char* name);

// Applies the path modifier `letter` (e, h, r, t in either case) to `text`; the result is a part
// of `text`. False for any other letter.
//   e: extension of the last component with its dot, or empty ("." leading a component is none)
//   h: head, up to and including the last "\\", "/" or ":"; empty without one
//   r: the text without its extension
//   t: tail, after the last "\\", "/" or ":"; the whole text without one
bool apply_modifier(std::string_view text, int letter, std::string_view& result);

} // namespace vosku
