// The interactive editor: prompt, the key dispatch loop, and reading continued command lines.
//
// Output: the prompt, "\e[2J\e[H" (clear screen, cursor home) for repaint, a line feed before a
// continuation prompt.
#include "editor/shell.h"

#include "base/char_tables.h"
#include "base/options.h"
#include "base/scope_guard.h"
#include "editor/bindings.h"
#include "editor/functions.h"
#include "editor/keys.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "session/terminal_kind.h"
#include "shellstate/recall_list.h"
#include "statement/session.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace vosku {

Shell::Shell(Session& session, std::FILE* out) : Edlin2(session, out) {
    if (ok()) clear_line();
}

void Shell::beep() {
    if (shell_options.beep) Edlin2::beep();
}

void Shell::repaint() {
    std::fprintf(out, top_line_free ? "\033[2J\033[H%s" : "\033[2J\033[H\n%s", prompt);
    locate();
    for (int i = 0; i < len_; ++i)
        draw_at(i);
    cursor_left(len_ - pos_);
}

int Shell::edit_line(const char* prompt_text) {
    prompt = prompt_text ? prompt_text : "";
    // This editor follows the window while it reads; the one it interrupted (a hotkey's REXX
    // program reading a line) follows again afterwards.
    ResizeHandler follow{[](void* self) { static_cast<Shell*>(self)->follow_resize(); }, this};
    ScopeGuard put_back(
        [previous = kbd_set_resize_handler(follow)] { kbd_set_resize_handler(previous); });
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    locate();
    reset();
    for (;;) {
        int k = read_key();
        if (k < 0) { // the keyboard is gone: end of input
            finish();
            return EDIT_EOF;
        }
        key = k;
        if (k >= KEY_DOUBLE_BYTE) {
            ed::self_insert(*this);
            last_key = k;
            continue;
        }
        int result = binding_of(k).invoke(*this);
        switch (result) {
        case EDIT_CONTINUE:
            last_key = k;
            break;
        case EDIT_ACCEPT:
            finish();
            return len_;
        case EDIT_BLANK:
            return 0;
        default:
            finish();
            return result;
        }
    }
}

namespace {

// True when the text's last byte is a "^" of its own, not the trail byte of a double-byte
// character.
bool ends_in_caret(const char* text, int length) {
    if (length == 0 || text[length - 1] != '^') return false;
    int i = 0;
    while (i < length - 1) {
        if (is_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < length)
            i += 2;
        else
            i += 1;
    }
    return i == length - 1;
}

} // namespace

int Shell::read_command(const char* prompt_text, const char* continuation_prompt,
                        HeapString* result) {
    // On every way out: the terminal back in its own mode, and no prompt kept that the caller
    // is about to free.
    struct EndOfRead {
        Shell& shell;
        ~EndOfRead() {
            kbd_restore_mode();
            shell.prompt = "";
        }
    } end_of_read{*this};
    if (result) result->reset();
    line_end_echoed = plain_terminal(session.variables);
    if (line_end_echoed) return read_plain_command(prompt_text, continuation_prompt, result);
    int n = edit_line(prompt_text);
    if (n < 0) return n;
    if (n == 0) return 0;
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (text == nullptr) return EDIT_NO_MEMORY;
    std::memcpy(text, line(), static_cast<size_t>(n));
    text[n] = 0;
    while (ends_in_caret(text, n)) {
        put_char('\n');
        text[n - 1] = '\n';
        int m = edit_line(continuation_prompt);
        if (m < 0) {
            std::free(text);
            return m;
        }
        int added = len_; // a blank continuation line is appended as typed
        char* bigger = static_cast<char*>(std::realloc(text, static_cast<size_t>(n + added) + 1));
        if (bigger == nullptr) {
            std::free(text);
            return EDIT_NO_MEMORY;
        }
        text = bigger;
        std::memcpy(text + n, line(), static_cast<size_t>(added));
        n += added;
        text[n] = 0;
        if (m == 0) break;
    }
    recall_list().add(text, std::strlen(text));
    history_cursor = nullptr; // recall starts again from the line just added
    if (result)
        result->reset(text);
    else
        std::free(text);
    return n;
}

int Shell::read_plain_command(const char* prompt_text, const char* continuation_prompt,
                              HeapString* result) {
    std::string text;
    const char* shown = prompt_text != nullptr ? prompt_text : "";
    for (;;) {
        std::fputs(shown, stdout);
        std::fflush(stdout);
        // A Ctrl-C from before this read is no answer to it.
        clear_interrupt();
        std::string part;
        const int read = kbd_line_in(part);
        if (read == 0) return EDIT_EOF;
        if (read < 0) return EDIT_ABORT;
        text += part;
        if (!ends_in_caret(text.c_str(), static_cast<int>(text.size()))) break;
        text.back() = '\n';
        shown = continuation_prompt != nullptr ? continuation_prompt : "";
    }
    if (text.empty()) return 0;
    const int n = static_cast<int>(text.size());
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) return EDIT_NO_MEMORY;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    recall_list().add(copy, text.size());
    history_cursor = nullptr;
    if (result)
        result->reset(copy);
    else
        std::free(copy);
    return n;
}

int read_terminal_line(Session& session, const char* prompt_text, HeapString* result) {
    Shell shell(session, stdout);
    if (!shell.ok()) return EDIT_NO_MEMORY;
    return shell.read_command(prompt_text, ">", result);
}

} // namespace vosku
