// The history file's records: written by the history built-in, read back by source -h.
#include "shellstate/history_file.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/char_tables.h"
#include "base/scope_guard.h"
#include "platform/files.h"
#include "shellstate/history.h"
#include "shellstate/recall_list.h"

namespace vosku {

namespace {

// The number of carets of their own (no trail byte of a double-byte character) that end `line`.
std::size_t trailing_carets(std::string_view line) {
    // A line that does not end in a caret byte ends in none; only one that does is walked from
    // its start, where double-byte characters can be told.
    if (line.empty() || line.back() != '^') return 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t width = is_lead_byte(line[i]) && i + 1 < line.size() ? 2 : 1;
        run = width == 1 && line[i] == '^' ? run + 1 : 0;
        i += width;
    }
    return run;
}

// The lines of a file, read in large blocks. The bytes are taken as they stand, a carriage
// return included, so that every entry comes back as it was; a zero byte, which no entry can
// hold, ends the line's text as it ends any line the shell reads.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file), buffer_(block) {}

    // The next line without its line end, valid until the next call; false at the end of the
    // file. A last line without a line end is a line; nothing after a last line end is none.
    bool next(std::string_view& line) {
        for (;;) {
            const char* start = buffer_.data() + begin_;
            const std::size_t held = end_ - begin_;
            if (const void* found = std::memchr(start, '\n', held)) {
                const std::size_t length =
                    static_cast<std::size_t>(static_cast<const char*>(found) - start);
                line = cut_at_zero(std::string_view(start, length));
                begin_ += length + 1;
                return true;
            }
            if (at_end_) {
                if (held == 0) return false;
                line = cut_at_zero(std::string_view(start, held));
                begin_ = end_;
                return true;
            }
            fill();
        }
    }

    static constexpr std::size_t block = 64 * 1024;

private:
    static std::string_view cut_at_zero(std::string_view line) {
        const std::size_t zero = line.find('\0');
        return zero == std::string_view::npos ? line : line.substr(0, zero);
    }

    // Moves the part of a line still held to the front, makes room for a block more, reads.
    void fill() {
        const std::size_t held = end_ - begin_;
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, held);
            begin_ = 0;
            end_ = held;
        }
        if (buffer_.size() - end_ < block) buffer_.resize(end_ + block);
        const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        end_ += got;
        if (got == 0) at_end_ = true;
    }

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

// Appends `value` in decimal, right-aligned in `width` characters (a wider one is not cut).
void append_number(std::string& out, long value, int width) {
    char digits[24];
    int n = 0;
    unsigned long rest =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[n++] = '-';
    for (int i = n; i < width; ++i)
        out += ' ';
    while (n > 0)
        out += digits[--n];
}

} // namespace

void append_history_number(std::string& out, long number) {
    append_number(out, number, 4);
    out += " : ";
}

void append_history_entry(std::string& out, long number, const char* text) {
    append_history_number(out, number);
    std::string_view rest = text;
    for (;;) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        out.append(line);
        // The carets that end the line once more, and one more still when the record goes on.
        const std::size_t carets = trailing_carets(line) + (end != std::string_view::npos ? 1 : 0);
        out.append(carets, '^');
        out += '\n';
        if (end == std::string_view::npos) return;
        rest.remove_prefix(end + 1);
    }
}

void write_history_entry(std::FILE* stream, long number, const char* text) {
    std::string record;
    append_history_entry(record, number, text);
    std::fwrite(record.data(), 1, record.size(), stream);
}

int history_load(const char* path) {
    std::FILE* file = sys_fopen(path, "rt");
    if (file == nullptr) return -1;
    // The file is read in large blocks: a buffer of the stream's own, as large as the reader's,
    // so that each block is one read of the file.
    std::unique_ptr<char[]> stream_buffer(new char[LineReader::block]);
    std::setvbuf(file, stream_buffer.get(), _IOFBF, LineReader::block);
    ScopeGuard close([file] { sys_fclose(file); });
    LineReader reader(file);
    std::string_view line;
    std::string joined; // an entry of several lines
    while (reader.next(line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon + 2 >= line.size()) continue;
        line.remove_prefix(colon + 2);
        // Of the carets that end a line, half are the text's; an odd one continues it.
        std::size_t carets = trailing_carets(line);
        std::string_view text = line.substr(0, line.size() - carets + carets / 2);
        if (carets % 2 != 0) {
            joined.assign(text);
            for (;;) {
                joined += '\n';
                if (!reader.next(line)) break;
                carets = trailing_carets(line);
                joined.append(line, 0, line.size() - carets + carets / 2);
                if (carets % 2 == 0) break;
            }
            text = joined;
        }
        if (const char* kept = history_keep(text.data(), text.size()))
            recall_list().push_kept(kept);
    }
    return 0;
}

} // namespace vosku
