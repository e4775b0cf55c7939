// The set built-in: NAME=value and NAME+=value (a merged path list) in the process environment.
#include "builtins/set.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/text.h"
#include "exec/executor.h"
#include "platform/environment.h"
#include "platform/list_items.h"
#include "session/local_variables.h"
#include "statement/arglist.h"
#include "statement/session.h"

namespace vosku {

namespace {

constexpr int name_room = 256;
constexpr int longest_name = 254; // reaching this many bytes is error 10

// Removes the first environment entry NAME (exact case). Returns 0, or -1 when there is none.
int unset_environment(const char* name) {
    if (sys_getenv(name) == nullptr) return -1;
    sys_unsetenv(name);
    return 0;
}

// Copies the value text [p, end) into `out`: quotes removed when it begins with a double quote,
// kept otherwise; "^" escapes the next character; trailing white space outside quotes dropped.
void copy_value(const char* p, const char* end, StrBuffer& out) {
    // Without quotes, carets and double-byte characters the value is the text up to its trailing
    // white space.
    const char* plain_end = p;
    const char* last = p; // after the last byte that is not white space
    for (; plain_end < end; ++plain_end) {
        const unsigned char c = static_cast<unsigned char>(*plain_end);
        if (c == '\0' || c == '"' || c == '^' || is_lead_byte(c)) break;
        if (!is_space(c)) last = plain_end + 1;
    }
    if (plain_end == end) {
        out.append(p, static_cast<int>(last - p));
        return;
    }
    bool remove_quotes = *p == '"';
    bool quoted = false;
    std::size_t cut = static_cast<std::size_t>(-1); // start of trailing white space
    while (p < end && *p != '\0') {
        unsigned char c = static_cast<unsigned char>(*p);
        if (is_lead_byte(c) && p + 1 < end && p[1] != '\0') {
            cut = static_cast<std::size_t>(-1);
            out.append(p, 2);
            p += 2;
            continue;
        }
        if (c == '^') {
            ++p;
            if (p >= end || *p == '\0') break;
            std::size_t width =
                is_lead_byte(static_cast<unsigned char>(*p)) && p + 1 < end && p[1] != '\0' ? 2 : 1;
            cut = static_cast<std::size_t>(-1);
            out.append(p, width);
            p += width;
            continue;
        }
        if (c == '"') {
            cut = static_cast<std::size_t>(-1);
            if (remove_quotes) {
                if (p + 1 < end && p[1] == '"') {
                    out.append("\"", 1);
                    p += 2;
                    continue;
                }
                quoted = !quoted;
            } else {
                quoted = !quoted;
                out.append("\"", 1);
            }
            ++p;
            continue;
        }
        if (is_space(c)) {
            if (!quoted && cut == static_cast<std::size_t>(-1))
                cut = static_cast<std::size_t>(out.length);
        } else {
            cut = static_cast<std::size_t>(-1);
        }
        out.append(p, 1);
        ++p;
    }
    if (cut != static_cast<std::size_t>(-1) && cut < static_cast<std::size_t>(out.length)) {
        out.length = static_cast<int>(cut);
        out.text[cut] = '\0';
    }
}

} // namespace

PathList::~PathList() {
    PathItem* item = first;
    while (item != nullptr) {
        PathItem* next = item->next;
        std::free(item);
        item = next;
    }
}

int add_unique(PathList& list, const char* text, int length) {
    // The same test as comparing with every item ignoring ASCII case, in one lookup.
    std::string key;
    try {
        key.assign(text, static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (char& c : key)
        c = ascii_lower(c);
    if (list.folded.count(key) != 0) return 1;
    void* block = std::malloc(sizeof(PathItem) + static_cast<std::size_t>(length));
    if (block == nullptr) return -1;
    PathItem* item = static_cast<PathItem*>(block);
    item->next = nullptr;
    item->length = length;
    std::memcpy(item->text, text, static_cast<std::size_t>(length));
    item->text[length] = '\0';
    try {
        list.folded.insert(std::move(key));
    } catch (const std::bad_alloc&) {
        std::free(block);
        return -1;
    }
    *list.tail = item;
    list.tail = &item->next;
    list.total += length + 1;
    return 0;
}

void split(PathList& list, const char* text, char separator) {
    ListItems items(text, separator, is_lead_byte);
    for (std::string_view item; items.next_nonempty(item);)
        if (add_unique(list, item.data(), static_cast<int>(item.size())) < 0) throw MallocError();
}

void join(const LocalVariables& variables, const PathList& list, StrBuffer& out, char separator) {
    const char* home = variables.get("HOME");
    for (const PathItem* item = list.first; item != nullptr; item = item->next) {
        if (item != list.first) out.append(&separator, 1);
        if (item->text[0] == '~' && home != nullptr) {
            out.append(home);
            if (item->text[1] != '/' && item->text[1] != '\\') out.append("..\\");
            out.append(item->text + 1);
        } else {
            out.append(item->text);
        }
    }
}

void set_environment(const char* name, const char* value) {
    // The name upper-cased, on the stack when it is as short as set's names are.
    const std::size_t length = std::strlen(name);
    char small[name_room];
    StrBuffer large;
    char* upper = small;
    if (length >= sizeof small) {
        large.append(name, static_cast<int>(length));
        upper = large.text;
    }
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (is_lead_byte(c) && name[i + 1] != '\0') {
            upper[i] = name[i];
            upper[i + 1] = name[i + 1];
            i += 2;
            continue;
        }
        upper[i++] = ascii_upper(static_cast<char>(c));
    }
    upper[length] = '\0';
    if (value == nullptr || *value == '\0') {
        unset_environment(upper);
    } else {
        sys_setenv(upper, value);
    }
}

int cmd_set(Session& session, std::FILE*, ArgList& args) {
    if (args.count < 2) return status_also_cmd;
    const char* p = args.word(1).text;
    const char* end = args.separator_start;
    // The statement's text runs up to its separator, blanks before it included; those blanks
    // are not part of the command ("set A " asks CMD.EXE like "set A").
    while (end > p && is_space(end[-1]))
        --end;
    char name[name_room];
    int length = 0;
    bool append = false;
    while (p < end && is_space(*p))
        ++p;
    for (;;) {
        if (length >= longest_name) {
            report(msg_long_variable_name, "set");
            return 1;
        }
        if (p >= end || *p == '>' || *p == '\0') return status_also_cmd;
        if (*p == '<') {
            report(msg_input_redirect, "set");
            return 1;
        }
        if (*p == '+' && p + 1 < end && p[1] == '=') {
            append = true;
            p += 2;
            break;
        }
        if (*p == '=') {
            ++p;
            break;
        }
        if (is_space(*p)) {
            while (p < end && is_space(*p))
                ++p;
            if (p < end && *p == '<') {
                report(msg_input_redirect, "set");
                return 1;
            }
            if (p < end && *p == '>') return status_also_cmd;
            if (p + 1 < end && p[0] == '+' && p[1] == '=') {
                append = true;
                p += 2;
                break;
            }
            if (p < end && *p == '=') {
                ++p;
                break;
            }
            name[length] = '\0';
            report(msg_bad_variable_name, name);
            return 2;
        }
        unsigned char c = static_cast<unsigned char>(*p);
        if (is_lead_byte(c) && p + 1 < end && p[1] != '\0') {
            name[length++] = *p++;
            name[length++] = *p++;
        } else {
            name[length++] = ascii_upper(static_cast<char>(c));
            ++p;
        }
    }
    name[length] = '\0';
    if (length == 0) {
        report(msg_bad_variable_name, name);
        return 2;
    }
    while (p < end && *p != '\0' && is_space(*p))
        ++p;
    if (p >= end || *p == '\0') {
        if (!append) set_environment(name, nullptr);
        return 0;
    }
    StrBuffer value;
    copy_value(p, end, value);
    if (!append) {
        set_environment(name, value.text);
        return 0;
    }
    PathList list;
    split(list, value.text, ';');
    if (const char* old = session.variables.get(name)) split(list, old, ';');
    StrBuffer joined;
    join(session.variables, list, joined, ';');
    set_environment(name, joined.text);
    return 0;
}

} // namespace vosku
