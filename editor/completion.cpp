// Completion in the editor: completing the word before the cursor as far as its candidates agree,
// the candidate menu, the listing below the line, and the absolute-path and URL forms; with the
// editor commands bound to them.
//
// Output: the line redrawn through the editor primitives; the listing is written below the line
// in rows of "name\ " or "name  " cells (control bytes of names as "?"), then the prompt and
// the line are drawn again.
#include "base/char_tables.h"
#include "base/line_quoting.h"
#include "base/options.h"
#include "base/visible_text.h"
#include "editor/bindings.h"
#include "editor/candidates.h"
#include "editor/functions.h"
#include "editor/keys.h"
#include "editor/shell.h"
#include "platform/paths.h"
#include "session/local_variables.h"
#include "session/screen_size.h"
#include "shellstate/aliases.h"
#include "statement/builtin_lookup.h"
#include "statement/session.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vosku {
namespace {

// The word before the cursor of an editor.
struct Word {
    int start = 0;          // index of the word, an opening quote included
    int from = 0;           // where completion rewrites it: after a quote still open, else start
    bool quoted = false;    // a double quote is open at the cursor
    bool has_quote = false; // the word holds double quotes
    std::string text;       // the bytes from start to the cursor, double quotes left out
};

Word find_word(const Session& session, const char* line, const unsigned char* kind, int len,
               int pos) {
    Word w;
    w.start = word_start(line, kind, len, pos, session.variables.get("NOTPATHCHAR"));
    bool open = false;
    for (int i = w.start; i < pos; ++i) {
        if (line[i] != '"') {
            w.text += line[i];
        } else if (open && i + 1 < pos && line[i + 1] == '"') {
            w.text += '"'; // inside quotes a doubled quote is one of the name (line_quoting.h)
            ++i;
        } else {
            open = !open;
            w.has_quote = true;
        }
    }
    w.quoted = open;
    w.from = w.quoted && line[w.start] == '"' ? w.start + 1 : w.start;
    return w;
}

// True when the line's last prefix_len bytes before the cursor are the prefix itself (no quote
// among them), so they can be replaced.
bool prefix_in_line(const char* line, int pos, const CandidateList& list) {
    for (int i = pos - list.prefix_len; i < pos; ++i)
        if (i < 0 || line[i] == '"') return false;
    return true;
}

bool has_wildcards(const std::string& word) {
    return word.find_first_of("*?") != std::string::npos;
}

std::vector<const FileEntry*> in_order(const CandidateList& list) {
    std::vector<const FileEntry*> entries;
    entries.reserve(static_cast<std::size_t>(list.count));
    for (const FileEntry* e = list.head; e != nullptr; e = e->next)
        entries.push_back(e);
    return entries;
}

} // namespace

// Candidates for the word: command names when as_command, file names otherwise, then the
// editor's extra names; sorted, without duplicates. Returns the count.
static int gather(Edlin& editor, CandidateList& list, const Word& word, bool as_command) {
    if (as_command)
        complete_command(editor.session, list, word.text.c_str());
    else
        complete_file(editor.session, list, word.text.c_str());
    if (editor.add_extra_candidates(list) > 0) sort_candidates(list);
    return list.count;
}

// Replaces the n bytes at the cursor by text, drawing it; the cursor ends after it.
static void replace_at_cursor(Edlin& editor, int n, const char* text) {
    int removed = n;
    if (editor.pos() + removed > editor.len()) removed = editor.len() - editor.pos();
    int added = static_cast<int>(std::strlen(text)); // bytes; control bytes take two
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20) ++added;
    if (editor.shift(editor.pos(), -removed) != 0) return;
    editor.insert_text(text);
    if (added < removed) editor.redraw_tail(removed - added);
}

namespace {

// What completing the word takes of its candidates.
struct Completion {
    int count = 0; // 0, 1, or more
    std::string shortest;
    bool shortest_is_directory = false;
    std::string common;
};

} // namespace

// The candidates of the word summed up. File names are summed up as they are found, without
// building and sorting a list of them, unless the editor adds names of its own or a directory
// is among the shortest names, when the sorted list decides as it does for command names.
static Completion summed_candidates(Edlin& editor, CandidateList& list, const Word& word,
                                    bool as_command) {
    Completion result;
    if (!as_command) {
        std::vector<CandidateName> names;
        file_candidate_names(editor.session, list, word.text.c_str(), names);
        CandidateList extras;
        std::memcpy(extras.prefix, list.prefix, sizeof extras.prefix);
        extras.prefix_len = list.prefix_len;
        extras.kind = list.kind;
        if (editor.add_extra_candidates(extras) == 0) {
            const CandidateSummary summary = summarize_candidates(names, list.prefix_len);
            if (!summary.needs_list) {
                result.count = summary.count;
                if (summary.count > 0) {
                    result.shortest.assign(summary.shortest.name,
                                           static_cast<std::size_t>(summary.shortest.length));
                    result.shortest_is_directory = summary.shortest.is_directory;
                    result.common = summary.common;
                }
                return result;
            }
        }
    }
    result.count = gather(editor, list, word, as_command);
    if (result.count > 0) {
        const FileEntry* shortest = nullptr;
        result.common = common_continuation(list, &shortest);
        result.shortest.assign(shortest->name(), shortest->name_length);
        result.shortest_is_directory = shortest->is_directory();
    }
    return result;
}

int Edlin::complete_word() {
    Word word = find_word(session, line(), kind(), len_, pos_);
    CandidateList list;
    const Completion found = summed_candidates(*this, list, word, word.start <= 1);
    const int count = found.count;
    if (count <= 0 || !prefix_in_line(line(), pos_, list)) {
        beep();
        return 0;
    }
    bool quoted = word.quoted;
    int word_len = pos_ - word.from;
    left_n(word_len);
    int typed = std::min(list.prefix_len, static_cast<int>(found.shortest.size()));
    std::string text(found.shortest, 0, static_cast<std::size_t>(typed));
    text += found.common;
    // A quote goes before the word, or before the name when the word already holds quotes
    // ("my dir"\"my file"); inside quotes the name is written as they need it.
    if (!quoted && needs_quotes(text)) {
        if (word.has_quote) right_n(word_len - list.prefix_len);
        insert_key('"');
        char_right();
        if (!word.has_quote) right_n(word_len - list.prefix_len);
        quoted = true;
    } else {
        right_n(word_len - list.prefix_len);
    }
    if (quoted) text = inside_quotes(text);
    replace_at_cursor(*this, list.prefix_len, text.c_str());
    if (count == 1) {
        auto put = [this](char c) {
            insert_key(static_cast<unsigned char>(c));
            char_right();
        };
        if (found.shortest_is_directory) {
            put(directory_separator(list));
        } else {
            if (quoted) put('"');
            put(' ');
        }
    }
    return count;
}

int Edlin::complete_menu() {
    menu_action(0); // fills the menu-key table on first use
    Word word = find_word(session, line(), kind(), len_, pos_);
    CandidateList list;
    int count = gather(*this, list, word, word.start <= 1);
    if (count <= 0 && has_wildcards(word.text)) {
        add_wildcard_matches(list, word.text.c_str());
        list.sort(sort_name); // whole names differ: no duplicates to remove
        count = list.count;
    }
    if (count <= 0 || !prefix_in_line(line(), pos_, list)) {
        beep();
        return 0;
    }
    std::vector<const FileEntry*> entries = in_order(list);
    left_n(list.prefix_len);
    std::size_t current = 0;
    char separator = directory_separator(list);
    for (;;) {
        const FileEntry* e = entries[current];
        // Shown with its control characters as "?": a name must not act on the terminal.
        const std::string shown = visible_text(e->name());
        if (e->is_directory())
            show_message("%s%c", shown.c_str(), separator);
        else
            show_message("%s", shown.c_str());
        int key = read_key();
        int action = key < 0 ? MENU_CANCEL : menu_action(key);
        if (action == MENU_CANCEL) {
            clear_message();
            right_n(list.prefix_len);
            return 0;
        }
        if (action == MENU_PREVIOUS) {
            current = current == 0 ? entries.size() - 1 : current - 1;
            continue;
        }
        if (action == MENU_NEXT) {
            current = current + 1 == entries.size() ? 0 : current + 1;
            continue;
        }
        // The key was just read, so the stack has room for it again.
        if (action == MENU_DEFAULT) (void)unget_key(key);
        break;
    }
    clear_message();
    const FileEntry* chosen = entries[current];
    auto put = [this](char c) {
        insert_key(static_cast<unsigned char>(c));
        char_right();
    };
    bool quoted = word.quoted;
    const bool opened = !quoted && needs_quotes(chosen->name());
    if (opened) put('"');
    replace_at_cursor(*this, list.prefix_len,
                      quoted || opened ? inside_quotes(chosen->name()).c_str() : chosen->name());
    if (chosen->is_directory()) put(separator);
    if (quoted) put('"');
    return 1;
}

int Edlin::complete_path(const char* url_prefix) {
    int moved = 0;
    if (pos_ > 0 && line_[pos_ - 1] == ' ') moved = char_left();
    Word word = find_word(session, line(), kind(), len_, pos_);
    std::string path;
    const char* w = word.text.c_str();
    const char* home = session.variables.get("HOME");
    if (w[0] == '~' && home != nullptr) {
        path = home;
        ++w;
    } else if (w[0] == '.' && w[1] == '.' && w[2] == '.') {
        path = "..";
        w += 2;
        for (; *w == '.'; ++w)
            path += "\\..";
    }
    path += w;
    char full[260];
    if (sys_fullpath(full, path.c_str(), sizeof full) != 0) {
        right_n(moved);
        return 0;
    }
    bool quoted = word.quoted;
    std::string text;
    const bool opened = !quoted && (needs_quotes(full) || url_prefix != nullptr);
    if (opened) text += '"';
    if (url_prefix != nullptr) text += url_prefix;
    text += quoted || opened ? inside_quotes(full) : std::string(full);
    if (url_prefix != nullptr) text += '"';
    int word_len = pos_ - word.from;
    left_n(word_len);
    replace_at_cursor(*this, word_len, text.c_str());
    right_n(moved);
    return 1;
}

int Edlin::add_extra_candidates(CandidateList&) {
    return 0;
}

int Shell::add_extra_candidates(CandidateList& list) {
    static const char* const objects[] = {"<WP_CONFIG>", "<WP_DESKTOP>", "<WP_DRIVE>",
                                          "<WP_INFO>",   "<WP_NOWHERE>", "<WP_START>",
                                          "<WP_SYSTEM>", "<WP_TEMPS>"};
    int added = 0;
    if (list.kind == CANDIDATES_COMMAND) {
        for (const Command& c : session.builtins.installed())
            added += add_name(list, c.name) == 0;
        for (HashIterator it(alias_table()); it.node() != nullptr; it.next())
            added += add_name(list, it.node()->key) == 0;
    } else if (shell_options.complete_etc) {
        for (const char* name : objects)
            added += add_name(list, name) == 0;
        for (const OptionEntry* o = option_table; o->name != nullptr; ++o)
            added += add_name(list, o->name) == 0;
    }
    return added;
}

void Shell::list_candidates() {
    Word word = find_word(session, line(), kind(), len_, pos_);
    CandidateList list;
    int count = gather(*this, list, word, word.start == 0);
    if (count <= 0 && has_wildcards(word.text)) {
        add_wildcard_matches(list, word.text.c_str());
        list.sort(sort_name); // whole names differ: no duplicates to remove
        count = list.count;
    }
    if (count <= 0) return;
    clear_message();
    int keep = pos_;
    to_end(); // the listing goes below the whole line
    pos_ = keep;
    put_char('\n');
    int width = screen_size_of(session.variables, out).columns;
    int cell = list.max_len + 2;
    int per_line = width - 1 < cell ? 1 : (width - 1) / cell;
    int rows = (count + per_line - 1) / per_line;
    std::vector<const FileEntry*> entries = in_order(list);
    char separator = directory_separator(list);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < per_line; ++k) {
            int i = k * rows + r;
            if (i >= count) break;
            const FileEntry* e = entries[static_cast<std::size_t>(i)];
            // A control byte in a name is shown as "?": it must not act on the terminal.
            put_visible(out, e->name(), static_cast<std::size_t>(e->name_length));
            std::fputc(e->is_directory() ? separator : ' ', out);
            std::fputc(' ', out);
            if ((k + 1) * rows + r < count && k + 1 < per_line)
                std::fprintf(out, "%*s", list.max_len - static_cast<int>(e->name_length), "");
        }
        std::fputc('\n', out);
    }
    std::fputs(prompt, out);
    locate();
    for (int i = 0; i < len_; ++i)
        draw_at(i);
    cursor_left(len_ - pos_);
}

namespace ed {

int complete(Shell& e) {
    if (e.last_key == KEY_TAB && e.last_completion != 1) {
        if (e.len() > 0) e.list_candidates();
        return 0;
    }
    e.last_completion = e.complete_word();
    e.modified = true;
    return 0;
}

int complete2(Shell& e) {
    e.last_completion = e.complete_menu();
    if (e.last_completion != 0) e.modified = true;
    return 0;
}

int complete_to_fullpath(Shell& e) {
    e.last_completion = e.complete_path(nullptr);
    if (e.last_completion != 0) e.modified = true;
    return 0;
}

int complete_to_url(Shell& e) {
    e.last_completion = e.complete_path("file:///");
    if (e.last_completion != 0) e.modified = true;
    return 0;
}

} // namespace ed
} // namespace vosku
