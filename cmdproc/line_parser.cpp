// The grammar of a cmd.exe line: quotes, carets, separators, pipes, redirections and words.
#include "cmdproc/line_parser.h"

#include "base/redirect_target.h"
#include "base/text.h"

namespace vosku::cmdproc {

namespace {

// Bytes that end an unquoted word.
bool ends_word(char c) {
    // Quotes and carets are not listed because they continue a word: a"b c"d is the single word
    // "ab cd".
    return is_blank(c) || c == '&' || c == '|' || c == '<' || c == '>';
}

// Serves one line: run() moves the result out, so a second call would have neither input nor
// result left. The methods share pos_ as their cursor, and each leaves it just past what it
// consumed.
class Parser {
public:
    Parser(std::string_view line, const LeadBytes& lead, LineSource source)
        : line_(line), lead_(lead), source_(source) {}

    ParsedLine run();

private:
    bool at_end() const { return pos_ >= line_.size(); }
    // Gives a zero byte past the end, so callers can compare the next characters without a bounds
    // check.
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < line_.size() ? line_[pos_ + ahead] : '\0';
    }
    // A lead byte that is the last byte of the line counts as a single character, which keeps
    // two-byte steps inside the line. The cast prevents a negative index for bytes above 127.
    bool lead_at(std::size_t at) const {
        return at + 1 < line_.size() && lead_.is_lead[static_cast<unsigned char>(line_[at])];
    }

    // Reads one word at pos_ into `word`; when `text` is given, the bytes as typed (carets
    // applied, quotes kept) are appended to it. Stops at an unquoted blank, separator,
    // redirection or the end.
    void read_word(Word& word, std::string* text);
    bool parse_redirection(Command& command);
    void take_rest(Command& command);
    void finish_command(Command& command);

    // A view and a reference, not copies: the line and the lead byte table must outlive the
    // parser.
    std::string_view line_;
    // A command word that takes the rest of the line: REM, and IF and FOR in a batch file.
    bool takes_rest(const Word& word) const;

    const LeadBytes& lead_;
    LineSource source_;
    std::size_t pos_ = 0;
    std::size_t protected_end_ = 0; // text length that trailing-blank trimming may not cut
    ParsedLine result_;
};

// Builds two forms at once: for "a b"c the word gets a bc without quotes, while the command's text
// keeps them.
void Parser::read_word(Word& word, std::string* text) {
    bool quoted = false;
    bool literal_wildcard = false;
    word.quoted = peek() == '"';
    while (!at_end()) {
        char c = line_[pos_];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes is one literal quote in the word and does not end
                // the quoted stretch; the text keeps both.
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
            // The escaped character is taken whole. Otherwise the second byte of a double-byte
            // character could be mistaken for a separator or another caret.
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
    // The word's text no longer shows which "*" or "?" was literal, so a single quoted or escaped
    // one turns matching off for the whole word.
    if (literal_wildcard) word.wildcard = false;
    // Keeps blanks that belong to the word from being trimmed: in "echo a^ " plus one more blank,
    // the limit is 7, so the escaped blank stays and the last one goes.
    if (text) protected_end_ = text->size();
}

// At "<", ">", "1>" or "2>": reads the redirection and its target.
bool Parser::parse_redirection(Command& command) {
    Redirection r;
    char c = peek();
    // run() lets a digit through only when ">" follows, so it is a descriptor here and not part of
    // a name.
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
            // The digit must stand alone to be a descriptor: ">&1" copies descriptor 1, but ">&1x"
            // sends output and errors to a file named "1x".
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
    while (!at_end() && is_blank(peek()))
        ++pos_;
    // The one grammar of targets, which the shell reads them with too.
    RedirectTarget target = read_redirect_target(
        line_.substr(pos_), [this](unsigned char byte) { return lead_.is_lead[byte]; });
    // No name could be read; run() turns this into missing_target.
    if (target.length == 0) return false;
    pos_ += target.length;
    r.target = std::move(target.name);
    command.redirections.push_back(std::move(r));
    return true;
}

// Looks at the command word only, and a quoted one does not count.
bool Parser::takes_rest(const Word& word) const {
    if (word.quoted) return false;
    if (equal_ascii_nocase(word.text, "rem")) return true;
    return source_ == LineSource::batch_file &&
           (equal_ascii_nocase(word.text, "if") || equal_ascii_nocase(word.text, "for"));
}

// The rest of the line, separators and redirections included, becomes the command's text.
void Parser::take_rest(Command& command) {
    // Copies the bytes unparsed, carets included, so "rem a > b" opens no file and the command has
    // just one word. Moving the protected end to the full length keeps trailing blanks as well.
    command.text.append(line_.substr(pos_));
    pos_ = line_.size();
    protected_end_ = command.text.size();
}

// The protected end is never before name_end once a word has been read, so handlers can cut the
// text at name_end without going out of range.
void Parser::finish_command(Command& command) {
    std::size_t keep = command.text.size();
    while (keep > protected_end_ && is_blank(command.text[keep - 1]))
        --keep;
    command.text.resize(keep);
}

// Words and redirections collect in the command, commands in the statement's pipeline, and
// finished statements in the result. On an error the statement being built is dropped.
ParsedLine Parser::run() {
    Statement statement;
    Command command;
    protected_end_ = 0;
    bool rest = false;
    bool after_redirection = false;
    auto command_empty = [&] { return command.words.empty() && command.redirections.empty(); };

    while (!at_end()) {
        char c = peek();
        if (is_blank(c)) {
            // A redirection taken out of the text leaves one blank, not two.
            bool doubled =
                after_redirection && !command.text.empty() && is_blank(command.text.back());
            // Blanks before the first word are left out so that the text begins with the command
            // name. With the doubling rule, "echo a >f b" leaves "echo a b".
            if (!command.words.empty() && !doubled) command.text += c;
            ++pos_;
            continue;
        }
        if (c == '|' && peek(1) != '|') {
            ++pos_;
            if (command_empty()) {
                result_.error = ParseError::empty_command;
                return std::move(result_);
            }
            finish_command(command);
            statement.pipeline.push_back(std::move(command));
            command = Command{};
            // The limit is an offset into the command's text, so it must restart with each new
            // command.
            protected_end_ = 0;
            // A "|" needs a command after it.
            std::size_t look = pos_;
            while (look < line_.size() && is_blank(line_[look]))
                ++look;
            // Looks ahead without moving. Without this test "a |" would reach the end of the line
            // with a filled pipeline and be accepted as plain "a".
            if (look >= line_.size() || line_[look] == '|' || line_[look] == '&') {
                result_.error = ParseError::empty_command;
                return std::move(result_);
            }
            continue;
        }
        if (c == '&' || c == '|') {
            Separator sep = Separator::always;
            if (c == '&' && peek(1) == '&') sep = Separator::if_ok;
            if (c == '|') sep = Separator::if_failed;
            // A single "|" was handled above, so a "|" here is the first of two and both are
            // consumed.
            pos_ += sep == Separator::always ? 1 : 2;
            if (command_empty()) {
                result_.error = ParseError::empty_command;
                return std::move(result_);
            }
            finish_command(command);
            statement.pipeline.push_back(std::move(command));
            command = Command{};
            protected_end_ = 0;
            // The separator is kept on the statement before it: in "a && b" it is a that holds
            // if_ok.
            statement.next = sep;
            result_.statements.push_back(std::move(statement));
            statement = Statement{};
            continue;
        }
        // A digit counts only where a word would start: "echo 2>f" redirects descriptor 2, while
        // in "echo a2>f" the word "a2" is read first and descriptor 1 is redirected.
        if (c == '<' || c == '>' || ((c == '1' || c == '2') && peek(1) == '>')) {
            if (!parse_redirection(command)) {
                result_.error = ParseError::missing_target;
                return std::move(result_);
            }
            after_redirection = true;
            continue;
        }
        after_redirection = false;
        Word word;
        read_word(word, &command.text);
        if (command.words.empty()) {
            // Measured in the text, where quotes are kept, so it can exceed the length of the word
            // itself.
            command.name_end = command.text.size();
            rest = takes_rest(word);
        }
        command.words.push_back(std::move(word));
        if (rest) {
            take_rest(command);
            rest = false;
        }
    }

    if (!command_empty()) {
        finish_command(command);
        statement.pipeline.push_back(std::move(command));
    }
    if (!statement.pipeline.empty()) {
        statement.next = Separator::end;
        result_.statements.push_back(std::move(statement));
    } else if (!result_.statements.empty()) {
        // Nothing follows the last separator. "a &" is complete and its separator becomes end, but
        // "&&" and "||" need a second command.
        Separator& last = result_.statements.back().next;
        if (last != Separator::always) {
            result_.error = ParseError::empty_command; // "a &&" or "a ||"
            return std::move(result_);
        }
        last = Separator::end; // a trailing "&" ends the line
    }
    // The explicit move is needed because a member, unlike a local variable, would be copied on
    // return.
    return std::move(result_);
}

} // namespace

ParsedLine parse_line(std::string_view line, const LeadBytes& lead, LineSource source) {
    return Parser(line, lead, source).run();
}

} // namespace vosku::cmdproc
