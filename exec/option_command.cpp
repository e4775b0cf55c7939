// The built-in option: lists the options or switches them.
#include "exec/option_command.h"

#include <cstdio>

#include "base/messages.h"
#include "base/options.h"
#include "statement/arglist.h"

namespace vosku {

int cmd_option(Session&, std::FILE*, ArgList& args) {
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "vosku");
        return 1;
    }
    if (args.count < 2) {
        for (const OptionEntry* entry = option_table; entry->name != nullptr; ++entry)
            std::fprintf(out, "%c%s\n", option_is_on(*entry) ? '+' : '-', entry->name);
        return 0;
    }
    for (int i = 1; i < args.count; ++i) {
        char buffer[10000];
        copy_argument(args, i, SmartPtr(buffer, sizeof buffer), copy_plain);
        const char* name = buffer;
        bool on = true;
        if (*name == '-' || *name == '+') on = *name++ == '+';
        if (set_option(name, on) != 0) {
            std::fprintf(out, "%s : no such option.\n", name);
            return 1;
        }
    }
    return 0;
}

} // namespace vosku
