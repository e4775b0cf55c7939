// Redirections: parsing into slots, the canonical form for the command processor, and the output
// stream of a built-in.
#include "statement/redirect.h"

#include <cstring>
#include <memory>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "statement/arglist.h"

namespace vosku {

namespace {

bool at_separator(const char* p) {
    return *p == '\0' || *p == '&' || *p == '|';
}

} // namespace

void RedirectSlot::close_stream() {
    if (stream == nullptr) return;
    if (flags & pipe)
        sys_pclose(stream);
    else
        sys_fclose(stream);
    stream = nullptr;
}

void RedirectSlot::reset() {
    close_stream();
    flags = 0;
    duplicate = no_duplicate;
    target_length = 0;
    target = nullptr;
}

int parse_redirection(ArgList& args) {
    const char* p = args.cursor;
    int fd = 1;
    if (*p == '1' || *p == '2') fd = *p++ - '0';
    RedirectSlot* slot;
    if (*p == '<') {
        fd = 0;
        slot = &args.redirections[0];
        ++p;
    } else {
        // Only "<", ">", "1>" and "2>" reach this point.
        slot = &args.redirections[fd];
        ++p;
        if (*p == '>') {
            slot->flags |= RedirectSlot::append;
            ++p;
        }
        if (*p == '&') {
            ++p;
            if (*p >= '0' && *p <= '9') {
                slot->duplicate = static_cast<unsigned char>(*p - '0');
                args.cursor = p + 1;
                return 0;
            }
            // ">&file": output and errors both go to the file.
            if (fd == 1) args.redirections[2].duplicate = 1;
            if (fd == 2) args.redirections[1].duplicate = 2;
        }
        if (*p == '!') {
            slot->flags |= RedirectSlot::force;
            ++p;
        }
    }
    while (is_blank(*p))
        ++p;
    if (at_separator(p)) {
        args.cursor = p;
        args.parse_error = -1;
        return -1;
    }
    // The target runs to a blank outside quotes. An unquoted separator also ends it, so that
    // ">x|sort" means what the command processor makes of the canonical form.
    const char* start = p;
    QuoteCursor walk(start, {.single_quotes = option_single_quote != 0, .carets = true});
    for (; !walk.at_end(); walk.step()) {
        const char c = walk.byte();
        if (!walk.quoted() && !walk.escaped() && (is_blank(c) || c == '&' || c == '|')) break;
    }
    p = walk.position();
    slot->target = start;
    slot->target_length = static_cast<int>(p - start);
    args.cursor = p;
    return 0;
}

void append_redirections(const ArgList& args, StrBuffer& out) {
    const RedirectSlot& in = args.redirections[0];
    if (in.target != nullptr) {
        out.append(" <");
        out.append(in.target, in.target_length);
    }
    for (int fd = 1; fd <= 2; ++fd) {
        const RedirectSlot& slot = args.redirections[fd];
        if (slot.target != nullptr) {
            if (option_noclobber && !(slot.flags & (RedirectSlot::append | RedirectSlot::force))) {
                std::unique_ptr<char[]> name(new char[slot.target_length + 1]);
                std::memcpy(name.get(), slot.target, slot.target_length);
                name[slot.target_length] = '\0';
                // The null device is no file that could be overwritten.
                if (!is_null_device(name.get()) && sys_access(name.get(), access_exists) == 0)
                    throw Noclobber();
            }
            out.append(' ');
            out.append(static_cast<char>('0' + fd));
            out.append('>');
            if (slot.flags & RedirectSlot::append) out.append('>');
            out.append(slot.target, slot.target_length);
            out.append(' ');
        }
        if (slot.duplicate != RedirectSlot::no_duplicate) {
            out.append(' ');
            out.append(static_cast<char>('0' + fd));
            out.append(">&");
            out.append(static_cast<char>('0' + slot.duplicate));
            out.append(' ');
        }
    }
}

void unquote_target(const RedirectSlot& slot, char* buffer) {
    const char* p = slot.target;
    const char* end = p + slot.target_length;
    char* out = buffer;
    while (p < end) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            if (p + 1 < end && p[1] == '"') {
                *out++ = '"';
                p += 2;
            } else {
                ++p;
            }
        } else if (is_lead_byte(c) && p + 1 < end) {
            *out++ = *p++;
            *out++ = *p++;
        } else {
            *out++ = *p++;
        }
    }
    *out = '\0';
}

std::FILE* open_output(ArgList& args) {
    RedirectSlot& slot = args.redirections[1];
    // Opened already (before the built-in ran, or by an earlier call): the same stream, so that
    // a file is not truncated twice nor a pipe's command started twice.
    if (slot.stream != nullptr) return slot.stream;
    if (!slot.empty()) {
        if (args.separator == sep_pipe) {
            report(msg_ambiguous_redirect);
            return nullptr;
        }
        // Keep the target across the reset: only the stream is dropped.
        slot.close_stream();
        slot.flags &= static_cast<unsigned char>(~RedirectSlot::pipe);
        if (slot.target == nullptr) return nullptr; // "1>&2": no file name to open
        std::unique_ptr<char[]> name(new char[slot.target_length + 1]);
        unquote_target(slot, name.get());
        std::fflush(stdout);
        slot.stream = sys_fopen(name.get(), (slot.flags & RedirectSlot::append) ? "a" : "w");
        return slot.stream;
    }
    if (args.separator == sep_pipe || args.separator == sep_pipe_both) {
        std::fflush(stdout);
        slot.stream = sys_popen(args.next, "w");
        if (slot.stream != nullptr) slot.flags |= RedirectSlot::pipe;
        return slot.stream;
    }
    return stdout;
}

} // namespace vosku
