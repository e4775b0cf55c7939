// Copying the words of a statement into the fixed buffers of the small built-ins.
#pragma once

#include <cstddef>

namespace vosku {

class ArgList;

// Copies word `index` of `args` in `mode` (CopyMode) into `buffer` of `size` bytes, terminated;
// a word that does not fit is cut. No such word gives an empty text.
void copy_word(const ArgList& args, int index, char* buffer, std::size_t size, unsigned mode);

// The same for the text from word `index` to the end of the statement (copy_rest).
void copy_rest_of(const ArgList& args, int index, char* buffer, std::size_t size, unsigned mode);

} // namespace vosku
