// The vz history search: completes the current line (line mode) or the word at the cursor (word
// mode) from the recall list, previewing each match at the cursor.
#include "base/char_tables.h"
#include "base/options.h"
#include "base/text.h"
#include "editor/bindings.h"
#include "editor/functions.h"
#include "editor/keys.h"
#include "editor/shell.h"
#include "shellstate/recall_list.h"

#include <cstring>
#include <string>
#include <vector>

namespace vosku {
namespace {

// The end of the word starting at text[i]: the first blank outside quotes ("..." always,
// '...' with the option single_quote), double-byte characters kept whole.
int word_end(const char* text, int length, int i) {
    char quote = 0;
    while (i < length) {
        auto c = static_cast<unsigned char>(text[i]);
        if (quote) {
            if (c == static_cast<unsigned char>(quote)) quote = 0;
        } else if (is_blank(c)) {
            break;
        } else if (c == '"' || (c == '\'' && shell_options.single_quote)) {
            quote = static_cast<char>(c);
        }
        i += is_lead_byte(c) && i + 1 < length ? 2 : 1;
    }
    return i;
}

// One match: the rest of an entry (line mode) or of one of its words (word mode).
struct Match {
    const RecallNode* node;
    const char* candidate;
    int length;
};

class VzSearch {
public:
    VzSearch(Shell& e) : e_(e) {
        const char* line = e.line();
        int len = e.len();
        int pos = e.pos();
        int i = 0;
        for (;;) {
            while (i < pos && is_blank(static_cast<unsigned char>(line[i])))
                ++i;
            if (i >= pos) {
                key_start_ = key_end_ = pos;
                break;
            }
            int end = word_end(line, len, i);
            if (end >= pos) {
                key_start_ = i;
                key_end_ = end;
                break;
            }
            i = end;
        }
        line_mode_ = key_start_ == 0;
        if (line_mode_) key_end_ = len;
    }

    int run();

private:
    bool matches(const RecallNode* node, Match& match) const;
    // The next match older than `after` (from the newest when null), wrapping around once.
    bool next_match(const RecallNode* after, Match& match) const;

    Shell& e_;
    int key_start_ = 0;
    int key_end_ = 0;
    bool line_mode_ = false;
};

bool VzSearch::matches(const RecallNode* node, Match& match) const {
    const char* key = e_.line() + key_start_;
    int key_length = key_end_ - key_start_;
    const char* text = node->text;
    int length = static_cast<int>(std::strlen(text));
    if (line_mode_) {
        if (length < key_length || std::memcmp(text, key, static_cast<size_t>(key_length)) != 0)
            return false;
        match = {node, text + key_length, length - key_length};
        return true;
    }
    int i = 0;
    bool first = true;
    while (i < length) {
        while (i < length && is_blank(static_cast<unsigned char>(text[i])))
            ++i;
        if (i >= length) break;
        int end = word_end(text, length, i);
        if (!first && end - i >= key_length &&
            std::memcmp(text + i, key, static_cast<size_t>(key_length)) == 0) {
            match = {node, text + i + key_length, end - i - key_length};
            return true;
        }
        first = false;
        i = end;
    }
    return false;
}

bool VzSearch::next_match(const RecallNode* after, Match& match) const {
    const RecallNode* node;
    if (after == nullptr) {
        node = recall_list().newest();
    } else {
        node = after->older;
        while (node && std::strcmp(node->text, after->text) == 0)
            node = node->older;
    }
    for (int pass = 0; pass < 2; ++pass) {
        while (node) {
            if (matches(node, match)) return true;
            const RecallNode* examined = node;
            node = node->older;
            while (node && std::strcmp(node->text, examined->text) == 0)
                node = node->older;
        }
        node = recall_list().newest(); // the matches repeat in a cycle
    }
    return false;
}

int VzSearch::run() {
    std::vector<Match> chain;
    Match first;
    if (!next_match(nullptr, first)) return 0;
    chain.push_back(first);
    // The preview and the completion go after the whole key, so the key's bytes after the
    // cursor are kept.
    int stepped = e_.right_n(key_end_ - e_.pos());
    size_t current = 0;
    for (;;) {
        const Match& m = chain[current];
        e_.show_message("%.*s", m.length, m.candidate);
        int k = e_.read_key();
        e_.clear_message();
        if (k < 0) return EDIT_EOF;
        EditorCommand target = k < KEY_BINDABLE ? binding_of(k).target() : ed::self_insert;
        if (target == ed::previous_history || target == ed::vz_prev_history) {
            if (current + 1 == chain.size()) {
                Match next;
                if (!next_match(chain.back().node, next)) next = chain.back();
                chain.push_back(next);
            }
            ++current;
        } else if (target == ed::next_history || target == ed::vz_next_history) {
            if (current == 0) {
                e_.left_n(stepped);
                return 0;
            }
            --current;
        } else {
            std::string candidate(m.candidate, static_cast<size_t>(m.length));
            e_.insert_text(candidate.c_str());
            e_.modified = true;
            (void)unget_key(k); // the key was just read, so the stack has room for it again
            return 0;
        }
    }
}

} // namespace

namespace ed {

int vz_prev_history(Shell& e) {
    return VzSearch(e).run();
}

int vz_next_history(Shell&) {
    return 0;
}

} // namespace ed
} // namespace vosku
