// IF and FOR: a command run when a condition holds, and a command run for each name of a set.
// Both take the rest of their line as typed and run the command part as a line of its own.
#include "cmdproc/batch.h"
#include "cmdproc/file_patterns.h"
#include "cmdproc/internal_commands.h"
#include "cmdproc/processor.h"

#include "base/text.h"

#include <algorithm>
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

// IF EXIST: a file or directory the name matches, wildcards allowed; "dir\NUL" exists when the
// directory does, as batch files written for older systems test it.
bool exists(const std::string& name) {
    SplitName split = split_name(name);
    if (equal_ascii_nocase(split.name, "nul"))
        return split.directory.empty() || is_directory(split.directory);
    std::vector<FoundEntry> found;
    return find_entries(name, true, found) == 0;
}

bool loop_ends(const Processor& processor, int status) {
    return processor.exit_requested() || status == interrupted_status ||
           (processor.batch() && processor.batch()->stop_line);
}

// A whole decimal number with an optional sign, as EQU and its siblings compare numbers.
bool as_number(const std::string& text, long long& value) {
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i >= text.size() || text.size() - i > 18 ||
        text.find_first_not_of("0123456789", i) != std::string::npos)
        return false;
    value = std::stoll(text);
    return true;
}

int compare_words(const IfCondition& c) {
    long long a = 0, b = 0;
    if (c.op != IfCondition::Compare::equal_signs && as_number(c.left, a) &&
        as_number(c.right, b))
        return a < b ? -1 : a > b ? 1 : 0;
    if (!c.ignore_case) return c.left.compare(c.right) < 0 ? -1 : c.left == c.right ? 0 : 1;
    std::size_t n = std::min(c.left.size(), c.right.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = ascii_lower(static_cast<unsigned char>(c.left[i]));
        unsigned char y = ascii_lower(static_cast<unsigned char>(c.right[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return c.left.size() < c.right.size() ? -1 : c.left.size() > c.right.size() ? 1 : 0;
}

bool condition_holds(const Processor& processor, const IfCondition& c) {
    switch (c.kind) {
    case IfCondition::Kind::errorlevel:
        return processor.errorlevel() >= std::stoi(c.left);
    case IfCondition::Kind::exist:
        return exists(c.left);
    case IfCondition::Kind::defined:
        return variable_value(c.left) != nullptr;
    case IfCondition::Kind::compare:
        break;
    }
    int order = compare_words(c);
    switch (c.op) {
    case IfCondition::Compare::equal_signs:
    case IfCondition::Compare::equ:
        return order == 0;
    case IfCondition::Compare::neq:
        return order != 0;
    case IfCondition::Compare::lss:
        return order < 0;
    case IfCondition::Compare::leq:
        return order <= 0;
    case IfCondition::Compare::gtr:
        return order > 0;
    case IfCondition::Compare::geq:
        return order >= 0;
    }
    return false;
}

} // namespace

// The line parser has read the condition and the commands; exactly one of them runs, or none.
int cmd_if(Processor& processor, const Command& command) {
    if (condition_holds(processor, command.condition) != command.condition.negate)
        return processor.run_statements(command.body, false);
    if (command.has_else) return processor.run_statements(command.else_body, false);
    return 0;
}

// FOR %v IN (set) DO command (in a batch file written %%v): the names of the set are split at
// blanks, commas and semicolons; one with a wildcard stands for the files it matches, in name
// order, one in quotes for itself.
int cmd_for(Processor& processor, const Command& command) {
    std::string_view text = std::string_view(command.text).substr(command.name_end);
    std::size_t pos = 0;
    skip_blanks(text, pos);
    if (pos < text.size() && text[pos] == '/') {
        // FOR /F, /D, /R, /L: forms this processor does not run.
        std::size_t end = pos;
        while (end < text.size() && !is_blank(text[end]))
            ++end;
        report_syntax_error("FOR " + std::string(text.substr(pos, end - pos)) +
                            " is not known.");
        return 1;
    }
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
