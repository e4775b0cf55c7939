// The ls built-in: options, collecting the named files and directories, listing them in columns
// or in the long format, recursion, paging and the hand-over to the system's ls.
#include "builtins/ls.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/text.h"
#include "base/visible_text.h"
#include "builtins/ls_colors.h"
#include "editor/keys.h"
#include "exec/executor.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/find.h"
#include "platform/interrupt.h"
#include "platform/pipeline.h"
#include "platform/process.h"
#include "platform/text_streams.h"
#include "platform/video.h"
#include "session/dirscan.h"
#include "session/local_variables.h"
#include "session/screen_size.h"
#include "session/terminal_kind.h"
#include "session/wildcards.h"
#include "statement/arglist.h"
#include "statement/session.h"

namespace vosku {

namespace {

// Option state and page state of one ls command.
struct Ls {
    const ScreenState* screen = nullptr; // the session's, for the width and the bottom line
    std::FILE* out = nullptr;
    bool terminal = false; // `out` is a terminal
    bool long_format = false;
    bool pager = false;
    bool color = true;
    bool show_all = false;
    bool recursive = false;
    bool hide_underbar = false;
    bool hide_backups = false;
    bool show_indicators = false;
    bool thousands = false;
    bool bottom_scroll = false;
    bool subject = false;   // asks for the .SUBJECT extended attribute (not shown)
    bool long_name = false; // asks for .LONGNAME (not shown)
    int comment_style = 0;  // asks for .COMMENTS, style 1 or 2 (not shown)
    int sort_mode = sort_name;
    bool failed = false; // a name or a directory could not be listed: status 1
    Stamp reference;     // the local date and time when this ls started
    int page_lines = 0;
    int line_chars = 0;
    // Device and inode of each directory a recursive listing is inside, outermost first, so that
    // a link back to one of them is not followed round again.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> open_directories;
};

enum Kind {
    kind_directory,
    kind_hidden,
    kind_system,
    kind_label,
    kind_program,
    kind_read_only,
    kind_file
};

constexpr LsColor kind_colors[] = {color_di, color_hi, color_sy, color_sy,
                                   color_ex, color_ro, color_fi};

const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_program_name(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return false;
    static const char* const extensions[] = {"exe", "com", "cmd", "bat"};
    for (const char* extension : extensions) {
        if (compare_nocase(dot + 1, extension) == 0) return true;
    }
    return false;
}

Kind classify(const FileEntry* e) {
    if (e->attributes & attr_directory) return kind_directory;
    if (e->attributes & attr_hidden) return kind_hidden;
    if (e->attributes & attr_system) return kind_system;
    if (e->attributes & attr_label) return kind_label;
    if (is_program_name(e->name())) return kind_program;
    if (e->attributes & attr_read_only) return kind_read_only;
    return kind_file;
}

const char* indicator_of(Kind kind) {
    return kind == kind_directory ? "/" : kind == kind_program ? "*" : "";
}

// The last path component of a name.
const char* last_component(const char* name) {
    const char* last = name;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') last = p + 1;
    }
    return last;
}

bool visible(const Ls& ls, const FileEntry* e, bool show_all) {
    const char* component = last_component(e->name());
    if (!show_all && (component[0] == '.' || (e->attributes & attr_hidden))) return false;
    if (ls.hide_backups && e->name_length > 0 && e->name()[e->name_length - 1] == '~') {
        return false;
    }
    if (ls.hide_underbar && component[0] == '_') return false;
    return true;
}

// The shell is single-threaded: the stream needs no locking for each of the many small writes.
void put_text(Ls& ls, const char* text, std::size_t length) {
    fwrite_unlocked(text, 1, length, ls.out);
    ls.line_chars += static_cast<int>(length);
}

void put_text(Ls& ls, const char* text) {
    put_text(ls, text, std::strlen(text));
}

// A file name. On a terminal its control characters are shown as "?", one column each as the
// layout counts them, so that a name cannot send the terminal sequences of its own.
void put_name(Ls& ls, const char* name, std::size_t length) {
    if (!ls.terminal) {
        put_text(ls, name, length);
        return;
    }
    put_visible(ls.out, name, length);
    ls.line_chars += static_cast<int>(length);
}

void put_name(Ls& ls, const char* name) {
    put_name(ls, name, std::strlen(name));
}

// Whether the listing stops: an interrupt, or output that can no longer be written (a pipe
// whose reader has gone), so that nothing more is read and written for nobody.
bool stopped(const Ls& ls) {
    return interrupted() || ferror_unlocked(ls.out);
}

// Colour sequences do not count as characters on the line.
void put_color(Ls& ls, LsColor code) {
    std::fputs(ls_color(code), ls.out);
}

void put_colored(Ls& ls, LsColor code) {
    std::fputs(ls_color(color_lc), ls.out);
    std::fputs(ls_color(code), ls.out);
    std::fputs(ls_color(color_rc), ls.out);
}

// The colour of an entry: an ordinary file takes the colour of the suffix entry its name ends
// with (LS_COLORS "*.ext="), anything else the colour of its kind.
void put_entry_color(Ls& ls, Kind kind, const FileEntry* e) {
    const char* suffix = kind == kind_file ? ls_suffix_color(e->name(), e->name_length) : nullptr;
    if (suffix == nullptr) {
        put_colored(ls, kind_colors[kind]);
        return;
    }
    std::fputs(ls_color(color_lc), ls.out);
    std::fputs(suffix, ls.out);
    std::fputs(ls_color(color_rc), ls.out);
}

void put_blanks(Ls& ls, int count) {
    static const char blanks[] = "                                ";
    while (count > 0) {
        int n = count < 32 ? count : 32;
        put_text(ls, blanks, static_cast<std::size_t>(n));
        count -= n;
    }
}

// Ends a line of the listing: bottom-line scrolling, the line end, the pager.
void end_line(Ls& ls) {
    if (ls.bottom_scroll && (ls.out == stdout || ls.out == stderr)) {
        std::fflush(ls.out);
        int row = 0;
        int column = 0;
        const int lines = ls.screen->lines();
        if (vio_get_cur_pos(&row, &column) == 0 && row >= lines - 1) {
            unsigned char cell[2] = {' ', 0};
            vio_scroll_up(0, 0, lines - 1, ls.screen->columns() - 1, 3, cell);
            std::fputs("\x1b[3A", ls.out); // cursor up three lines
        }
    }
    if (ls.color) {
        std::fputs(ls_color(color_ec), ls.out);
        std::fputs("\x1b[K\n", ls.out); // erase to the end of the line
    } else {
        fputc_unlocked('\n', ls.out);
    }
    if (ls.color && ls.pager) {
        const int width = ls.screen->columns();
        int columns = width > 0 ? width : 80;
        ls.page_lines += ls.line_chars / columns + 1;
        if (ls.page_lines >= ls.screen->lines() - 2) {
            std::fputs("[more]", ls.out);
            std::fflush(ls.out);
            // Ctrl-C, q and Escape stop the listing, as they stop more and less; any other key
            // shows the next page.
            const int key = get_key();
            if (key == 3 || key == 'q' || key == 'Q' || key == 0x1B) raise_interrupt();
            std::fputs("\r      \r", ls.out);
            ls.page_lines = 0;
        }
    }
    ls.line_chars = 0;
}

void print_short(Ls& ls, const FileEntry* e, int fill) {
    bool show_indicator = ls.terminal || ls.show_indicators;
    Kind kind = ls.color || show_indicator ? classify(e) : kind_file;
    if (ls.color) {
        put_color(ls, color_ec);
        put_entry_color(ls, kind, e);
    }
    put_name(ls, e->name(), e->name_length);
    if (ls.color) put_color(ls, color_ec);
    int used = static_cast<int>(e->name_length);
    if (show_indicator) {
        const char* indicator = indicator_of(kind);
        put_text(ls, indicator);
        used += static_cast<int>(std::strlen(indicator));
    }
    if (fill > used) put_blanks(ls, fill - used);
}

// Writes `size` right-aligned in 11 characters with "," between groups of three digits.
int format_thousands(char* out, std::uint64_t size) {
    char digits[32];
    int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(size));
    char grouped[48];
    int g = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) grouped[g++] = ',';
        grouped[g++] = digits[i];
    }
    grouped[g] = '\0';
    return std::snprintf(out, 48, "%11s ", grouped);
}

// Writes `value` right-aligned in `width` characters (wider values are not cut) and returns the
// end: the "%*llu" of the long format without the formatting machinery.
char* put_number(char* out, std::uint64_t value, int width, char fill) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        *out++ = fill;
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// True when `date` lies after the same day one year before the reference and not after it.
bool within_last_year(const Ls& ls, std::uint16_t date) {
    int reference = ls.reference.date;
    int year_before = reference - (1 << 9);
    return date > year_before && date <= reference;
}

void print_long(Ls& ls, const FileEntry* e) {
    Kind kind = classify(e);
    if (ls.color) put_color(ls, color_ec);
    char line[128];
    char* p = line;
    std::memcpy(p, "--------", 8);
    if (kind == kind_directory) p[0] = 'd';
    p[1] = 'r';
    p[2] = (e->attributes & attr_read_only) ? '-' : 'w';
    if (kind == kind_directory || kind == kind_program) p[3] = 'x';
    if (e->attributes & attr_archived) p[4] = 'a';
    if (kind == kind_hidden) p[5] = 'h';
    if (kind == kind_system) p[6] = 's';
    if (kind == kind_label) p[6] = 'L';
    if (e->ea_size > 4) p[7] = 'e';
    p += 8;
    char* size_start = p;
    if (ls.thousands) {
        p += format_thousands(p, e->size);
    } else {
        p = put_number(p, e->size, 9, ' ');
        *p++ = ' ';
    }
    if (*size_start != ' ') { // a size wider than its column is kept apart from the attributes
        std::memmove(size_start + 1, size_start, static_cast<std::size_t>(p - size_start));
        *size_start = ' ';
        ++p;
    }
    const Stamp& stamp = (ls.sort_mode & 0xff) == sort_accessed  ? e->accessed
                         : (ls.sort_mode & 0xff) == sort_created ? e->created
                                                                 : e->written;
    int month = stamp.month();
    if (month >= 1 && month <= 12) {
        std::memcpy(p, month_names[month - 1], 3); // "%3s %2d "
        p[3] = ' ';
        p = put_number(p + 4, static_cast<std::uint64_t>(stamp.day()), 2, ' ');
        *p++ = ' ';
        if (within_last_year(ls, stamp.date)) { // "%02d:%02d "
            p = put_number(p, static_cast<std::uint64_t>(stamp.hours()), 2, '0');
            *p++ = ':';
            p = put_number(p, static_cast<std::uint64_t>(stamp.minutes()), 2, '0');
        } else { // " %4d "
            *p++ = ' ';
            p = put_number(p, static_cast<std::uint64_t>(stamp.year()), 4, ' ');
        }
        *p++ = ' ';
    }
    put_text(ls, line, static_cast<std::size_t>(p - line));
    if (ls.color) put_entry_color(ls, kind, e);
    put_name(ls, e->name(), e->name_length);
    if (ls.color) put_color(ls, color_ec);
    const char* indicator = indicator_of(kind);
    put_text(ls, *indicator != '\0' ? indicator : " ");
    end_line(ls);
}

// Prints the visible entries of `sorted`; `filtered` when it holds only visible ones already.
void print_list(Ls& ls, const std::vector<FileEntry*>& sorted, bool show_all, bool filtered) {
    std::vector<FileEntry*> kept;
    if (!filtered) {
        for (FileEntry* e : sorted) {
            if (visible(ls, e, show_all)) kept.push_back(e);
        }
    }
    const std::vector<FileEntry*>& shown = filtered ? sorted : kept;
    int width = 2;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i + 8 < shown.size()) __builtin_prefetch(shown[i + 8]);
        int length = static_cast<int>(shown[i]->name_length);
        if (length > width) width = length;
    }
    if (ls.long_format) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (stopped(ls)) return;
            if (i + 8 < shown.size()) __builtin_prefetch(shown[i + 8]);
            print_long(ls, shown[i]);
        }
        return;
    }
    int columns = 1;
    const int screen_columns = ls.screen->columns();
    if (width + 2 <= screen_columns - 1 && ls.terminal)
        columns = (screen_columns - 1) / (width + 2);
    int total = static_cast<int>(shown.size());
    int rows = (total + columns - 1) / columns;
    for (int row = 0; row < rows; ++row) {
        if (stopped(ls)) return;
        for (int column = 0; column < columns; ++column) {
            int index = column * rows + row;
            if (columns == 1 && index + 8 < total) {
                __builtin_prefetch(shown[static_cast<std::size_t>(index + 8)]);
            }
            if (index >= total) break;
            bool last_on_row = column == columns - 1 || index + rows >= total;
            print_short(ls, shown[static_cast<std::size_t>(index)], last_on_row ? 0 : width + 2);
        }
        end_line(ls);
    }
}

// True when the listing needs of each entry only its name, whether it is a directory, and
// whether it is hidden: short form without colour, in an order that looks at names only.
bool names_suffice(const Ls& ls) {
    int mode = ls.sort_mode & 0xff;
    bool by_name = mode == sort_name || mode == sort_extension || mode == sort_name_nocase ||
                   mode == sort_natural || mode >= sort_unsorted;
    return !ls.long_format && !ls.color && by_name;
}

// Whether listing `dir` would list again a directory the recursion is already inside (a link to
// "." or to a parent); when not, and when recursive, `dir` is taken as entered.
bool enters_loop(Ls& ls, const char* dir) {
    if (!ls.recursive) return false;
    FileStatus status;
    if (sys_stat(dir, status) != 0 || !status.is_directory) return false;
    for (const auto& id : ls.open_directories)
        if (id.first == status.device && id.second == status.inode) return true;
    ls.open_directories.emplace_back(status.device, status.inode);
    return false;
}

void list_directory(Ls& ls, const char* dir) {
    FileList entries;
    FileList subdirectories;
    {
        DirScan scan;
        scan.query_ea_size = ls.long_format; // only the long format shows it
        scan.names_only = names_suffice(ls);
        scan.open_directory(dir, all_file_attributes);
        if (scan.last_result == ERROR_ACCESS_DENIED) {
            // Its heading is out already; the listing says why nothing follows it.
            std::fflush(ls.out);
            report(msg_access_denied, dir);
            ls.failed = true;
        }
        for (; scan.valid() && !stopped(ls); scan.next()) {
            FileEntry* e = entry_from_scan(scan);
            if (e == nullptr) throw MallocError();
            if (!visible(ls, e, ls.show_all)) {
                free_entry(e);
                continue;
            }
            entries.add(e);
            if (ls.recursive && e->is_directory() && e->name()[0] != '.') {
                FileEntry* copy = entry_copy(e);
                if (copy == nullptr) throw MallocError();
                subdirectories.add(copy);
            }
        }
    }
    std::vector<FileEntry*> sorted;
    entries.sort(ls.sort_mode, &sorted);
    print_list(ls, sorted, ls.show_all, true);
    entries.clear();
    if (!ls.recursive) return;
    if (ls.open_directories.empty()) enters_loop(ls, dir); // the top of this walk
    std::size_t depth = ls.open_directories.size();
    subdirectories.sort(ls.sort_mode);
    for (const FileEntry* e = subdirectories.head; e != nullptr && !stopped(ls); e = e->next) {
        StrBuffer path;
        if (std::strcmp(dir, ".") == 0) {
            path.append(e->name());
        } else {
            path.append(dir);
            char last = '\0'; // first byte of the last character (a trail byte may be "\\")
            for (const char* c = path.text; *c != '\0'; c = next_char(c))
                last = *c;
            if (last != '/' && last != '\\' && last != ':') path.append('/'); // no "d//sub"
            path.append(e->name());
        }
        if (enters_loop(ls, path.text)) continue;
        if (ls.color) {
            int chars = ls.line_chars; // this heading is not counted by the pager
            std::fprintf(ls.out, "\n%s", ls_color(color_ec));
            put_name(ls, path.text);
            std::fputs(":\n", ls.out);
            ls.line_chars = chars;
        } else {
            end_line(ls);
            put_name(ls, path.text);
            put_text(ls, ":");
            end_line(ls);
        }
        list_directory(ls, path.text);
        ls.open_directories.resize(depth);
    }
    if (depth <= 1) ls.open_directories.clear(); // the next name starts a walk of its own
}

// Long options, in byte order of their names for the bisection.
enum LongEffect {
    long_all,
    long_color,
    long_ignore_backups,
    long_ignore_underbar,
    long_inline_comment,
    long_longname,
    long_more,
    long_multi_comment,
    long_no_color,
    long_numeric_sort,
    long_reverse,
    long_subject,
    long_virge
};

struct LongOption {
    const char* name;
    LongEffect effect;
};

constexpr LongOption long_options[] = {
    {"all", long_all},
    {"color", long_color},
    {"ignore-backups", long_ignore_backups},
    {"ignore-underbar", long_ignore_underbar},
    {"inline-comment", long_inline_comment},
    {"longname", long_longname},
    {"more", long_more},
    {"multi-comment", long_multi_comment},
    {"no-color", long_no_color},
    {"numeric-sort", long_numeric_sort},
    {"reverse", long_reverse},
    {"subject", long_subject},
    {"virge", long_virge},
};

constexpr bool names_ascend(const LongOption* table, std::size_t count) {
    for (std::size_t i = 1; i < count; ++i) {
        const char* a = table[i - 1].name;
        const char* b = table[i].name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (static_cast<unsigned char>(*a) >= static_cast<unsigned char>(*b)) return false;
    }
    return true;
}
static_assert(names_ascend(long_options, sizeof long_options / sizeof long_options[0]),
              "the long options are searched by bisection");

const LongOption* find_long_option(const char* name) {
    int low = 0;
    int high = static_cast<int>(sizeof long_options / sizeof long_options[0]) - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int r = compare_nocase(name, long_options[middle].name);
        if (r == 0) return &long_options[middle];
        if (r < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return nullptr;
}

void apply_long_option(Ls& ls, LongEffect effect) {
    switch (effect) {
    case long_all:
        ls.show_all = true;
        break;
    case long_color:
        ls.color = true;
        break;
    case long_ignore_backups:
        ls.hide_backups = true;
        break;
    case long_ignore_underbar:
        ls.hide_underbar = true;
        break;
    case long_inline_comment:
        ls.long_format = true;
        ls.comment_style = 1;
        break;
    case long_longname:
        ls.long_format = true;
        ls.long_name = true;
        break;
    case long_more:
        ls.pager = true;
        break;
    case long_multi_comment:
        ls.long_format = true;
        ls.comment_style = 2;
        break;
    case long_no_color:
        ls.color = false;
        break;
    case long_numeric_sort:
        ls.sort_mode = sort_natural;
        break;
    case long_reverse:
        ls.sort_mode ^= sort_reverse;
        break;
    case long_subject:
        ls.subject = true;
        break;
    case long_virge:
        ls.bottom_scroll = true;
        break;
    }
}

// Applies one short option letter; false for a letter ls does not know.
bool apply_short_option(Ls& ls, char letter) {
    switch (letter) {
    case 'a':
        ls.show_all = true;
        break;
    case 'l':
        ls.long_format = true;
        break;
    case 'R':
        ls.recursive = true;
        break;
    case '2':
        ls.sort_mode = sort_natural;
        break;
    case 'c':
        ls.sort_mode = sort_created;
        break;
    case 'S':
        ls.sort_mode = sort_size;
        break;
    case 'u':
        ls.sort_mode = sort_accessed;
        break;
    case 'X':
        ls.sort_mode = sort_extension;
        break;
    case 'U':
        ls.sort_mode = sort_unsorted;
        break;
    case 'r':
        ls.sort_mode = sort_name;
        break;
    case 't':
        ls.sort_mode = sort_written;
        break;
    case '_':
        ls.hide_underbar = true;
        break;
    case ',':
        ls.long_format = true;
        ls.thousands = true;
        break;
    case 'B':
        ls.hide_backups = true;
        break;
    case 'E':
        ls.long_format = true;
        ls.subject = ls.long_name = true;
        ls.comment_style = 1;
        break;
    case 'j':
        ls.subject = true;
        break;
    case 'P':
        ls.pager = true;
        break;
    case 'O':
        ls.color = false;
        break;
    case 'o':
        ls.color = true;
        break;
    case '3':
        ls.bottom_scroll = true;
        break;
    case 'H':
        ls.long_format = true;
        ls.comment_style = 1;
        break;
    case 'F':
        ls.show_indicators = true;
        break;
    default:
        return false;
    }
    return true;
}

void add_named(FileList& files, FileList& directories, const char* name, bool& failed) {
    FileEntry* e = entry_from_path(name);
    if (e == nullptr) {
        report(msg_no_file_or_directory, name);
        failed = true;
        return;
    }
    (e->is_directory() ? directories : files).add(e);
}

// Runs the system's ls with the same arguments, its standard output on `out`; its exit status.
int run_host_ls(char** argv, std::FILE* out) {
    std::fflush(stdout);
    std::fflush(out);
    int saved = -1;
    if (out != stdout) {
        saved = save_descriptor(1);
        // dup2 of the open stream onto descriptor 1 does not fail.
        (void)move_descriptor(sys_fileno(out), 1);
    }
    const int status = spawn_host_program("ls.exe", argv);
    if (out != stdout) restore_descriptor(saved, 1);
    return status;
}

Stamp local_stamp_now() {
    Stamp now;
    pack_stamp(std::time(nullptr), &now.date, &now.time);
    return now;
}

// Ends an interrupted ls. The "\n^C\n" is left to the executor, which writes it for every
// interrupted built-in while the flag is set; writing it here as well would show it twice.
int end_interrupted(Ls& ls) {
    std::fflush(ls.out);
    return status_interrupted;
}

} // namespace

int ls_main(Session& session, int argc, char** argv, std::FILE* out) {
    Ls ls;
    ls.screen = &session.screen;
    ls.out = out;
    ls.terminal = sys_isatty(out);
    ls.reference = local_stamp_now();
    // NO_COLOR asks every program for no colour unless told otherwise: -o and --color still give it.
    if (!ls.terminal || colour_refused(session.variables)) ls.color = false;
    if (const char* colors = session.variables.get("LS_COLORS")) parse_ls_colors(colors, stdout);

    FileList files;
    FileList directories;
    bool& failed = ls.failed;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-') {
            const LongOption* option = find_long_option(arg + 2);
            if (option == nullptr) {
                report(msg_unknown_option, "ls", arg);
                return 1;
            }
            apply_long_option(ls, option->effect);
        } else if (arg[0] == '-') {
            for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
                if (!apply_short_option(ls, *letter)) {
                    std::fflush(out);
                    // A failure of the system's ls (it said why) is the command's failure too.
                    const int host_status = run_host_ls(argv, out);
                    return failed ? 1 : host_status;
                }
            }
        } else {
            std::vector<HeapString> matches = expand_wildcards(arg);
            if (matches.empty()) {
                add_named(files, directories, arg, failed);
            } else {
                for (const HeapString& match : matches) {
                    add_named(files, directories, match.get(), failed);
                }
            }
        }
    }
    if (interrupted()) return end_interrupted(ls);

    if (files.count == 0 && directories.count == 0) {
        if (!failed) list_directory(ls, ".");
    } else {
        bool several = files.count + directories.count > 1;
        std::vector<FileEntry*> sorted;
        files.sort(ls.sort_mode, &sorted);
        print_list(ls, sorted, true, false);
        if (files.count > 0 && directories.count > 0) end_line(ls);
        directories.sort(ls.sort_mode);
        for (const FileEntry* d = directories.head; d != nullptr; d = d->next) {
            if (several) {
                if (ls.color) {
                    std::fputs(ls_color(color_ec), ls.out);
                    int chars = ls.line_chars; // this heading is not counted by the pager
                    put_name(ls, d->name());
                    std::fputs(" : \n", ls.out);
                    ls.line_chars = chars;
                } else {
                    put_name(ls, d->name());
                    put_text(ls, " : ");
                    end_line(ls);
                }
            }
            list_directory(ls, d->name());
            if (interrupted()) return end_interrupted(ls);
            if (d->next != nullptr) end_line(ls);
        }
    }
    if (interrupted()) return end_interrupted(ls);
    if (ls.terminal && ls.color) std::fputs(ls_color(color_ec), ls.out);
    std::fflush(ls.out);
    return failed ? 1 : 0;
}

int cmd_ls(Session& session, std::FILE*, ArgList& args) {
    return call_with_argv(session, args,
                          [](Session& in, int argc, char** argv, std::FILE* out, ArgList&) {
                              return ls_main(in, argc, argv, out);
                          });
}

} // namespace vosku
