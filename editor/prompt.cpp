// Prompt expansion: the "$" codes, the title bar and the drive status line.
//
// Terminal output written here:
//   "\e[s" / "\e[u"  save / restore the cursor position
//   "\e[H"           cursor to the top-left corner
//   "\e[1;44;37m"    bold white on blue (title bar, other drives); "\e[1;41;37m" on red (the
//                    current drive)
//   "\e[K"           clear to the end of the line
//   "\e[0m"          reset the attributes
//   "\e[1A\e[1B"     cursor up one line and down again, before a prompt that drew on row 1
#include "editor/prompt.h"
#include "session/current_directory.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <new>

#include "base/char_tables.h"
#include "base/visible_text.h"
#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/system_info.h"
#include "session/screen_size.h"
#include "session/session_state.h"
#include "session/terminal_kind.h"
#include "shellstate/history.h"
#include "statement/session.h"

namespace vosku {

namespace {

constexpr const char title_text[] = " Vosku 1.62  an interactive shell by the Vosku developers ";

void append_two_digits(StrBuffer& out, int value) {
    out.append(value, 2, '0');
}

// One expansion: the session it shows and the text it writes; with `names_visible`, names
// (directories, labels) go in with their control characters as "?" (a prompt shown on a
// terminal); with `plain`, it goes to a terminal that takes no escape sequences (TERM dumb and
// the like), which shows no first row of its own.
struct Expansion {
    Session& session;
    StrBuffer& out;
    PromptOptions options;
    bool plain = false;
    bool varies = false; // a code showed more than fixed characters and the directory
};

// A directory or a label: from the file system or a variable, so on a terminal it cannot send
// sequences of its own (set the window title).
void append_name(Expansion& e, const char* text, int length = -1) {
    StrBuffer& out = e.out;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    if (!e.options.on_terminal) {
        out.append(text, length);
        return;
    }
    for (int i = 0; i < length; ++i)
        out.append(visible_byte(text[i]));
}

// The drive status line "${...}": one entry per drive letter, cut with "..." when the first row
// is full. `p` is after "${"; returns the position after "}" (or the end of the template).
const char* append_drive_status(Expansion& e, const char* p) {
    StrBuffer& out = e.out;
    out.append("\x1b[s\x1b[H");
    int counter = 0;
    const int columns = e.session.screen.columns();
    char current = current_drive();
    for (; *p != '\0' && *p != '}'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || !std::isalpha(c)) continue;
        char letter = static_cast<char>(std::toupper(c));
        out.append("\x1b[1;");
        out.append(letter == current ? "41" : "44");
        out.append(";37m");
        out.append(letter);
        out.append(':');
        counter += 3;
        char directory[directory_buffer_size];
        if (query_current_dir(letter, directory, sizeof directory, '/') != 0) directory[0] = '\0';
        int length = static_cast<int>(std::strlen(directory));
        if (counter + length < columns - 1) {
            counter += length;
            append_name(e, directory);
            out.append("\x1b[0m ");
            continue;
        }
        int before = counter;
        for (const char* d = directory; *d != '\0';) {
            const char* after = next_char(d);
            int width = static_cast<int>(after - d);
            if (counter + width >= columns - 4) break;
            append_name(e, d, width);
            counter += width;
            d = after;
        }
        if (before <= 73) out.append("...");
        out.append("\x1b[0m ");
        while (*p != '\0' && *p != '}')
            ++p;
        break;
    }
    if (*p == '}') ++p;
    out.append("\x1b[K\x1b[u");
    return p;
}

void append_title_bar(StrBuffer& out) {
    out.append("\x1b[s\x1b[1;44;37m\x1b[H");
    out.append(title_text);
    out.append("\x1b[K\x1b[u\x1b[0m");
}

// Fills `out` from the template; returns false when the template ended the expansion early.
// The local time, read once an expansion at the first code that shows it.
class PromptClock {
public:
    const std::tm& local() {
        if (!read_) {
            std::time_t now = std::time(nullptr);
            if (const std::tm* t = std::localtime(&now)) local_ = *t;
            read_ = true;
        }
        return local_;
    }

private:
    std::tm local_{};
    bool read_ = false;
};

char* prompt_directory(Expansion& e, char* buffer) {
    return e.options.keep_directory ? e.session.directories.kept_current_directory(buffer)
                                    : current_directory(buffer);
}

void expand_into(Expansion& e, const char* p, bool& status_line) {
    StrBuffer& out = e.out;
    PromptClock clock;
    char directory[directory_buffer_size];
    while (*p != '\0') {
        if (*p != '$') {
            const char* after = next_char(p);
            out.append(p, static_cast<int>(after - p));
            p = after;
            continue;
        }
        ++p;
        if (*p == '\0') return;
        unsigned char code = static_cast<unsigned char>(*p);
        if (is_lead_byte(code) && p[1] != '\0') {
            p += 2; // an unknown code: dropped with its "$"
            continue;
        }
        ++p;
        const int upper = code < 0x80 ? std::toupper(code) : code;
        if (std::strchr("$_ABCFGLQSEHP", upper) == nullptr || upper == 0) e.varies = true;
        switch (upper) {
        case '$':
            out.append('$');
            break;
        case '_':
            out.append('\n');
            break;
        case 'A':
            out.append('&');
            break;
        case 'B':
            out.append('|');
            break;
        case 'C':
            out.append('(');
            break;
        case 'F':
            out.append(')');
            break;
        case 'G':
            out.append('>');
            break;
        case 'L':
            out.append('<');
            break;
        case 'Q':
            out.append('=');
            break;
        case 'S':
            out.append(' ');
            break;
        case 'E':
            out.append('\x1b');
            break;
        case 'H':
            out.append('\b');
            break;
        case 'N':
            out.append(current_drive());
            break;
        case 'P':
            prompt_directory(e, directory);
            append_name(e, directory);
            break;
        case 'W': {
            prompt_directory(e, directory);
            HeapString home_form = home_relative(e.session.variables, directory);
            append_name(e, home_form ? home_form.get() : directory);
            break;
        }
        case 'D': {
            const std::tm& local = clock.local();
            out.append(local.tm_year + 1900, 4, '0');
            out.append('-');
            append_two_digits(out, local.tm_mon + 1);
            out.append('-');
            append_two_digits(out, local.tm_mday);
            break;
        }
        case 'T': {
            const std::tm& local = clock.local();
            append_two_digits(out, local.tm_hour);
            out.append(':');
            append_two_digits(out, local.tm_min);
            out.append(':');
            append_two_digits(out, local.tm_sec);
            break;
        }
        case 'R':
            out.append(e.session.last_status.value());
            break;
        case '!':
            out.append(history_count() + 1);
            break;
        case 'V': {
            int major = os_major_version(), minor = os_minor_version();
            out.append("The Operating System/2 Version is ");
            out.append(major / 10);
            out.append('.');
            out.append(minor);
            break;
        }
        case '@': {
            char label[64];
            if (query_volume_label(current_drive(), label, sizeof label) == 0)
                append_name(e, label);
            break;
        }
        case 'I':
            // A terminal that takes no sequences shows no first row of its own.
            if (e.plain) break;
            append_title_bar(out);
            status_line = true;
            break;
        case '{':
            if (e.plain) {
                StrBuffer unused;
                Expansion discarded{e.session, unused, e.options};
                p = append_drive_status(discarded, p);
                break;
            }
            p = append_drive_status(e, p);
            status_line = true;
            break;
        case 'Z': {
            if (*p == '\0') return;
            unsigned char letter = static_cast<unsigned char>(*p);
            p = next_char(p);
            switch (letter < 0x80 ? std::toupper(letter) : letter) {
            case 'A':
                out.append('\a');
                break;
            case 'H':
                out.append(history_count() + 1);
                break;
            case 'P':
                long_name_path(directory);
                append_name(e, directory);
                break;
            case 'V': {
                char label[64];
                if (query_volume_label(current_drive(), label, sizeof label) == 0)
                    append_name(e, label);
                break;
            }
            default:
                break;
            }
            break;
        }
        default:
            break; // an unknown code is dropped with its "$"
        }
    }
}

} // namespace

const char* prompt_template(LocalVariables& variables) {
    if (const char* t = variables.kept(LocalVariables::kept_voskuprompt)) return t;
    if (const char* t = variables.kept(LocalVariables::kept_prompt)) return t;
    return "$p$g";
}

int expand_prompt(Session& session, PromptResult& result, const char* template_text) {
    // The prompt is written to standard output (the editor's, or the piped loop's).
    return expand_prompt(session, result, template_text,
                         PromptOptions{.on_terminal = shows_on_terminal(stdout)});
}

int expand_prompt(Session& session, PromptResult& result, const char* template_text,
                  PromptOptions options) {
    if (template_text == nullptr) template_text = "";
    // A prompt before every line read from a pipe: most show the directory only, which stays.
    const bool reuse = options.keep_directory && !options.on_terminal;
    char directory[directory_buffer_size];
    std::size_t directory_length = 0;
    if (reuse) {
        directory_length = static_cast<std::size_t>(
            session.directories.kept_current_directory(directory) - directory);
        if (result.reusable && result.reused_directory.size() == directory_length &&
            std::memcmp(result.reused_directory.data(), directory, directory_length) == 0 &&
            std::strcmp(result.reused_template.c_str(), template_text) == 0 &&
            result.reused_page == process_code_page())
            return 0;
    }
    result.reusable = false;
    result.text.reset();
    result.status_line = false;
    try {
        StrBuffer out;
        Expansion expansion{session, out, options,
                            options.on_terminal && plain_terminal(session.variables)};
        expand_into(expansion, template_text, result.status_line);
        if (reuse && !expansion.varies && !result.status_line) {
            try {
                result.reused_template = template_text;
                result.reused_directory.assign(directory, directory_length);
                result.reused_page = process_code_page();
                result.reusable = true;
            } catch (const std::bad_alloc&) {
                // expanded again next time
            }
        }
        if (result.status_line && out.length > 0) {
            StrBuffer framed;
            framed.append("\x1b[1A\x1b[1B");
            framed.append(out.text);
            result.text = framed.detach();
        } else if (result.status_line) {
            StrBuffer framed;
            framed.append("\x1b[1A\x1b[1B");
            result.text = framed.detach();
        } else {
            result.text = out.detach();
        }
    } catch (const MallocError&) {
        result.text.reset();
        return -1;
    }
    return 0;
}

} // namespace vosku
