// The exec built-in: replaces the shell by a program.
#include "builtins/exec.h"

#include <cstdio>
#include <vector>

#include "base/messages.h"
#include "base/str_buffer.h"
#include "platform/process.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

namespace vosku {

int cmd_exec(Session&, std::FILE*, ArgList& args) {
    if (args.count < 2) {
        std::FILE* out = open_output(args);
        if (out == nullptr) {
            report(msg_cannot_open_output);
            return 1;
        }
        std::fputs("exec: exec <command-name>\n", out);
        return 0;
    }
    std::vector<StrBuffer> words(static_cast<std::size_t>(args.count - 1));
    std::vector<const char*> argv;
    for (int i = 1; i < args.count; ++i) {
        StrBuffer& word = words[static_cast<std::size_t>(i - 1)];
        copy_argument(args, i, word, copy_plain);
        argv.push_back(word.text);
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    sys_execvp(argv[0], argv.data());
    std::fprintf(stderr, "vosku: exec: %s: bad commandname.\n", argv[0]);
    return 1;
}

} // namespace vosku
