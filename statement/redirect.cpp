// Redirections: parsing into slots, the canonical form for the command processor, and the output
// stream of a built-in.
#include "statement/redirect.h"

#include <cstring>
#include <string>

#include "base/messages.h"
#include "base/options.h"
#include "base/redirect_target.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "statement/arglist.h"

namespace vosku {

namespace {

// The file the slot's target names, as the command processor reads it.
std::string target_name(const RedirectSlot& slot) {
    return read_shell_target(std::string_view(slot.target, slot.target_length)).name;
}

} // namespace

APIRET RedirectSlot::close_stream() {
    if (stream == nullptr) return NO_ERROR;
    APIRET written = sys_write_status(stream);
    if (flags & pipe) {
        sys_pclose(stream);
    } else if (sys_fclose(stream) != 0 && written == NO_ERROR) {
        written = sys_last_error();
    }
    stream = nullptr;
    return written;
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
    // The target ends where the command processor ends it, so that what the shell checks and
    // opens is what the command processor opens.
    const RedirectTarget target = read_shell_target(p);
    if (target.length == 0) {
        args.cursor = p;
        args.parse_error = -1;
        return -1;
    }
    slot->target = p;
    slot->target_length = static_cast<int>(target.length);
    args.cursor = p + target.length;
    return 0;
}

void check_noclobber(const RedirectSlot& slot) {
    if (!shell_options.noclobber || slot.target == nullptr) return;
    if (slot.flags & (RedirectSlot::append | RedirectSlot::force)) return;
    const std::string name = target_name(slot);
    // The null device is no file that could be overwritten; a symbolic link is there even when
    // what it names is not, and the write would create that file.
    if (!name.empty() && !is_null_device(name.c_str()) && sys_entry_exists(name.c_str()))
        throw Noclobber();
}

void check_noclobber_of_line(const char* line) {
    if (!shell_options.noclobber || line == nullptr) return;
    for (const char* p = line; p != nullptr && *p != '\0';) {
        ArgList statement(p);
        if (statement.parse_statement() < 0) return;
        check_noclobber(statement.redirections[1]);
        check_noclobber(statement.redirections[2]);
        if (statement.separator == sep_end || statement.next == p) return;
        p = statement.next;
    }
}

void append_redirections(const ArgList& args, StrBuffer& out) {
    auto append_target = [&out](const RedirectSlot& slot) {
        const std::string_view typed(slot.target, slot.target_length);
        append_redirect_target(out, typed, read_shell_target(typed));
    };
    const RedirectSlot& in = args.redirections[0];
    if (in.target != nullptr) {
        out.append(" <");
        append_target(in);
    }
    for (int fd = 1; fd <= 2; ++fd) {
        const RedirectSlot& slot = args.redirections[fd];
        if (slot.target != nullptr) {
            check_noclobber(slot);
            out.append(' ');
            out.append(static_cast<char>('0' + fd));
            out.append('>');
            if (slot.flags & RedirectSlot::append) out.append('>');
            append_target(slot);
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
    // The name is never longer than the text it is read from.
    const std::string name = target_name(slot);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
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
        const std::string name = target_name(slot);
        std::fflush(stdout);
        // An append is written with one write when the stream is closed, so that the text of
        // one command is never torn apart by what another process appends at the same time.
        const bool append = (slot.flags & RedirectSlot::append) != 0;
        slot.stream = sys_fopen(name.c_str(), append ? "a1" : "w");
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

namespace {

// A write of a built-in failed: the command, the file when there is one, and the reason.
void report_write_failure(APIRET reason, const char* command, const char* file) {
    const MessageCode code = reason == ERROR_DISK_FULL ? msg_disk_full : msg_cannot_write_output;
    if (file != nullptr)
        report(code, command, file);
    else
        report(code, command);
}

} // namespace

bool close_output(ArgList& args, const char* command, bool standard_output_written) {
    RedirectSlot& slot = args.redirections[1];
    bool written = true;
    if (slot.stream != nullptr) {
        const bool piped = slot.flags & RedirectSlot::pipe;
        const std::string name = piped ? std::string() : target_name(slot);
        const APIRET reason = slot.close_stream();
        // A command that stops reading its input (head, say) loses nothing the user asked for.
        if (reason != NO_ERROR && !(piped && reason == ERROR_BROKEN_PIPE)) {
            report_write_failure(reason, command, piped ? nullptr : name.c_str());
            written = false;
        }
    }
    if (!standard_output_written) return written;
    const APIRET reason = sys_write_status(stdout);
    if (reason != NO_ERROR && reason != ERROR_BROKEN_PIPE) {
        report_write_failure(reason, command, nullptr);
        written = false;
    }
    return written;
}

} // namespace vosku
