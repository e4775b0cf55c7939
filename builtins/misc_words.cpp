// Copying the words of a statement into the fixed buffers of the small built-ins.
#include "builtins/misc_words.h"

#include "base/str_buffer.h"
#include "statement/arglist.h"

namespace vosku {

void copy_word(const ArgList& args, int index, char* buffer, std::size_t size, unsigned mode) {
    copy_argument(args, index, SmartPtr(buffer, static_cast<int>(size)), mode);
}

void copy_rest_of(const ArgList& args, int index, char* buffer, std::size_t size, unsigned mode) {
    copy_rest(args, index, SmartPtr(buffer, static_cast<int>(size)), mode);
}

} // namespace vosku
