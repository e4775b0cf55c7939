// The grammar of a cmd.exe line: quotes, carets, separators, pipes, redirections, words,
// groups and IF.
#include "cmdproc/line_parser.h"

#include "base/redirect_target.h"
#include "base/text.h"

namespace vosku::cmdproc {

namespace {

// Groups and IFs nest at most this deep: deeper text is refused before the recursion of the
// parser (and of the statements it makes) can exhaust the stack.
constexpr int max_nesting = 200;

bool is_space(char c) {
    return is_blank(c);
}

class Parser {
public:
    Parser(std::string_view line, const LeadBytes& lead) : line_(line), lead_(lead) {}

    ParsedLine run();

private:
    bool at_end() const { return pos_ >= line_.size(); }
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < line_.size() ? line_[pos_ + ahead] : '\0';
    }
    bool lead_at(std::size_t at) const {
        return at + 1 < line_.size() && lead_.is_lead[static_cast<unsigned char>(line_[at])];
    }
    void skip_blanks() {
        while (!at_end() && is_space(peek()))
            ++pos_;
    }
    // The ")" that ends the innermost open group.
    bool at_close() const { return depth_ > 0 && peek() == ')'; }
    // A line end inside a group (a batch file's block) ends a statement; elsewhere a line holds
    // none, and a line end in a line handed over is a byte of a word, as the shell reads it.
    bool line_end(char c) const { return c == '\n' && depth_ > 0; }
    // Where a statement ends: the end, a line end in a group or the ")" of the group.
    bool at_statement_end() const { return at_end() || line_end(peek()) || at_close(); }
    bool at_separator() const { return peek() == '&' || peek() == '|'; }
    bool at_redirection() const {
        char c = peek();
        return c == '<' || c == '>' || ((c == '1' || c == '2') && peek(1) == '>');
    }
    // Bytes that end an unquoted word.
    bool ends_word(char c) const {
        return is_space(c) || c == '&' || c == '|' || c == '<' || c == '>' || line_end(c) ||
               (depth_ > 0 && c == ')');
    }

    bool fail(ParseError error, std::string detail = std::string()) {
        if (result_.error == ParseError::none) {
            result_.error = error;
            result_.detail = std::move(detail);
        }
        return false;
    }
    // The next word as typed, for a message.
    std::string word_here() const;

    // Statements until the end of the text or the ")" of the open group (not taken). With
    // `first`, the first statement begins with that command, already read.
    bool parse_list(std::vector<Statement>& out, Command* first = nullptr);
    bool parse_pipeline(Statement& statement, Command* first);
    bool parse_command(Command& command);
    bool parse_group(Command& command);
    bool parse_simple(Command& command);
    bool parse_if(Command& command);
    bool parse_condition(IfCondition& condition);
    // Reads one word at pos_ into `word`; when `text` is given, the bytes as typed (carets
    // applied, quotes kept) are appended to it. Stops at an unquoted blank, separator,
    // redirection, line end, the ")" of the group or the end.
    void read_word(Word& word, std::string* text);
    bool parse_redirection(Command& command);
    // REM and FOR: the rest of the statement as typed, up to the line end (FOR: one inside
    // parentheses it opened is taken too) or the ")" of the group.
    bool take_rest(Command& command, bool spans_lines);
    void finish_command(Command& command);

    std::string_view line_;
    const LeadBytes& lead_;
    std::size_t pos_ = 0;
    int depth_ = 0;   // groups open around pos_
    int nesting_ = 0; // groups and IFs being read
    std::size_t protected_end_ = 0; // text length that trailing-blank trimming may not cut
    ParsedLine result_;
};

// Counts one level of nesting while it lives.
class Nest {
public:
    explicit Nest(int& depth) : depth_(depth) { ++depth_; }
    ~Nest() { --depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    bool too_deep() const { return depth_ > max_nesting; }

private:
    int& depth_;
};

std::string Parser::word_here() const {
    std::size_t end = pos_;
    bool quoted = false;
    while (end < line_.size()) {
        char c = line_[end];
        if (c == '"') quoted = !quoted;
        if (!quoted && (ends_word(c) || c == '(' || c == ')') && end > pos_) break;
        ++end;
    }
    return std::string(line_.substr(pos_, end - pos_));
}

void Parser::read_word(Word& word, std::string* text) {
    bool quoted = false;
    bool literal_wildcard = false;
    word.quoted = peek() == '"';
    while (!at_end()) {
        char c = line_[pos_];
        if (quoted && line_end(c)) break; // a quoted stretch ends with its line
        if (quoted) {
            if (c == '"') {
                if (peek(1) == '"') {
                    word.text += '"';
                    if (text) *text += "\"\"";
                    pos_ += 2;
                    continue;
                }
                quoted = false;
                if (text) *text += c;
                ++pos_;
                continue;
            }
            if (c == '*' || c == '?') literal_wildcard = true;
        } else if (ends_word(c)) {
            break;
        } else if (c == '"') {
            quoted = true;
            word.quotes_in_it = true;
            if (text) *text += c;
            ++pos_;
            continue;
        } else if (c == '^') {
            ++pos_;
            if (at_end()) break; // a caret at the end is dropped
            std::size_t n = lead_at(pos_) ? 2 : 1;
            if (n == 1 && (line_[pos_] == '*' || line_[pos_] == '?')) literal_wildcard = true;
            word.text.append(line_.substr(pos_, n));
            if (text) {
                text->append(line_.substr(pos_, n));
                protected_end_ = text->size();
            }
            pos_ += n;
            continue;
        }
        std::size_t n = lead_at(pos_) ? 2 : 1;
        if (!quoted && n == 1 && (c == '*' || c == '?')) word.wildcard = true;
        word.text.append(line_.substr(pos_, n));
        if (text) text->append(line_.substr(pos_, n));
        pos_ += n;
    }
    if (literal_wildcard) word.wildcard = false;
    if (text) protected_end_ = text->size();
}

// At "<", ">", "1>" or "2>": reads the redirection and its target.
bool Parser::parse_redirection(Command& command) {
    Redirection r;
    char c = peek();
    if (c == '1' || c == '2') {
        r.fd = c - '0';
        ++pos_;
    }
    if (peek() == '<') {
        r.fd = 0;
        r.kind = RedirectKind::input;
        ++pos_;
    } else {
        ++pos_; // '>'
        if (peek() == '>') {
            r.kind = RedirectKind::append;
            ++pos_;
        }
        if (peek() == '&') {
            ++pos_;
            char d = peek();
            if (d >= '0' && d <= '9' && (pos_ + 1 >= line_.size() || ends_word(line_[pos_ + 1]))) {
                r.kind = RedirectKind::duplicate;
                r.source = d - '0';
                ++pos_;
                command.redirections.push_back(std::move(r));
                return true;
            }
            r.both = true;
        }
    }
    while (!at_end() && is_space(peek()))
        ++pos_;
    // The one grammar of targets, which the shell reads them with too; inside a group the
    // target ends at the group's ")".
    std::string_view rest = line_.substr(pos_);
    if (depth_ > 0) {
        bool quoted = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '"') quoted = !quoted;
            if (!quoted && rest[i] == '^') ++i;
            else if (!quoted && rest[i] == ')') {
                rest = rest.substr(0, i);
                break;
            }
        }
    }
    std::size_t end_of_line = depth_ > 0 ? rest.find('\n') : std::string_view::npos;
    if (end_of_line != std::string_view::npos) rest = rest.substr(0, end_of_line);
    RedirectTarget target =
        read_redirect_target(rest, [this](unsigned char byte) { return lead_.is_lead[byte]; });
    if (target.length == 0) return fail(ParseError::missing_target);
    pos_ += target.length;
    r.target = std::move(target.name);
    command.redirections.push_back(std::move(r));
    return true;
}

bool Parser::take_rest(Command& command, bool spans_lines) {
    std::size_t start = pos_;
    int parens = 0;
    bool quoted = false;
    while (!at_end()) {
        char c = peek();
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '^') {
            ++pos_;
        } else if (!quoted && c == '(') {
            ++parens;
        } else if (!quoted && c == ')') {
            if (parens == 0 && depth_ > 0) break;
            if (parens > 0) --parens;
        } else if (line_end(c) && (!spans_lines || parens == 0)) {
            break;
        }
        if (c == '\n' && (depth_ > 0 || parens > 0)) quoted = false;
        ++pos_;
    }
    if (pos_ > line_.size()) pos_ = line_.size();
    if (spans_lines && parens > 0) return fail(ParseError::open_group);
    std::string_view rest = line_.substr(start, pos_ - start);
    while (!rest.empty() && is_space(rest.back()))
        rest.remove_suffix(1);
    command.text.append(rest);
    protected_end_ = command.text.size();
    return true;
}

void Parser::finish_command(Command& command) {
    std::size_t keep = command.text.size();
    while (keep > protected_end_ && is_space(command.text[keep - 1]))
        --keep;
    command.text.resize(keep);
}

bool Parser::parse_group(Command& command) {
    Nest nest(nesting_);
    if (nest.too_deep()) return fail(ParseError::too_deep);
    command.kind = Command::Kind::group;
    ++pos_; // '('
    ++depth_;
    bool ok = parse_list(command.body);
    --depth_;
    if (!ok) return false;
    if (peek() != ')') return fail(ParseError::open_group);
    ++pos_;
    // Redirections of the whole group follow its ")".
    for (;;) {
        while (!at_end() && is_space(peek()))
            ++pos_;
        if (!at_redirection()) break;
        if (!parse_redirection(command)) return false;
    }
    return true;
}

bool Parser::parse_simple(Command& command) {
    protected_end_ = 0;
    bool after_redirection = false;
    while (!at_statement_end() && !at_separator()) {
        char c = peek();
        if (is_space(c)) {
            // A redirection taken out of the text leaves one blank, not two.
            bool doubled =
                after_redirection && !command.text.empty() && is_blank(command.text.back());
            if (!command.words.empty() && !doubled) command.text += c;
            ++pos_;
            continue;
        }
        if (at_redirection()) {
            if (!parse_redirection(command)) return false;
            after_redirection = true;
            continue;
        }
        after_redirection = false;
        Word word;
        read_word(word, &command.text);
        bool first = command.words.empty();
        if (first) command.name_end = command.text.size();
        command.words.push_back(std::move(word));
        if (!first || command.words[0].quoted) continue;
        const std::string& name = command.words[0].text;
        if (equal_ascii_nocase(name, "rem")) {
            return take_rest(command, false);
        }
        if (equal_ascii_nocase(name, "for")) {
            return take_rest(command, true);
        }
        if (equal_ascii_nocase(name, "if") && command.redirections.empty()) {
            command.text.clear();
            return parse_if(command);
        }
    }
    finish_command(command);
    return true;
}

bool Parser::parse_command(Command& command) {
    skip_blanks();
    if (peek() == '@' && depth_ > 0) { // "@command" in a block: not echoed, as a batch line
        ++pos_;
        skip_blanks();
    }
    if (peek() == ')') return fail(ParseError::stray_close, ")");
    if (peek() == '(') return parse_group(command);
    return parse_simple(command);
}

// IF [/I] [NOT] ERRORLEVEL n | EXIST name | DEFINED name | a==b | a OP b, then its command.
bool Parser::parse_if(Command& command) {
    Nest nest(nesting_);
    if (nest.too_deep()) return fail(ParseError::too_deep);
    command.kind = Command::Kind::if_command;
    command.text = "if";
    command.name_end = 2;
    skip_blanks();
    if (!parse_condition(command.condition)) return false;
    skip_blanks();
    if (at_statement_end() || at_separator())
        return fail(ParseError::bad_condition, "IF without a command");
    if (peek() != '(') return parse_list(command.body);
    Command group;
    if (!parse_group(group)) return false;
    skip_blanks();
    char after_else = peek(4);
    if (line_.size() - pos_ >= 4 && equal_ascii_nocase(line_.substr(pos_, 4), "else") &&
        (pos_ + 4 == line_.size() || is_space(after_else) || after_else == '(' ||
         after_else == '\n')) {
        pos_ += 4;
        command.has_else = true;
        command.body.push_back(Statement{{std::move(group)}, Separator::end});
        skip_blanks();
        if (at_statement_end() || at_separator())
            return fail(ParseError::bad_condition, "ELSE without a command");
        return parse_list(command.else_body);
    }
    return parse_list(command.body, &group);
}

namespace {

struct CompareName {
    const char* name;
    IfCondition::Compare op;
};

const CompareName compare_names[] = {
    {"equ", IfCondition::Compare::equ}, {"neq", IfCondition::Compare::neq},
    {"lss", IfCondition::Compare::lss}, {"leq", IfCondition::Compare::leq},
    {"gtr", IfCondition::Compare::gtr}, {"geq", IfCondition::Compare::geq},
};

} // namespace

bool Parser::parse_condition(IfCondition& condition) {
    // One word of the condition: `typed` keeps its quotes, `plain` has them removed; outside
    // quotes a caret makes the next byte literal. A compared word ends before "==".
    // The last word of a condition also ends before a "(", which opens the command's group.
    auto take_word = [this](bool stop_at_equals, std::string& typed, std::string& plain,
                       bool last = true) {
        bool quoted = false;
        while (!at_end()) {
            char c = peek();
            if (line_end(c)) break;
            if (!quoted && (is_space(c) || ends_word(c))) break;
            if (!quoted && last && c == '(' && !typed.empty()) break;
            if (!quoted && stop_at_equals && c == '=' && peek(1) == '=') break;
            if (c == '"') {
                quoted = !quoted;
                typed += c;
                ++pos_;
                continue;
            }
            if (!quoted && c == '^') {
                if (++pos_ >= line_.size()) break;
                c = peek();
            }
            std::size_t n = lead_at(pos_) ? 2 : 1;
            typed.append(line_.substr(pos_, n));
            plain.append(line_.substr(pos_, n));
            pos_ += n;
        }
    };
    auto keyword = [this](std::string_view name) {
        if (line_.size() - pos_ < name.size() ||
            !equal_ascii_nocase(line_.substr(pos_, name.size()), name))
            return false;
        std::size_t after = pos_ + name.size();
        if (after < line_.size() && !is_space(line_[after])) return false;
        pos_ = after;
        skip_blanks();
        return true;
    };
    for (;;) {
        if (keyword("/i")) {
            condition.ignore_case = true;
        } else if (keyword("not")) {
            if (condition.negate) return fail(ParseError::bad_condition, "NOT NOT");
            condition.negate = true;
        } else {
            break;
        }
    }
    if (peek() == '/') return fail(ParseError::bad_condition, "IF " + word_here());
    std::string typed, plain;
    if (keyword("errorlevel")) {
        condition.kind = IfCondition::Kind::errorlevel;
        std::string at = word_here();
        take_word(false, typed, plain);
        if (plain.empty() || plain.size() > 9 ||
            plain.find_first_not_of("0123456789") != std::string::npos)
            return fail(ParseError::bad_condition, "ERRORLEVEL " + at);
        condition.left = plain;
        return true;
    }
    bool exist = keyword("exist");
    if (exist || keyword("defined")) {
        condition.kind = exist ? IfCondition::Kind::exist : IfCondition::Kind::defined;
        take_word(false, typed, plain);
        if (plain.empty())
            return fail(ParseError::bad_condition, exist ? "EXIST without a name"
                                                         : "DEFINED without a name");
        condition.left = plain;
        return true;
    }
    condition.kind = IfCondition::Kind::compare;
    std::string left_at = word_here();
    take_word(true, condition.left, plain, false);
    if (condition.left.empty()) return fail(ParseError::bad_condition, "IF " + left_at);
    skip_blanks();
    if (peek() == '=' && peek(1) == '=') {
        pos_ += 2;
        condition.op = IfCondition::Compare::equal_signs;
    } else {
        bool known = false;
        for (const CompareName& c : compare_names)
            if (keyword(c.name)) {
                condition.op = c.op;
                known = true;
                break;
            }
        if (!known) {
            std::string what = at_statement_end() ? std::string() : " " + word_here();
            return fail(ParseError::bad_condition, "IF " + left_at + what);
        }
    }
    skip_blanks();
    plain.clear();
    take_word(true, condition.right, plain);
    if (condition.right.empty()) return fail(ParseError::bad_condition, "IF " + left_at + " ...");
    return true;
}

bool Parser::parse_pipeline(Statement& statement, Command* first) {
    Command command;
    if (first) {
        command = std::move(*first);
    } else if (!parse_command(command)) {
        return false;
    }
    for (;;) {
        bool empty = command.kind == Command::Kind::simple && command.words.empty() &&
                     command.redirections.empty();
        if (empty) return fail(ParseError::empty_command);
        statement.pipeline.push_back(std::move(command));
        command = Command{};
        skip_blanks();
        if (!(peek() == '|' && peek(1) != '|')) return true;
        ++pos_;
        skip_blanks();
        // A "|" needs a command after it.
        if (at_statement_end() || at_separator()) return fail(ParseError::empty_command);
        if (!parse_command(command)) return false;
    }
}

bool Parser::parse_list(std::vector<Statement>& out, Command* first) {
    for (;;) {
        skip_blanks();
        if (!first && depth_ > 0) {
            if (peek() == '\n') {
                ++pos_;
                continue;
            }
            if (peek() == ':') { // a label or a remark in a block: the rest of its line
                while (!at_end() && peek() != '\n')
                    ++pos_;
                continue;
            }
        }
        if (!first) {
            if (at_end() || at_close()) break;
        }
        Statement statement;
        bool ok = parse_pipeline(statement, first);
        first = nullptr;
        if (!ok) return false;
        skip_blanks();
        if (at_end() || at_close() || line_end(peek())) {
            statement.next = line_end(peek()) ? Separator::always : Separator::end;
            out.push_back(std::move(statement));
            continue;
        }
        if (peek() == ')') return fail(ParseError::stray_close, ")");
        if (!at_separator()) return fail(ParseError::after_group, word_here());
        Separator sep = Separator::always;
        if (peek() == '&' && peek(1) == '&') sep = Separator::if_ok;
        if (peek() == '|') sep = Separator::if_failed;
        pos_ += sep == Separator::always ? 1 : 2;
        statement.next = sep;
        out.push_back(std::move(statement));
        skip_blanks();
        if (at_statement_end()) {
            // A single "&" may end the line (or the group); "a &&" and "a ||" may not.
            if (sep != Separator::always) return fail(ParseError::empty_command);
            continue;
        }
        if (at_separator()) return fail(ParseError::empty_command);
    }
    if (!out.empty()) out.back().next = Separator::end;
    return true;
}

ParsedLine Parser::run() {
    parse_list(result_.statements);
    if (result_.error == ParseError::none && !at_end())
        fail(ParseError::stray_close, ")"); // parse_list stops only at a ")" of no group
    if (result_.error != ParseError::none) result_.statements.clear();
    return std::move(result_);
}

} // namespace

ParsedLine parse_line(std::string_view line, const LeadBytes& lead, LineSource) {
    return Parser(line, lead).run();
}

std::string syntax_error_text(const ParsedLine& parsed) {
    std::string text = "SYS1003: The syntax of the command is incorrect.";
    switch (parsed.error) {
    case ParseError::open_group:
        return text + " A \"(\" is not closed.";
    case ParseError::stray_close:
        return text + " A \")\" closes no \"(\".";
    case ParseError::after_group:
        return text + " Unexpected after \")\": " + parsed.detail;
    case ParseError::bad_condition:
        return text + " The condition is not known: " + parsed.detail;
    case ParseError::too_deep:
        return "The command is nested too deeply.";
    default:
        return text;
    }
}

} // namespace vosku::cmdproc
