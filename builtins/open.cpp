// The open built-in: opens Workplace Shell objects and folders in a chosen view.
#include "builtins/open.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "platform/wps_objects.h"
#include "session/current_directory.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

namespace vosku {

namespace {

constexpr std::size_t object_room = 512;

// Upper-cases the ASCII letters of `text` from `from` on; double-byte characters stay.
void upper_case(std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_lead_byte(c) && i + 1 < text.size()) {
            ++i;
        } else {
            text[i] = ascii_upper(text[i]);
        }
    }
}

// Replaces the last character of `text` (a whole double-byte character) by `c`.
void replace_last_character(std::string& text, char c) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size();) {
        last = i;
        i += is_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    text.resize(last);
    text.push_back(c);
}

// The object name a word stands for: "[id]" and "<id>" as "<ID>", anything else as the absolute
// path in its stored letter case.
std::string object_name(const char* word) {
    std::string name = word;
    if (!name.empty() && (name[0] == '[' || name[0] == '<')) {
        name[0] = '<';
        upper_case(name, 1);
        if (name.size() > 1) {
            replace_last_character(name, '>');
        } else {
            name.push_back('>');
        }
        return name;
    }
    char buffer[object_room];
    full_true_case_path(buffer, word, sizeof buffer);
    return buffer;
}

void open_named(std::FILE* out, const char* word, const char* setup) {
    std::string name = object_name(word);
    std::fprintf(out, "open %s\n", name.c_str());
    std::fflush(out);
    open_object(name.c_str(), setup);
}

} // namespace

void open_object(const char* name, const char* setup) {
    std::string text = name;
    std::size_t last = std::string::npos;
    std::size_t before_last = std::string::npos;
    for (std::size_t i = 0; i < text.size();) {
        before_last = last;
        last = i;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_lead_byte(c) && i + 1 < text.size()) {
            i += 2;
            continue;
        }
        if (c == '/') text[i] = '\\';
        ++i;
    }
    if (last != std::string::npos && last > 0 && text[last] == '\\' && last + 1 == text.size() &&
        text[before_last] != ':') {
        text.resize(last);
    }
    WinSetObjectData(WinQueryObject(text.c_str()), setup);
}

int cmd_open(Session&, std::FILE*, ArgList& args) {
    std::string setup = "OPEN=DEFAULT";
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "open");
        return 1;
    }
    int objects = 0;
    int status = 0; // 1 after a bad option
    for (int i = 1; i < args.count; ++i) {
        TextSpan raw = args.word(i);
        if (raw.length > 0 && raw.text[0] == '-') {
            char letter = raw.length > 1 ? raw.text[1] : '\0';
            switch (letter) {
            case 'd':
                setup = "OPEN=DETAILS";
                break;
            case 'i':
                setup = "OPEN=ICON";
                break;
            case 'p':
            case 's':
                setup = "OPEN=SETTINGS";
                break;
            case 't':
                setup = "OPEN=TREE";
                break;
            case 'o':
                if (i + 1 < args.count) {
                    StrBuffer view;
                    copy_argument(args, ++i, view, copy_plain);
                    std::string upper = view.text;
                    upper_case(upper, 0);
                    setup = "OPEN=" + upper;
                }
                break;
            default: {
                StrBuffer option;
                copy_argument(args, i, option, copy_plain);
                std::fprintf(out, "open: bad option `%s'\n", option.text);
                status = 1;
                break;
            }
            }
            continue;
        }
        StrBuffer word;
        copy_argument(args, i, word, copy_plain);
        open_named(out, word.text, setup.c_str());
        ++objects;
    }
    if (objects == 0) open_named(out, ".", setup.c_str());
    return status;
}

} // namespace vosku
