// SET (the environment of this processor and its programs), PROMPT and CHCP (the code page).
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"

#include "base/text.h"
#include "cmdproc/processor.h"
#include "cmdproc/set_arithmetic.h"
#include "platform/codepage.h"
#include "platform/environment.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vosku::cmdproc {

namespace {

// Shows and changes environment variables and the code page. cmd_set works on the raw command text
// instead of the split words, so blanks inside a value survive; it either lists through
// list_variables or stores under an upper-cased name. cmd_chcp queries or sets the page, and after
// a change has the processor reload its lead bytes.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ascii_upper(c);
    return out;
}

// Lists the variables whose names begin with `prefix` (case ignored); false when none does.
bool list_variables(std::string_view prefix) {
    bool any = false;
    for (char* const* e = sys_environ(); e && *e; ++e) {
        std::string_view entry = *e;
        std::size_t eq = entry.find('=');
        // An entry without "=" counts as a name in full, since substr then runs to the end.
        std::string_view name = entry.substr(0, eq);
        if (!starts_with_ascii_nocase(name, prefix)) continue;
        put_text(std::string(entry) + "\n");
        any = true;
    }
    return any;
}

// SET /A expression: the value goes to the variables it assigns, and on a line handed over
// with /C to standard output too.
int set_arithmetic(Processor& processor, std::string_view expression) {
    long value = 0;
    std::string error;
    if (!evaluate_arithmetic(expression, value, error)) {
        std::fflush(stdout);
        put_text(error + "\n", stderr);
        return 1;
    }
    if (!processor.batch()) std::printf("%ld\n", value);
    return 0;
}

// SET /P NAME=prompt: shows the prompt and sets the variable to the line read from standard
// input (removes it at the end of the input or for an empty line).
int set_from_input(std::string_view rest) {
    std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos || trim_blanks(rest.substr(0, eq)).empty()) {
        report_syntax_error();
        return 1;
    }
    std::string name = upper(trim_blanks(rest.substr(0, eq)));
    put_text(std::string(rest.substr(eq + 1)));
    std::fflush(stdout);
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line += static_cast<char>(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
        sys_unsetenv(name.c_str());
        return 1;
    }
    return sys_setenv(name.c_str(), line.c_str()) == 0 ? 0 : 1;
}

} // namespace

int cmd_set(Processor& processor, const Command& command) {
    std::string_view rest = trim_blanks(std::string_view(command.text).substr(command.name_end));
    if (rest.size() > 2 && rest[0] == '/' && is_blank(rest[2])) {
        char option = ascii_lower(rest[1]);
        std::string_view argument = trim_blanks(rest.substr(3));
        if (option == 'a') return set_arithmetic(processor, argument);
        if (option == 'p') {
            if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
                argument = argument.substr(1, argument.size() - 2);
            return set_from_input(argument);
        }
    }
    if (rest.size() >= 2 && rest[0] == '/' && (rest.size() == 2 || is_blank(rest[2]))) {
        report_syntax_error("SET " + std::string(rest.substr(0, 2)) + " is not known.");
        return 1;
    }
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') // SET "NAME=value"
        rest = rest.substr(1, rest.size() - 2);
    if (rest.empty()) {
        list_variables("");
        return 0;
    }
    std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) {
        if (list_variables(rest)) return 0;
        std::fflush(stdout);
        put_text("The environment variable " + std::string(rest) + " is not defined.\n", stderr);
        return 1;
    }
    std::string name = upper(trim_blanks(rest.substr(0, eq)));
    std::string value(rest.substr(eq + 1));
    if (name.empty()) {
        report_syntax_error();
        return 1;
    }
    APIRET rc =
        value.empty() ? sys_unsetenv(name.c_str()) : sys_setenv(name.c_str(), value.c_str());
    if (rc != 0 && !value.empty()) {
        report_syntax_error();
        return 1;
    }
    return 0;
}

// PROMPT text sets the prompt the shell shows (the PROMPT variable); PROMPT alone removes it,
// so that the default prompt comes back.
int cmd_prompt(Processor&, const Command& command) {
    std::string_view text = std::string_view(command.text).substr(command.name_end);
    if (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    if (trim_blanks(text).empty()) {
        sys_unsetenv("PROMPT");
        return 0;
    }
    if (sys_setenv("PROMPT", std::string(text).c_str()) != 0) {
        report_syntax_error();
        return 1;
    }
    return 0;
}

int cmd_chcp(Processor& processor, const Command& command) {
    ULONG pages[16] = {};
    ULONG written = 0;
    if (command.words.size() < 2) {
        if (DosQueryCp(sizeof pages, pages, &written) != 0 || written < sizeof(ULONG)) return 1;
        // The count comes back in bytes. The first entry is the active page and the rest are the
        // prepared ones.
        std::size_t n = written / sizeof(ULONG);
        std::printf("Active code page: %lu\n", pages[0]);
        std::fputs("Prepared system code pages:", stdout);
        for (std::size_t i = 1; i < n; ++i)
            std::printf(" %lu", pages[i]);
        std::fputc('\n', stdout);
        return 0;
    }
    const std::string& word = command.words[1].text;
    char* end = nullptr;
    unsigned long page = std::strtoul(word.c_str(), &end, 10);
    // "850x" fails because parsing stops at the "x". The page is set only after the other tests
    // have passed.
    if (word.empty() || *end != '\0' || page == 0 || DosSetProcessCp(page) != 0) {
        std::fflush(stdout);
        std::fputs("The code page specified is not valid.\n", stderr);
        return 1;
    }
    processor.load_lead_bytes();
    return 0;
}

} // namespace vosku::cmdproc
