// Local variables and pass 2: lookups over the environment, the rules of every short form, and
// the options that switch them.
#include "session/local_variables.h"
#include "shellstate/variables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/char_tables.h"
#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/text.h"
#include "platform/environment.h"
#include "tests/support/env_guard.h"

namespace vosku {
namespace {

using Cases = std::vector<std::pair<const char*, const char*>>;

// Each test with local variables of its own.
class Variables : public ::testing::Test {
protected:
    void SetUp() override {
        variables.set("HOME", "C:\\home\\me");
        variables.set("F", "C:\\src\\main.c");
        variables.set("dir", "C:\\src");
    }
    void TearDown() override {
        shell_options.semicolon = 1;
        shell_options.dots = 1;
        shell_options.tilda_home = 1;
        shell_options.tilda_without_root = 0;
        shell_options.single_quote = 0;
        shell_options.slash_to_backslash_after_tilda = 1;
        shell_options.complete_tail_slash = '\\';
    }
    std::string expand(const char* line) {
        HeapString out = expand_variables(variables, line);
        return out ? out.get() : "<null>";
    }
    void check(const Cases& cases) {
        for (const auto& [line, expected] : cases)
            EXPECT_EQ(expand(line), expected) << line;
    }

    LocalVariables variables;
};

TEST_F(Variables, LocalFirstThenEnvironmentNamesUpperCased) {
    test_support::EnvGuard env;
    env.set("VOSKU_TEST_VAR", "from-env");
    EXPECT_STREQ(variables.get("vosku_test_var"), "from-env");
    variables.set("Vosku_Test_Var", "local");
    EXPECT_STREQ(variables.get("VOSKU_TEST_VAR"), "local");
    EXPECT_STREQ(sys_getenv("VOSKU_TEST_VAR"), "from-env"); // programs still see the environment
    variables.set("VOSKU_TEST_VAR", nullptr);
    EXPECT_STREQ(variables.get("vosku_test_var"), "from-env");
    env.unset("VOSKU_TEST_VAR");
    EXPECT_EQ(variables.get("vosku_test_var"), nullptr);
    variables.set("A", "one");
    variables.set("a", "two"); // replaces, never two records
    int seen = 0;
    variables.for_each(
        [](const LocalVar& v, void* context) {
            if (std::string(v.name) == "A") ++*static_cast<int*>(context);
        },
        &seen);
    EXPECT_EQ(seen, 1);
    EXPECT_STREQ(variables.get("A"), "two");
}

TEST_F(Variables, ResettingFromTheVariablesOwnValueKeepsIt) {
    variables.set("SELF", "a value");
    variables.set("self", variables.get("SELF"));
    EXPECT_STREQ(variables.get("SELF"), "a value");
    variables.set("SELF", "a longer value than before");
    EXPECT_STREQ(variables.get("self"), "a longer value than before");
    variables.set("SELF", nullptr);
    EXPECT_EQ(variables.get("SELF"), nullptr);
}

TEST_F(Variables, PercentReferencesAndModifiers) {
    check({{"echo %dir%", "echo C:\\src"},
           {"echo %DIR%", "echo C:\\src"},
           {"echo %F:h%", "echo C:\\src\\"},
           {"echo %F:t%", "echo main.c"},
           {"echo %f:r%", "echo C:\\src\\main"},
           {"echo %F:E%", "echo .c"},
           {"echo %F:x%", "echo "},
           {"echo %F:tt%", "echo "},
           {"echo %NOSUCH:h%", "echo "},
           {"echo 100%", "echo 100%"},
           {"echo %%", "echo %"},
           {"echo a%%b", "echo a%b"},
           {"echo \"%HOME%\"", "echo \"%HOME%\""},
           {"echo '%dir%'", "echo 'C:\\src'"}, // single quotes do not protect
           // A "%" that nothing closes is copied as typed: taking the rest of the line as a
           // name would swallow its pipes and redirections ("100% done > f").
           {"echo %HOME", "echo %HOME"},
           {"echo %NOSUCH", "echo %NOSUCH"},
           {"echo 100% done > f", "echo 100% done > f"},
           {"echo %DIR% 5% ; x", "echo C:\\src 5% &; x"},
           {"echo %nosuch%x", "echo x"},
           {"@echo off", "echo off"},
           {"x@y", "x@y"},
           {"@", "<null>"},
           {"", "<null>"}});
}

TEST_F(Variables, DotsAndSemicolons) {
    check({{"cd ...", "cd ..\\.."},
           {"cd ....", "cd ..\\..\\.."},
           {"cd ..", "cd .."},
           {"cd a...", "cd a..."},
           {"...", "..\\.."},
           {"cd \"...\"", "cd \"...\""},
           {"dir ; ver", "dir &; ver"},
           {";ver", "&;ver"},
           {"dir;ver", "dir;ver"},
           {"echo \"a ; b\"", "echo \"a ; b\""},
           {"echo %dir% ;x", "echo C:\\src &;x"},
           {"echo %dir%;x", "echo C:\\src;x"}});
    shell_options.dots = 0;
    shell_options.semicolon = 0;
    check({{"cd ...", "cd ..."}, {"dir ; ver", "dir ; ver"}});
}

TEST_F(Variables, TildeForms) {
    check({{"cd ~\\doc", "cd C:\\home\\me\\doc"},
           {"cd ~/doc/x", "cd C:\\home\\me\\doc\\x"},
           {"cd ~/a b/c", "cd C:\\home\\me\\a b/c"}, // conversion stops at the blank
           {"cd ~", "cd ~"},
           {"cd ~bob", "cd ~bob"},
           {"cd a~/x", "cd a~/x"},
           {"cd \"~/x\"", "cd \"~/x\""}});
    shell_options.tilda_without_root = 1;
    check(
        {{"cd ~", "cd C:\\home\\me"}, {"cd ~bob", "cd C:\\home\\me\\..\\bob"}, {"cd ~:", "cd ?:"}});
    variables.set("SYSTEM_INI", "D:\\OS2\\OS2.INI");
    check({{"cd ~:", "cd D:"}, {"cd ~:\\x", "cd D:\\x"}});
    shell_options.complete_tail_slash = '/';
    check({{"cd ~bob/x", "cd C:\\home\\me/../bob\\x"}});
    shell_options.slash_to_backslash_after_tilda = 0;
    check({{"cd ~/doc/x", "cd C:\\home\\me/doc/x"}});
    shell_options.single_quote = 1;
    check({{"cd '~/x' %dir%", "cd '~/x' C:\\src"}});
    shell_options.tilda_home = 0;
    check({{"cd ~/x", "cd ~/x"}});
}

TEST_F(Variables, DoubleByteCharactersStayWhole) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850");
    shell_options.tilda_without_root = 1;
    // 0x81 0x7E is one character whose second byte has the value of "~"; 0x81 0x3B one with ";".
    check({{"cd \x81\x7e/x", "cd \x81\x7e/x"},
           {"echo \x81\x3b x", "echo \x81\x3b x"},
           {"echo \x81\x25%dir%", "echo \x81\x25"
                                  "C:\\src"}});
}

// Pass 2 as it read a line character by character, before runs of plain bytes were copied whole:
// what the pass must still give.
std::string reference_expand(const LocalVariables& variables, const char* line) {
    if (variables_leave_unchanged(line)) return line;
    StrBuffer out;
    QuoteCursor walk(*line == '@' ? line + 1 : line,
                     {.single_quotes = shell_options.single_quote != 0});
    unsigned char previous = ' ';
    StrBuffer name;
    while (!walk.at_end()) {
        const char* p = walk.position();
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '%' && !walk.in_double_quotes() && std::strchr(p + 1, '%') == nullptr) {
            // No "%" closes this one: it is copied as typed, so that "100% > f" keeps its
            // redirection (a "%" that ends the line is the same single "%").
            out.append('%');
            previous = '%';
            walk.step();
            continue;
        }
        if (c == '%' && !walk.in_double_quotes()) {
            // References are read inside single quotes too.
            ++p;
            if (name.length > 0) {
                name.length = 0;
                name.text[0] = '\0';
            }
            bool closed = false;
            unsigned char last_name_byte = '%';
            while (*p != '\0') {
                if (*p == '%') {
                    closed = true;
                    ++p;
                    break;
                }
                const char* after = next_char(p);
                if (after - p == 2) {
                    name.append(p, 2);
                    last_name_byte = static_cast<unsigned char>(p[1]);
                } else {
                    last_name_byte = static_cast<unsigned char>(upper_map[(unsigned char)*p]);
                    name.append(static_cast<char>(last_name_byte));
                }
                p = after;
            }
            if (name.length == 0) {
                out.append('%');
            } else {
                append_variable(variables, name.text, out);
            }
            previous = closed ? '%' : last_name_byte;
            walk.skip_to(p);
            continue;
        }
        const bool quoted = walk.quoted();
        if (c == ';' && !quoted && shell_options.semicolon && is_blank(previous)) {
            out.append("&;");
            walk.step();
            continue;
        }
        if (c == '.' && !quoted && shell_options.dots && is_blank(previous) && p[1] == '.' &&
            p[2] == '.') {
            int run = 0;
            while (p[run] == '.')
                ++run;
            for (int i = 1; i < run; ++i) {
                if (i > 1) out.append('\\');
                out.append("..");
            }
            walk.skip_to(p + run);
            continue;
        }
        // Without a home directory the form stays as typed: an empty replacement would make
        // "~\x" the root of the drive.
        const char* home = c == '~' ? variables.get("HOME") : nullptr;
        if (c == '~' && !quoted && shell_options.tilda_home && is_blank(previous) &&
            (p[1] == '\\' || p[1] == '/' || shell_options.tilda_without_root) &&
            (p[1] == ':' || (home != nullptr && home[0] != '\0'))) {
            ++p;
            walk.skip_to(p);
            if (*p == ':') {
                const char* system_ini = variables.get("SYSTEM_INI");
                out.append(system_ini != nullptr && system_ini[0] != '\0' ? system_ini[0] : '?');
                previous = '~';
                continue;
            }
            out.append(home);
            previous = '~';
            unsigned char next = static_cast<unsigned char>(*p);
            if ((next < 0x80 && std::isalnum(next)) || is_lead_byte(next)) {
                char separator = static_cast<char>(shell_options.complete_tail_slash);
                out.append(separator);
                out.append("..");
                out.append(separator);
                previous = static_cast<unsigned char>(separator);
            }
            if (shell_options.slash_to_backslash_after_tilda) {
                for (; !walk.at_end() && !is_blank(walk.byte()); walk.step()) {
                    const char* q = walk.position();
                    if (walk.width() == 2) {
                        out.append(q, 2);
                        previous = static_cast<unsigned char>(q[1]);
                    } else {
                        const char b = *q == '/' ? '\\' : *q;
                        out.append(b);
                        previous = static_cast<unsigned char>(b);
                    }
                }
            }
            continue;
        }
        if (walk.width() == 2) {
            out.append(p, 2);
            previous = static_cast<unsigned char>(p[1]);
        } else {
            out.append(static_cast<char>(c));
            previous = c;
        }
        walk.step();
    }
    return std::string(out.text, static_cast<std::size_t>(out.length));
}

// Random lines of the bytes pass 2 looks at, every switch of the options it follows on and off,
// with and without lead bytes: the pass gives what the walk character by character gives.
TEST_F(Variables, AgreesWithTheWalkCharacterByCharacter) {
    variables.set("A", "x y");
    const char alphabet[] = {'a', 'A', 'f',  '%', '%', ';', '.', '.', '~',    '"',    '\'',
                             ' ', '@', '\\', '/', ':', 'h', 't', 'e', '\x81', '\x40', '\xe0'};
    const CharTable saved_leads = dbcs_lead_table;
    std::uint32_t seed = 2026;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 20000; ++round) {
        const unsigned switches = next();
        shell_options.single_quote = switches & 1;
        shell_options.semicolon = (switches >> 1) & 1;
        shell_options.dots = (switches >> 2) & 1;
        shell_options.tilda_home = (switches >> 3) & 1;
        shell_options.tilda_without_root = (switches >> 4) & 1;
        shell_options.slash_to_backslash_after_tilda = (switches >> 5) & 1;
        const bool dbcs = (switches >> 6) & 1;
        for (int b = 0; b < 256; ++b) {
            const bool lead = dbcs && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
            dbcs_lead_table.entries[b + 128] = lead ? 1 : 0;
            if (b >= 128) dbcs_lead_table.entries[b - 128] = lead ? 1 : 0;
        }
        std::string line;
        const int length = 1 + static_cast<int>(next() % 20);
        for (int i = 0; i < length; ++i)
            line += alphabet[next() % sizeof alphabet];
        HeapString got = expand_variables(variables, line.c_str());
        EXPECT_EQ(got ? std::string(got.get()) : std::string(),
                  reference_expand(variables, line.c_str()))
            << "[" << line << "] switches " << (switches & 127);
    }
    dbcs_lead_table = saved_leads;
}

} // namespace
} // namespace vosku
