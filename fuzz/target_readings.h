// The shell and cmd.exe side by side on one line: the redirection targets the shell's statement
// parser reads (what its built-ins open and noclobber checks), against the targets cmd.exe reads
// in the line the alias pass hands on. Shared by the differential fuzz target and its unit test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/char_tables.h"
#include "base/str_buffer.h"
#include "cmdproc/line_parser.h"
#include "shellstate/aliases.h"
#include "statement/arglist.h"

namespace vosku::fuzz {

// The lead bytes of code page 932 (0x81-0x9F, 0xE0-0xFC), or none.
inline bool lead_of_932(int byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// While it lives, the shell's lead bytes are those of 932 (or none); cmd.exe's table to match.
class LeadTables {
public:
    explicit LeadTables(bool double_bytes) : saved_(dbcs_lead_table) {
        for (int b = 0; b < 256; ++b) {
            const bool lead = double_bytes && lead_of_932(b);
            dbcs_lead_table.entries[b + 128] = lead ? 1 : 0;
            if (b >= 128) dbcs_lead_table.entries[b - 128] = lead ? 1 : 0;
            cmd_.is_lead[b] = lead;
        }
    }
    ~LeadTables() { dbcs_lead_table = saved_; }
    LeadTables(const LeadTables&) = delete;
    LeadTables& operator=(const LeadTables&) = delete;

    const cmdproc::LeadBytes& cmd() const { return cmd_; }

private:
    CharTable saved_;
    cmdproc::LeadBytes cmd_;
};

// The targets of one command: input, output, error.
struct Targets {
    bool given[3] = {};
    std::string name[3];
    bool operator==(const Targets&) const = default;
    void set(int fd, std::string text) {
        given[fd] = true;
        name[fd] = std::move(text);
    }
};

inline std::string describe(const Targets& t) {
    std::string out;
    static const char* const operators[] = {"<", "1>", "2>"};
    for (int fd = 0; fd < 3; ++fd)
        if (t.given[fd]) out += std::string(" ") + operators[fd] + "[" + t.name[fd] + "]";
    return out.empty() ? " none" : out;
}

enum class Reading {
    whole,        // every statement was read
    stopped,      // a redirection lacked its target: the statements before it were read
    incomparable, // a separator pass 5 rewrites for cmd.exe ("&;", "|&") occurs
};

// The shell's reading of `line`: the targets of each statement with words, as its built-ins
// open them and noclobber checks them.
inline Reading shell_targets(const char* line, std::vector<Targets>& out) {
    const char* position = line;
    for (;;) {
        ArgList args(position);
        const int separator = args.parse_statement();
        if (separator < 0) return Reading::stopped;
        if (separator == sep_amp_semi || separator == sep_pipe_both) return Reading::incomparable;
        if (args.count > 0) {
            Targets t;
            for (int fd = 0; fd < 3; ++fd) {
                const RedirectSlot& slot = args.redirections[fd];
                if (slot.target == nullptr) continue;
                std::string name(static_cast<std::size_t>(slot.target_length) + 1, '\0');
                unquote_target(slot, name.data());
                name.resize(std::char_traits<char>::length(name.c_str()));
                t.set(fd, std::move(name));
            }
            out.push_back(std::move(t));
        }
        if (separator == sep_end) return Reading::whole;
        position = args.next;
    }
}

// The targets of the commands in `statements`, an IF's branches read as the commands they hold
// (the shell reads the IF and its first command as one statement, the rest after it). False when
// a group occurs: cmd.exe reads statements inside it that the shell's grammar does not have.
// With `in_if`, the first command counts even without words: the shell's statement has the
// IF's words.
inline bool collect_cmd_targets(const std::vector<cmdproc::Statement>& statements,
                                std::vector<Targets>& out, bool in_if = false) {
    bool first = in_if;
    for (const cmdproc::Statement& statement : statements)
        for (const cmdproc::Command& command : statement.pipeline) {
            if (command.kind == cmdproc::Command::Kind::group) return false;
            if (command.kind == cmdproc::Command::Kind::if_command) {
                if (command.has_else) return false; // ELSE follows a group
                if (!collect_cmd_targets(command.body, out, true)) return false;
                first = false;
                continue;
            }
            bool counts = first || !command.words.empty();
            first = false;
            if (!counts) continue;
            Targets t;
            for (const cmdproc::Redirection& r : command.redirections) {
                if (r.kind == cmdproc::RedirectKind::duplicate) continue;
                t.set(r.fd, r.target);
                if (r.both) t.set(r.fd == 2 ? 1 : 2, r.target);
            }
            out.push_back(std::move(t));
        }
    return true;
}

// cmd.exe's reading of `line`: the targets of each command with words of the statements it
// parsed whole (a later redirection of a descriptor replaces an earlier one). `complete` tells
// whether the whole line parsed; `comparable` is false for a line with a group, whose reading
// the shell's statements do not follow.
inline std::vector<Targets> cmd_targets(std::string_view line, const cmdproc::LeadBytes& lead,
                                        bool& complete, bool& comparable) {
    std::vector<Targets> out;
    const cmdproc::ParsedLine parsed = cmdproc::parse_line(line, lead);
    complete = parsed.error == cmdproc::ParseError::none;
    comparable = collect_cmd_targets(parsed.statements, out);
    return out;
}

// "" when cmd.exe, given the line as the alias pass writes it, reads every target the shell reads
// in `input` (up to its first NUL), with the lead bytes of 932 or without double-byte characters;
// otherwise what differs.
inline std::string target_disagreement(std::string_view input, bool double_bytes) {
    const std::string line(input.substr(0, input.find('\0')));
    LeadTables tables(double_bytes);
    std::vector<Targets> shell;
    const Reading reading = shell_targets(line.c_str(), shell);
    if (reading == Reading::incomparable) return "";
    const HeapString handed = expand_aliases(line.c_str());
    const std::string text = handed ? handed.get() : "";
    bool complete = false;
    bool comparable = true;
    const std::vector<Targets> cmd = cmd_targets(text, tables.cmd(), complete, comparable);
    if (!comparable) return "";
    const std::string where = "{" + line + "} handed on as {" + text + "}: ";
    for (std::size_t i = 0; i < shell.size() && i < cmd.size(); ++i)
        if (!(shell[i] == cmd[i]))
            return where + "command " + std::to_string(i + 1) + ": the shell reads" +
                   describe(shell[i]) + ", cmd.exe" + describe(cmd[i]);
    if (reading == Reading::whole && complete && shell.size() != cmd.size())
        return where + "the shell reads " + std::to_string(shell.size()) + " commands, cmd.exe " +
               std::to_string(cmd.size());
    return "";
}

} // namespace vosku::fuzz
