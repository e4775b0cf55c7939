// The incremental search: with every character typed, the nearest recall entry holding the text
// typed so far is shown in a message over the edit line.
#include "editor/incremental_search.h"

#include "base/char_tables.h"
#include "editor/bindings.h"
#include "editor/edlin.h"
#include "editor/functions.h"
#include "editor/keys.h"
#include "editor/shell.h"
#include "shellstate/recall_list.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace vosku {
namespace {

template <RecallNode* RecallNode::*next>
SearchHit search(const RecallNode* start, const char* text, int length) {
    std::string_view wanted(text, static_cast<size_t>(length));
    for (const RecallNode* entry = start; entry != nullptr; entry = entry->*next) {
        std::size_t at = std::string_view(entry->text).find(wanted);
        if (at != std::string_view::npos) return {entry, static_cast<int>(at)};
    }
    std::fputc('\a', stderr);
    return {};
}

// The index in the edit line of byte `offset` of a text that insert_text put there: control
// bytes take two places there ("^" + letter).
int display_index(const char* text, int offset) {
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int index = 0;
    for (int i = 0; i < offset && t[i]; ++i) {
        if (is_lead_byte(t[i]) && t[i + 1]) {
            index += 2;
            ++i;
        } else {
            index += t[i] < 0x20 ? 2 : 1;
        }
    }
    return index;
}

} // namespace

SearchHit search_older(const RecallNode* start, const char* text, int length) {
    return search<&RecallNode::older>(start, text, length);
}

SearchHit search_newer(const RecallNode* start, const char* text, int length) {
    return search<&RecallNode::newer>(start, text, length);
}

int isearch(Shell& e, bool reverse) {
    const RecallNode* newest = recall_list().newest();
    if (newest == nullptr) return 0;
    char text[ISEARCH_TEXT_MAX + 1] = "";
    int length = 0;
    SearchHit match;
    // The length of the text the match was found with: characters typed after it that found
    // nothing are not part of the found text, which the cursor is put after.
    int found_length = 0;
    for (;;) {
        e.show_message("(%si-search)`%s':%s", reverse ? "reverse-" : "", text,
                       match.entry ? match.entry->text : "");
        int k = e.read_key();
        if (k < 0) {
            e.clear_message();
            return EDIT_EOF;
        }
        EditorCommand target = k < KEY_BINDABLE ? binding_of(k).target() : nullptr;
        SearchHit hit;
        if (k >= KEY_DOUBLE_BYTE || (target == ed::self_insert && k >= 0x20 && k <= 0x7E)) {
            int bytes = k >= KEY_DOUBLE_BYTE ? 2 : 1;
            if (length + bytes > ISEARCH_TEXT_MAX) continue;
            if (bytes == 2) text[length++] = static_cast<char>((k >> 8) & 0xFF);
            text[length++] = static_cast<char>(k & 0xFF);
            text[length] = '\0';
            hit = reverse ? search_older(match.entry ? match.entry : newest, text, length)
                          : search_newer(match.entry, text, length);
        } else if (target == ed::rev_i_search) {
            reverse = true;
            const RecallNode* start =
                match.entry && match.entry->older ? match.entry->older : newest;
            hit = search_older(start, text, length);
        } else if (target == ed::i_search) {
            reverse = false;
            if (match.entry && match.entry->newer) {
                hit = search_newer(match.entry->newer, text, length);
            }
        } else {
            if (match.entry && k != KEY_CTRL_G) {
                e.clear_line();
                e.insert_text(match.entry->text);
                e.move_to(display_index(match.entry->text, match.offset + found_length));
                e.modified = true;
            } else {
                e.clear_message();
            }
            if (target == ed::accept_line) return 0;
            e.key = k;
            return binding_of(k).invoke(e);
        }
        if (hit.entry) { // a failed search has rung the bell and changes nothing
            match = hit;
            found_length = length;
        }
    }
}

namespace ed {

int i_search(Shell& e) {
    return isearch(e, false);
}

int rev_i_search(Shell& e) {
    return isearch(e, true);
}

} // namespace ed
} // namespace vosku
