// The error stream of a built-in, pointed at the statement's error redirection while it runs.
#include "statement/error_stream.h"

#include <cstdio>
#include <memory>

#include "base/messages.h"
#include "platform/files.h"
#include "platform/pipeline.h"
#include "platform/text_streams.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

namespace vosku {

namespace {

// The stream the statement's errors go to; stderr when they stay where they are, null (after
// the message) when it cannot be opened.
std::FILE* error_target(ArgList& args) {
    RedirectSlot& slot = args.redirections[2];
    // "2>&1", ">&file", "|&": the errors go with the output. A later "2>&1" wins over an earlier
    // "2>file", as the command processor reads the canonical form.
    if (slot.duplicate == 1 || args.separator == sep_pipe_both) {
        std::FILE* out = open_output(args);
        if (out == nullptr) report(msg_cannot_open_output, "vosku");
        return out;
    }
    if (slot.duplicate != RedirectSlot::no_duplicate && slot.duplicate != 2) {
        report(msg_cannot_open_output, "vosku"); // no other descriptor is open for a statement
        return nullptr;
    }
    if (slot.target == nullptr) return stderr;
    std::unique_ptr<char[]> name(new char[slot.target_length + 1]);
    unquote_target(slot, name.get());
    slot.close_stream();
    slot.stream = sys_fopen(name.get(), (slot.flags & RedirectSlot::append) ? "a" : "w");
    if (slot.stream == nullptr) report(msg_cannot_open_output, "vosku");
    return slot.stream;
}

} // namespace

ErrorStream::ErrorStream(ArgList& args) {
    RedirectSlot& slot = args.redirections[2];
    const bool redirected = !slot.empty() || args.separator == sep_pipe_both;
    if (!redirected) return;
    // A pipe into the rest of the line is started first, so that the command reading it keeps
    // the shell's own error stream (and never holds its own input open through descriptor 2).
    if ((args.separator == sep_pipe || args.separator == sep_pipe_both) &&
        args.redirections[1].empty())
        open_output(args);
    std::FILE* target = error_target(args);
    if (target == nullptr) {
        ok_ = false;
        return;
    }
    if (target == stderr) return;
    std::fflush(nullptr);
    saved_ = save_descriptor(2);
    if (saved_ < 0 || !move_descriptor(sys_fileno(target), 2)) {
        // No descriptor left to keep the old one in: it stays as it is, and the built-in with it.
        if (saved_ >= 0) close_descriptor(saved_);
        saved_ = -1;
        report(msg_cannot_open_output, "vosku");
        ok_ = false;
        return;
    }
    moved_ = true;
}

ErrorStream::~ErrorStream() {
    if (!moved_) return;
    std::fflush(nullptr);
    restore_descriptor(saved_, 2);
}

} // namespace vosku
