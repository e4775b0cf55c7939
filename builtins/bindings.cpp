// The key-binding built-ins: bindkey, bind and hotkey.
#include "builtins/bindings.h"

#include "base/messages.h"
#include "base/str_buffer.h"
#include "editor/bindings.h"
#include "editor/keysets.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

#include <cstdio>

namespace vosku {
namespace {

constexpr int argument_size = 10000;

} // namespace

int cmd_bindkey(Session&, std::FILE*, ArgList& args) {
    if (args.count < 3) {
        std::FILE* out = open_output(args);
        if (out == nullptr) {
            report(msg_cannot_open_output, "bindkey");
            return 1;
        }
        list_bindings(out);
        std::fflush(out);
        return 0;
    }
    char key_name[argument_size];
    char function_name[argument_size];
    copy_argument(args, 1, SmartPtr(key_name), copy_plain);
    copy_argument(args, 2, SmartPtr(function_name), copy_plain);
    int result = bind_function(key_name, function_name);
    if (result == 2) result = bind_menu_key(key_name, function_name);
    if (result == 1) {
        report(msg_bad_key_name, key_name);
        return 1;
    }
    if (result == 2) {
        report(msg_bad_function_name, function_name);
        return 2;
    }
    return 0;
}

int cmd_bind(Session&, std::FILE*, ArgList& args) {
    if (args.count < 2) {
        std::FILE* out = open_output(args);
        if (out == nullptr) {
            report(msg_cannot_open_output, "bind");
            return 1;
        }
        for (const Keyset& k : keysets())
            std::fprintf(out, "%s\t: %s\n", k.name, k.description);
        std::fflush(out);
        return 0;
    }
    char name[argument_size];
    copy_argument(args, 1, SmartPtr(name), copy_plain);
    if (!install_keyset(name)) {
        report(msg_bad_keyset_name, name);
        return 1;
    }
    return 0;
}

int cmd_hotkey(Session&, std::FILE*, ArgList& args) {
    if (args.count < 3) return 2;
    char key_name[argument_size];
    char command_line[argument_size];
    copy_argument(args, 1, SmartPtr(key_name), copy_plain);
    copy_argument(args, 2, SmartPtr(command_line), copy_plain);
    if (set_hotkey(key_name, command_line) == 1) {
        report(msg_bad_key_name, key_name);
        return 1;
    }
    return 0;
}

} // namespace vosku
