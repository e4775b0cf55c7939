// Copying words of an ArgList out of the line: plain, quoted and converted modes, into a fixed
// array behind a SmartPtr or into a StrBuffer; and the classic argument-vector call.
#include <cstring>
#include <memory>
#include <vector>

#include "base/messages.h"
#include "base/quote_cursor.h"
#include "base/text.h"
#include "statement/arglist.h"

namespace vosku {

namespace {

// Output into a StrBuffer.
struct BufferSink {
    StrBuffer& buffer;
    bool put(char c) {
        buffer.append(c);
        return true;
    }
};

// Output into a fixed array: once it is full the text is cut at its last byte.
struct ArraySink {
    SmartPtr& dest;
    bool full = false;
    bool put(char c) {
        if (full) return false;
        try {
            dest.put(c);
            return true;
        } catch (const SmartPtr::BorderOut&) {
            full = true;
            return false;
        }
    }
};

// Writes the character at the walk's position, both bytes of a double-byte one.
template <class Sink> bool put_character(Sink& out, const QuoteCursor& walk) {
    const char* p = walk.position();
    return out.put(p[0]) && (walk.width() == 1 || out.put(p[1]));
}

// Copies the quote at the walk's position and steps past it: a doubled quote is one '"' of the
// text outside quoted mode (true); otherwise the quote is kept in quoted mode, dropped in the
// others (false). `written` is false once the sink is full.
template <class Sink>
bool copy_quote(QuoteCursor& walk, const char* end, Sink& out, bool keep_quotes, bool& written) {
    const char* q = walk.position();
    const bool doubled = !keep_quotes && q + 1 < end && q[1] == '"';
    written = !(doubled || keep_quotes) || out.put('"');
    walk.step();
    if (doubled) walk.step();
    return doubled;
}

// One word, character by character (the rules of copy_argument).
template <class Sink> void copy_word(const char* p, const char* end, Sink& out, unsigned mode) {
    const bool keep_quotes = mode & copy_quoted;
    const bool convert = mode & copy_converted;
    char last = 0; // last single byte written, quotes not counted
    QuoteCursor walk(p, end, {.carets = true});
    if (convert && !walk.at_end() && walk.byte() == '-') {
        if (!out.put('/')) return;
        last = '/';
        walk.step();
    }
    while (!walk.at_end()) {
        const char* q = walk.position();
        if (walk.at_quote()) {
            bool written;
            if (copy_quote(walk, end, out, keep_quotes, written)) last = '"';
            if (!written) return;
            continue;
        }
        if (walk.at_caret()) {
            walk.step();
            if (walk.at_end()) break;
            // Quoted mode keeps the caret as it keeps quotes: its text is parsed again.
            if (keep_quotes && !out.put('^')) return;
        } else if (convert && *q == '/' && !walk.quoted()) {
            if (!out.put('\\')) return;
            last = '\\';
            walk.step();
            continue;
        }
        if (!put_character(out, walk)) return;
        last = walk.width() == 1 ? walk.byte() : 0;
        walk.step();
    }
    if (convert && (last == '/' || last == '\\')) out.put('.');
}

// The rest of a statement (the rules of copy_rest): conversions apply to every blank-separated
// part outside quotes.
template <class Sink> void copy_text(const char* p, const char* end, Sink& out, unsigned mode) {
    const bool keep_quotes = mode & copy_quoted;
    const bool convert = mode & copy_converted;
    bool part_start = true; // at the start of the text or right after a blank outside quotes
    QuoteCursor walk(p, end, {.carets = true});
    while (!walk.at_end()) {
        const char* q = walk.position();
        const char c = *q;
        bool at_part_start = part_start;
        part_start = false;
        if (walk.at_quote()) {
            bool written;
            copy_quote(walk, end, out, keep_quotes, written);
            if (!written) return;
            continue;
        }
        if (walk.at_caret()) {
            walk.step();
            if (walk.at_end()) break;
            if (keep_quotes && !out.put('^')) return;
            if (!put_character(out, walk)) return;
            walk.step();
            continue;
        }
        if (walk.width() == 2) {
            if (!put_character(out, walk)) return;
            walk.step();
            continue;
        }
        if (convert && !walk.quoted()) {
            bool ends_part = q + 1 >= end || is_blank(q[1]);
            if (c == '-' && at_part_start) {
                if (!out.put('/')) return;
                walk.step();
                continue;
            }
            if (c == '/' || c == '\\') {
                if (!out.put('\\')) return;
                if (ends_part && !out.put('.')) return;
                walk.step();
                continue;
            }
        }
        if (is_blank(c) && !walk.quoted()) part_start = true;
        if (!out.put(c)) return;
        walk.step();
    }
}

// A word with no quote, caret or lead byte, which every mode but the converted one copies as it
// stands.
bool copies_as_it_stands(const TextSpan& word, unsigned mode) {
    if (mode & copy_converted) return false;
    for (int i = 0; i < word.length; ++i) {
        const char c = word.text[i];
        if (c == '"' || c == '^' || is_lead_byte(c)) return false;
    }
    return true;
}

// Cuts an array text at the array's end once the sink reported it full.
SmartPtr finish(SmartPtr dest, const ArraySink& sink) {
    if (sink.full) dest.cut();
    dest.terminate();
    return dest;
}

} // namespace

SmartPtr copy_argument(const ArgList& args, int index, SmartPtr dest, unsigned mode) {
    ArraySink sink{dest};
    if (index >= 0 && index < args.count) {
        const TextSpan& w = args.words[index];
        copy_word(w.text, w.text + w.length, sink, mode);
    }
    return finish(dest, sink);
}

void copy_argument(const ArgList& args, int index, StrBuffer& dest, unsigned mode) {
    if (index < 0 || index >= args.count) return;
    const TextSpan& w = args.words[index];
    if (copies_as_it_stands(w, mode)) {
        dest.append(w.text, w.length);
        return;
    }
    BufferSink sink{dest};
    copy_word(w.text, w.text + w.length, sink, mode);
}

SmartPtr copy_rest(const ArgList& args, int index, SmartPtr dest, unsigned mode) {
    ArraySink sink{dest};
    if (index >= 0 && index < args.count)
        copy_text(args.words[index].text, args.separator_start, sink, mode);
    return finish(dest, sink);
}

void copy_rest(const ArgList& args, int index, StrBuffer& dest, unsigned mode) {
    if (index < 0 || index >= args.count) return;
    BufferSink sink{dest};
    copy_text(args.words[index].text, args.separator_start, sink, mode);
}

int call_with_argv(Session& session, ArgList& args, ArgvBuiltin function) {
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<char*> argv;
    buffers.reserve(args.count);
    argv.reserve(args.count + 1);
    for (int i = 0; i < args.count; ++i) {
        int size = args.words[i].length + 5;
        buffers.emplace_back(new char[size]);
        copy_argument(args, i, SmartPtr(buffers.back().get(), size), copy_plain);
        argv.push_back(buffers.back().get());
    }
    argv.push_back(nullptr);
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "vosku");
        return -1;
    }
    return function(session, args.count, argv.data(), out, args);
}

} // namespace vosku
