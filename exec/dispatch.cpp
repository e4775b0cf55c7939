// The built-ins exit and rem.
#include "exec/dispatch.h"

#include "base/messages.h"
#include "base/str_buffer.h"
#include "exec/executor.h"
#include "statement/session.h"
#include "statement/arglist.h"

namespace vosku {

namespace {

// A decimal number with an optional sign, taken modulo 256 as an exit status is; false for
// anything else.
bool parse_exit_status(const char* text, int& status) {
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    unsigned value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = (value * 10 + static_cast<unsigned>(*p - '0')) & 0xff;
    if (*p != '\0') return false;
    status = static_cast<int>((negative ? 256 - value : value) & 0xff);
    return true;
}

} // namespace

int cmd_exit(Session& session, std::FILE*, ArgList& args) {
    int& exit_status = session.exit_status;
    exit_status = 0;
    if (args.count < 2) return status_exit;
    StrBuffer word;
    copy_argument(args, 1, word, copy_plain);
    if (!parse_exit_status(word.text, exit_status)) {
        // A script's "exit $code" gone wrong still ends it, as a failure.
        report(msg_bad_parameter, "exit", word.text);
        exit_status = 2;
    }
    return status_exit;
}

int cmd_rem(Session&, std::FILE*, ArgList&) {
    return 0;
}

} // namespace vosku
