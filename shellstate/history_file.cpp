// The history file's records: written by the history built-in, read back by source -h.
#include "shellstate/history_file.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/char_tables.h"
#include "platform/files.h"
#include "shellstate/history.h"
#include "shellstate/recall_list.h"

namespace vosku {

namespace {

// The number of carets of their own (no trail byte of a double-byte character) that end `line`.
std::size_t trailing_carets(std::string_view line) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t width = is_lead_byte(line[i]) && i + 1 < line.size() ? 2 : 1;
        run = width == 1 && line[i] == '^' ? run + 1 : 0;
        i += width;
    }
    return run;
}

// One line of the file, without its line end; false at the end of the file. The bytes are taken
// as they stand, a carriage return included, so that every entry comes back as it was; a zero
// byte, which no entry can hold, ends the line's text as it ends any line the shell reads.
bool read_file_line(std::FILE* file, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    bool cut = false;
    while ((c = getc_unlocked(file)) != EOF) {
        any = true;
        if (c == '\n') return true;
        if (c == '\0') cut = true;
        if (!cut) line += static_cast<char>(c);
    }
    return any;
}

} // namespace

void write_history_entry(std::FILE* stream, long number, const char* text) {
    std::fprintf(stream, "%4ld : ", number);
    std::string_view rest = text;
    for (;;) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        std::fwrite(line.data(), 1, line.size(), stream);
        // The carets that end the line once more, and one more still when the record goes on.
        std::size_t carets = trailing_carets(line) + (end != std::string_view::npos ? 1 : 0);
        for (; carets > 0; --carets)
            std::fputc('^', stream);
        std::fputc('\n', stream);
        if (end == std::string_view::npos) return;
        rest.remove_prefix(end + 1);
    }
}

int history_load(const char* path) {
    std::FILE* file = sys_fopen(path, "rt");
    if (file == nullptr) return -1;
    std::string line;
    std::string text;
    while (read_file_line(file, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon + 2 >= line.size()) continue;
        line.erase(0, colon + 2);
        text.clear();
        for (;;) {
            // Of the carets that end a line, half are the text's; an odd one continues it.
            const std::size_t carets = trailing_carets(line);
            text.append(line, 0, line.size() - carets + carets / 2);
            if (carets % 2 == 0) break;
            text += '\n';
            if (!read_file_line(file, line)) break;
        }
        if (history_append(text.c_str())) recall_list().push(text.c_str());
    }
    sys_fclose(file);
    return 0;
}

} // namespace vosku
