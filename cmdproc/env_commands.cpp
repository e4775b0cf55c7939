// SET (the environment of this processor and its programs) and CHCP (the code page).
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"

#include "base/text.h"
#include "cmdproc/processor.h"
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

} // namespace

int cmd_set(Processor&, const Command& command) {
    std::string_view rest = trim_blanks(std::string_view(command.text).substr(command.name_end));
    // The length test keeps a lone quote from serving as both ends.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') // SET "NAME=value"
        rest = rest.substr(1, rest.size() - 2);
    if (rest.empty()) {
        list_variables("");
        return 0;
    }
    // The first "=" divides, so "A=b=c" sets A to "b=c". Without one the text is a prefix to list:
    // "set pa" shows PATH.
    std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) {
        if (list_variables(rest)) return 0;
        std::fflush(stdout);
        put_text("The environment variable " + std::string(rest) + " is not defined.\n", stderr);
        return 1;
    }
    // Only the name is trimmed here: "set a= b" stores " b" under A.
    std::string name = upper(trim_blanks(rest.substr(0, eq)));
    std::string value(rest.substr(eq + 1));
    if (name.empty()) {
        report_syntax_error();
        return 1;
    }
    APIRET rc =
        value.empty() ? sys_unsetenv(name.c_str()) : sys_setenv(name.c_str(), value.c_str());
    // An empty value removes the variable, and a removal that fails still gives status 0.
    if (rc != 0 && !value.empty()) {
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
