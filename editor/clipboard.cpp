// The clipboard commands: copy, cut, paste and paste_test, and the copy kill_line makes.
//
// paste_test output: a line feed, the clipboard text (CR LF as a line end, every other control
// byte, a lone line feed too, as "^" + the byte + 0x40), a line feed, then the prompt and the line
// again with the cursor at pos.
#include "editor/clipboard.h"

#include "editor/edlin.h"
#include "editor/functions.h"
#include "editor/shell.h"
#include "platform/clipboard.h"

#include <cstdio>

namespace vosku {

void copy_to_clipboard(Shell& e, int start, int n) {
    if (start < 0 || n <= 0 || start + n > e.len()) return;
    void* memory = nullptr;
    if (DosAllocSharedMem(&memory, nullptr, static_cast<ULONG>(n) + 1,
                          PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_TILE | OBJ_GIVEABLE) != 0 ||
        memory == nullptr)
        return;
    char* block = static_cast<char*>(memory);
    const char* line = e.line();
    const unsigned char* kind = e.kind();
    int end = start + n;
    int j = 0;
    for (int i = start; i < end; ++i) {
        if (kind[i] == KIND_LEAD && line[i] == '^' && i + 1 < end) {
            block[j++] = static_cast<char>(line[i + 1] & 0x1F);
            ++i;
        } else {
            block[j++] = line[i];
        }
    }
    block[j] = '\0';
    HAB hab = clipboard_anchor();
    WinOpenClipbrd(hab);
    WinSetClipbrdOwner(hab, 0);
    WinEmptyClipbrd(hab);
    WinSetClipbrdData(hab, block, CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(hab);
}

namespace {

// The clipboard text while the clipboard is open; null when there is none.
const char* clipboard_text(HAB hab) {
    WinOpenClipbrd(hab);
    WinSetClipbrdOwner(hab, 0);
    ULONG info = 0;
    if (!WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info)) return nullptr;
    return WinQueryClipbrdData(hab, CF_TEXT);
}

bool region_set(const Shell& e) {
    return e.mark() >= 0 && e.mark() <= e.len() && e.mark() != e.pos();
}

} // namespace

namespace ed {

int copy(Shell& e) {
    if (!region_set(e)) return 0;
    int from = e.mark() < e.pos() ? e.mark() : e.pos();
    int to = e.mark() < e.pos() ? e.pos() : e.mark();
    copy_to_clipboard(e, from, to - from);
    return 0;
}

int cut(Shell& e) {
    if (!region_set(e)) return 0;
    copy(e);
    e.cut_region();
    e.modified = true;
    return 0;
}

int paste(Shell& e) {
    HAB hab = clipboard_anchor();
    const char* text = clipboard_text(hab);
    if (text != nullptr && *text != '\0') {
        e.insert_text(text);
        e.modified = true;
    }
    WinCloseClipbrd(hab);
    return 0;
}

int paste_test(Shell& e) {
    HAB hab = clipboard_anchor();
    const char* text = clipboard_text(hab);
    if (text != nullptr && *text != '\0') {
        std::FILE* out = e.out;
        std::putc('\n', out);
        for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            if (*p == '\r' && p[1] == '\n') {
                std::putc('\n', out);
                ++p;
            } else if (*p < 0x20) {
                std::putc('^', out);
                std::putc(*p + 0x40, out);
            } else {
                std::putc(*p, out);
            }
        }
        std::putc('\n', out);
        std::fputs(e.prompt, out);
        e.locate();
        for (int i = 0; i < e.len(); ++i)
            e.draw_at(i);
        e.cursor_left(e.len() - e.pos());
    }
    WinCloseClipbrd(hab);
    return 0;
}

} // namespace ed
} // namespace vosku
