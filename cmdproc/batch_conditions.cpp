// IF and FOR: a command run when a condition holds, and a command run for each name of a set.
// Both take the rest of their line as typed and run the command part as a line of its own.
#include "cmdproc/batch.h"
#include "cmdproc/file_patterns.h"
#include "cmdproc/internal_commands.h"
#include "cmdproc/processor.h"

#include "base/text.h"

#include <string>
#include <vector>

namespace vosku::cmdproc {

namespace {

void skip_blanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && is_blank(text[pos]))
        ++pos;
}

// The word `name` (case ignored) at pos, followed by a blank or the end: skips it and the
// blanks after it.
bool take_keyword(std::string_view text, std::size_t& pos, std::string_view name) {
    if (text.size() - pos < name.size() || !equal_ascii_nocase(text.substr(pos, name.size()), name))
        return false;
    std::size_t after = pos + name.size();
    if (after < text.size() && !is_blank(text[after])) return false;
    pos = after;
    skip_blanks(text, pos);
    return true;
}

// One word of a condition: `typed` keeps its quotes (IF compares it so), `plain` has them
// removed (a file name). Outside quotes a caret makes the next byte literal; a double-byte
// character is taken whole.
struct ConditionWord {
    std::string typed;
    std::string plain;
};

ConditionWord read_word(std::string_view text, std::size_t& pos, bool stop_at_equals,
                        const LeadBytes& lead) {
    ConditionWord word;
    bool quoted = false;
    while (pos < text.size()) {
        char c = text[pos];
        if (!quoted && is_blank(c)) break;
        if (!quoted && stop_at_equals && c == '=' && pos + 1 < text.size() && text[pos + 1] == '=')
            break;
        if (c == '"') {
            quoted = !quoted;
            word.typed += c;
            ++pos;
            continue;
        }
        if (!quoted && c == '^') {
            if (++pos >= text.size()) break;
            c = text[pos];
        }
        std::size_t n =
            lead.is_lead[static_cast<unsigned char>(c)] && pos + 1 < text.size() ? 2 : 1;
        word.typed.append(text.substr(pos, n));
        word.plain.append(text.substr(pos, n));
        pos += n;
    }
    return word;
}

// IF EXIST: a file or directory the name matches, wildcards allowed; "dir\NUL" exists when the
// directory does, as batch files written for older systems test it.
bool exists(const std::string& name) {
    SplitName split = split_name(name);
    if (equal_ascii_nocase(split.name, "nul"))
        return split.directory.empty() || is_directory(split.directory);
    std::vector<FoundEntry> found;
    return find_entries(name, true, found) == 0;
}

bool all_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool loop_ends(const Processor& processor, int status) {
    return processor.exit_requested() || status == interrupted_status ||
           (processor.batch() && processor.batch()->stop_line);
}

} // namespace

int cmd_if(Processor& processor, const Command& command) {
    std::string_view text = std::string_view(command.text).substr(command.name_end);
    const LeadBytes& lead = processor.lead_bytes();
    std::size_t pos = 0;
    skip_blanks(text, pos);
    bool negate = take_keyword(text, pos, "not");
    bool holds = false;
    if (take_keyword(text, pos, "errorlevel")) {
        ConditionWord level = read_word(text, pos, false, lead);
        if (!all_digits(level.plain) || level.plain.size() > 9) {
            report_syntax_error();
            return 1;
        }
        holds = processor.errorlevel() >= std::stoi(level.plain);
    } else if (take_keyword(text, pos, "exist")) {
        ConditionWord name = read_word(text, pos, false, lead);
        if (name.plain.empty()) {
            report_syntax_error();
            return 1;
        }
        holds = exists(name.plain);
    } else {
        ConditionWord left = read_word(text, pos, true, lead);
        skip_blanks(text, pos);
        if (left.typed.empty() || text.substr(pos, 2) != "==") {
            report_syntax_error();
            return 1;
        }
        pos += 2;
        skip_blanks(text, pos);
        ConditionWord right = read_word(text, pos, true, lead);
        if (right.typed.empty()) {
            report_syntax_error();
            return 1;
        }
        holds = left.typed == right.typed;
    }
    skip_blanks(text, pos);
    if (pos >= text.size()) {
        report_syntax_error();
        return 1;
    }
    if (holds == negate) return 0;
    return processor.run_line(text.substr(pos), false);
}

// FOR %v IN (set) DO command (in a batch file written %%v): the names of the set are split at
// blanks, commas and semicolons; one with a wildcard stands for the files it matches, in name
// order, one in quotes for itself.
int cmd_for(Processor& processor, const Command& command) {
    std::string_view text = std::string_view(command.text).substr(command.name_end);
    std::size_t pos = 0;
    skip_blanks(text, pos);
    if (pos + 2 > text.size() || text[pos] != '%' || is_blank(text[pos + 1])) {
        report_syntax_error();
        return 1;
    }
    char variable = text[pos + 1];
    pos += 2;
    std::size_t open = pos;
    skip_blanks(text, open);
    bool has_in =
        open > pos && text.size() - open >= 2 && equal_ascii_nocase(text.substr(open, 2), "in");
    pos = open + 2;
    skip_blanks(text, pos);
    if (!has_in || pos >= text.size() || text[pos] != '(') {
        report_syntax_error();
        return 1;
    }
    std::size_t close = pos + 1;
    for (bool quoted = false; close < text.size(); ++close) {
        if (text[close] == '"') quoted = !quoted;
        if (!quoted && text[close] == ')') break;
    }
    if (close >= text.size()) {
        report_syntax_error();
        return 1;
    }
    std::string_view set = text.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    skip_blanks(text, pos);
    if (!take_keyword(text, pos, "do") || pos >= text.size()) {
        report_syntax_error();
        return 1;
    }
    std::string_view body = text.substr(pos);

    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    for (std::size_t i = 0; i <= set.size(); ++i) {
        char c = i < set.size() ? set[i] : ' ';
        if (c == '"') quoted = !quoted;
        if (!quoted && (is_blank(c) || c == ',' || c == ';')) {
            if (!item.empty()) items.push_back(std::move(item));
            item.clear();
            continue;
        }
        item += c;
    }

    int status = 0;
    auto run_for = [&](const std::string& value) {
        std::string line;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '%' && i + 1 < body.size() && body[i + 1] == variable) {
                line += value;
                ++i;
            } else {
                line += body[i];
            }
        }
        status = processor.run_line(line, false);
        return !loop_ends(processor, status);
    };
    for (const std::string& name : items) {
        if (name[0] == '"' || !has_wildcards(name)) {
            if (!run_for(name)) break;
            continue;
        }
        std::vector<FoundEntry> found;
        find_entries(name, false, found);
        bool going = true;
        for (const FoundEntry& e : found)
            if (!(going = run_for(e.path))) break;
        if (!going) break;
    }
    return status;
}

} // namespace vosku::cmdproc
