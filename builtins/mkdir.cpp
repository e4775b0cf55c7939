// The md/mkdir and rd/rmdir built-ins.
#include "builtins/mkdir.h"

#include <cstring>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/str_buffer.h"
#include "builtins/misc_words.h"
#include "platform/files.h"
#include "statement/arglist.h"

namespace vosku {

namespace {

constexpr std::size_t path_room = 260; // a path has at most 259 bytes

// Runs `operation` on each word from 1 on; at the first failure calls `fail` and returns 1. A
// path longer than 259 bytes (after its trailing separator is dropped) fails as it stands:
// cutting it would create or remove a directory of another name.
template <typename Operation, typename Failure>
int for_each_directory(ArgList& args, Operation operation, Failure fail) {
    for (int i = 1; i < args.count; ++i) {
        char path[path_room + 2]; // room to see that a word is too long
        copy_word(args, i, path, sizeof path, copy_plain);
        strip_trailing_separator(path);
        if (std::strlen(path) >= path_room) {
            StrBuffer whole; // the message names the path as given
            copy_argument(args, i, whole, copy_plain);
            fail(whole.text);
            return 1;
        }
        if (operation(path) != NO_ERROR) {
            fail(path);
            return 1;
        }
    }
    return 0;
}

} // namespace

void strip_trailing_separator(char* path) {
    unsigned char* p = reinterpret_cast<unsigned char*>(path);
    unsigned char* last = nullptr;
    while (*p != 0) {
        last = p;
        p += is_lead_byte(*p) && p[1] != 0 ? 2 : 1;
    }
    if (last != nullptr && (*last == '\\' || *last == '/') && last + 1 == p) *last = '\0';
}

int cmd_mkdir(Session&, std::FILE*, ArgList& args) {
    return for_each_directory(
        args, [](const char* path) { return sys_mkdir(path); },
        [](const char* path) { report(msg_cannot_make_dir, path); });
}

int cmd_rmdir(Session&, std::FILE*, ArgList& args) {
    return for_each_directory(
        args, [](const char* path) { return sys_rmdir(path); },
        [](const char* path) { report(msg_cannot_remove, "vosku", "rmdir", path); });
}

} // namespace vosku
