// Script recognition: executable types, "#!" interpreter lines and script headers.
#include "shellstate/scripts.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/system_info.h"
#include "session/local_variables.h"

namespace vosku {

namespace {

bool is_printable(int c) {
    return c >= 0x20 && c <= 0x7e;
}

bool is_comment_byte(int c) {
    return c == '#' || c == ';' || c == '%' || c == ':' || c == '\'';
}

// Closes the stream on every way out.
struct OpenFile {
    std::FILE* file;
    explicit OpenFile(const char* path) : file(sys_fopen(path, "rt")) {}
    ~OpenFile() {
        if (file != nullptr) sys_fclose(file);
    }
};

// Reads printable bytes up to a newline; false on any other byte or the end of the file.
bool printable_line(std::FILE* file) {
    for (;;) {
        const int c = std::fgetc(file);
        if (c == '\n') return true;
        if (!is_printable(c)) return false;
    }
}

} // namespace

int application_type(const char* program) {
    ULONG flags = 0;
    if (DosQueryAppType(program, &flags) != NO_ERROR) return -1;
    return static_cast<int>(flags & 7);
}

HeapString read_interpreter(const LocalVariables& variables, const char* path) {
    OpenFile in(path);
    if (in.file == nullptr) return nullptr;
    if (std::fgetc(in.file) != '#' || std::fgetc(in.file) != '!') return nullptr;
    StrBuffer out;
    int c = std::fgetc(in.file);
    if (c == '/') {
        if (const char* drive = variables.get("SCRIPTDRIVE")) {
            const char* colon = std::strchr(drive, ':');
            out.append(drive, colon != nullptr ? static_cast<int>(colon - drive)
                                               : static_cast<int>(std::strlen(drive)));
            out.append(':');
        }
    }
    for (; c != EOF && c != '\n'; c = std::fgetc(in.file))
        out.append(c == '/' ? '\\' : static_cast<char>(c));
    // A script saved with CR LF line ends keeps its CR out of the command.
    if (out.length > 0 && out.text[out.length - 1] == '\r') out.text[--out.length] = '\0';
    // "#!" alone names no interpreter.
    if (out.length == 0) return nullptr;
    return out.detach();
}

HeapString read_script_header(const char* path) {
    OpenFile in(path);
    if (in.file == nullptr) return nullptr;
    if (!printable_line(in.file)) return nullptr;
    for (int line = 2; line <= 14; ++line) {
        if (!is_comment_byte(std::fgetc(in.file))) return nullptr;
        if (line == 2)
            for (const char* mark = "soshdr/Qelt"; *mark; ++mark)
                if (std::fgetc(in.file) != *mark) return nullptr;
        if (!printable_line(in.file)) return nullptr;
    }
    if (!is_comment_byte(std::fgetc(in.file))) return nullptr;
    StrBuffer out;
    for (int c = std::fgetc(in.file); c != EOF && c != '\n'; c = std::fgetc(in.file))
        out.append(static_cast<char>(c));
    if (out.length == 0) return HeapString(heap_copy(""));
    return out.detach();
}

void expand_header_template(const char* template_text, const char* path, const char* arguments,
                            StrBuffer& out) {
    for (const char* p = template_text; *p; ++p) {
        if (*p != '%') {
            out.append(*p);
            continue;
        }
        const char next = p[1];
        if (next == '0') {
            for (const char* q = path; *q; ++q)
                out.append(*q == '\\' ? '/' : *q);
        } else if (next == '@') {
            out.append(arguments);
        } else if (next == '%') {
            out.append('%');
        } else {
            out.append('%');
            if (next == '\0') break;
            out.append(next);
        }
        ++p;
    }
}

} // namespace vosku
