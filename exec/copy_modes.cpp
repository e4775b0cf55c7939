// Copying words of an ArgList out of the line: plain, quoted and converted modes, into a fixed
// array behind a SmartPtr or into a StrBuffer; and the classic argument-vector call.
#include <cstring>
#include <memory>
#include <vector>

#include "base/char_tables.h"
#include "base/text.h"
#include "core/messages.h"
#include "exec/arglist.h"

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

// One word, byte by byte (the rules of copy_argument).
template <class Sink> void copy_word(const char* p, const char* end, Sink& out, unsigned mode) {
    const bool keep_quotes = mode & copy_quoted;
    const bool convert = mode & copy_converted;
    bool quoted = false;
    char last = 0; // last single byte written, quotes not counted
    if (convert && p < end && *p == '-') {
        if (!out.put('/')) return;
        last = '/';
        ++p;
    }
    while (p < end) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            if (!keep_quotes && p + 1 < end && p[1] == '"') {
                if (!out.put('"')) return;
                last = '"';
                p += 2;
                continue;
            }
            quoted = !quoted;
            if (keep_quotes && !out.put('"')) return;
            ++p;
            continue;
        }
        if (c == '^' && !quoted) {
            ++p;
            if (p >= end || *p == '\0') break;
            // Quoted mode keeps the caret as it keeps quotes: its text is parsed again.
            if (keep_quotes && !out.put('^')) return;
            c = static_cast<unsigned char>(*p);
        } else if (convert && c == '/' && !quoted) {
            if (!out.put('\\')) return;
            last = '\\';
            ++p;
            continue;
        }
        if (is_lead_byte(c) && p + 1 < end) {
            if (!out.put(p[0]) || !out.put(p[1])) return;
            last = 0;
            p += 2;
            continue;
        }
        if (!out.put(static_cast<char>(c))) return;
        last = static_cast<char>(c);
        ++p;
    }
    if (convert && (last == '/' || last == '\\')) out.put('.');
}

// The rest of a statement (the rules of copy_rest): conversions apply to every blank-separated
// part outside quotes.
template <class Sink> void copy_text(const char* p, const char* end, Sink& out, unsigned mode) {
    const bool keep_quotes = mode & copy_quoted;
    const bool convert = mode & copy_converted;
    bool quoted = false;
    bool part_start = true; // at the start of the text or right after a blank outside quotes
    while (p < end) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool at_part_start = part_start;
        part_start = false;
        if (c == '"') {
            if (!keep_quotes && p + 1 < end && p[1] == '"') {
                if (!out.put('"')) return;
                p += 2;
                continue;
            }
            quoted = !quoted;
            if (keep_quotes && !out.put('"')) return;
            ++p;
            continue;
        }
        if (c == '^' && !quoted) {
            ++p;
            if (p >= end || *p == '\0') break;
            if (keep_quotes && !out.put('^')) return;
            c = static_cast<unsigned char>(*p);
            if (is_lead_byte(c) && p + 1 < end) {
                if (!out.put(p[0]) || !out.put(p[1])) return;
                p += 2;
            } else {
                if (!out.put(static_cast<char>(c))) return;
                ++p;
            }
            continue;
        }
        if (is_lead_byte(c) && p + 1 < end) {
            if (!out.put(p[0]) || !out.put(p[1])) return;
            p += 2;
            continue;
        }
        if (convert && !quoted) {
            bool ends_part = p + 1 >= end || is_blank(p[1]);
            if (c == '-' && at_part_start) {
                if (!out.put('/')) return;
                ++p;
                continue;
            }
            if (c == '/' || c == '\\') {
                if (!out.put('\\')) return;
                if (ends_part && !out.put('.')) return;
                ++p;
                continue;
            }
        }
        if (is_blank(static_cast<char>(c)) && !quoted) part_start = true;
        if (!out.put(static_cast<char>(c))) return;
        ++p;
    }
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
    BufferSink sink{dest};
    const TextSpan& w = args.words[index];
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

int call_with_argv(ArgList& args, ArgvBuiltin function) {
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
    return function(args.count, argv.data(), out, args);
}

} // namespace vosku
