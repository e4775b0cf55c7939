// Pass 3 over malformed input: random bytes, unbalanced quotes and carets, every "%" form of a
// body, none of which may read or write outside the texts.
#include "shellstate/aliases.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/char_tables.h"
#include "base/options.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

namespace vosku {
namespace {

TEST(Aliases, RandomLinesThroughEveryBodyForm) {
    ASSERT_TRUE(define_alias("a", "x %% %/ %\\ %* %@ %1 %2:h %3:t %1:q %2* %3@ %+* %+@ %+1 "
                                  "%+2* %+3@ %+% %9 %+ %"));
    ASSERT_TRUE(define_alias("b", "plain"));
    const char alphabet[] = "ab %+*@:\"'^&|<>12 \t/\\.\x81\x82\xe0";
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string line = round % 2 ? "a " : "b";
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            line += alphabet[random() % (sizeof alphabet - 1)];
        try {
            HeapString out = expand_aliases(line.c_str());
            if (out) {
                EXPECT_GT(std::char_traits<char>::length(out.get()), 0u) << line;
            }
        } catch (const Noclobber&) {}
    }
    alias_table().clear(true);
}

// Random lines of the bytes that matter to the parser, with and without lead bytes and single
// quotes: where the pass says how its line parses, parsing the line gives exactly that.
TEST(Aliases, APreparedLineIsWhatParsingItGives) {
    ASSERT_TRUE(define_alias("al", "x %1"));
    const char alphabet[] = {'a', 'l', 'x', ' ', ' ', '\t', '"', '\'',   '^',    '&',
                             '&', '|', ';', '<', '>', '1',  '2', '\x81', '\x40', '\xe0'};
    const CharTable saved_leads = dbcs_lead_table;
    const int saved_single = shell_options.single_quote;
    std::mt19937 random(11);
    int prepared_lines = 0;
    for (bool dbcs : {false, true}) {
        for (int b = 0; b < 256; ++b) {
            const bool lead = dbcs && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
            dbcs_lead_table.entries[b + 128] = lead ? 1 : 0;
            if (b >= 128) dbcs_lead_table.entries[b - 128] = lead ? 1 : 0;
        }
        for (int single : {0, 1}) {
            shell_options.single_quote = single;
            for (int round = 0; round < 4000; ++round) {
                std::string line;
                const int length = static_cast<int>(random() % 24);
                for (int i = 0; i < length; ++i)
                    line += alphabet[random() % sizeof alphabet];
                StrBuffer out;
                PreparedLine prepared;
                try {
                    expand_aliases_into(line.c_str(), out, &prepared);
                } catch (const Noclobber&) {
                    continue;
                }
                if (prepared.text == nullptr) continue;
                ASSERT_EQ(prepared.text, out.text) << line;
                ++prepared_lines;
                const char* position = out.text;
                for (std::size_t k = 0; k < prepared.statements.size(); ++k) {
                    ArgList parsed(position);
                    parsed.parse_statement();
                    ArgList taken(position);
                    taken.take_prepared(prepared, static_cast<int>(k));
                    ASSERT_EQ(parsed.count, taken.count)
                        << "[" << line << "] -> [" << out.text << "]";
                    for (int i = 0; i <= parsed.count; ++i) {
                        EXPECT_EQ(parsed.words[i].text, taken.words[i].text) << line << " " << i;
                        EXPECT_EQ(parsed.words[i].length, taken.words[i].length)
                            << line << " " << i;
                    }
                    EXPECT_EQ(parsed.separator, taken.separator) << line;
                    EXPECT_EQ(parsed.separator_start, taken.separator_start) << line;
                    EXPECT_EQ(parsed.next, taken.next) << line;
                    for (int fd = 0; fd < 3; ++fd)
                        EXPECT_TRUE(parsed.redirections[fd].empty()) << line;
                    position = parsed.next;
                    if (parsed.separator == sep_end) {
                        EXPECT_EQ(k + 1, prepared.statements.size()) << line;
                        break;
                    }
                }
            }
        }
    }
    dbcs_lead_table = saved_leads;
    shell_options.single_quote = saved_single;
    alias_table().clear(true);
    EXPECT_GT(prepared_lines, 1000); // most random lines have no alias nor redirection
}

} // namespace
} // namespace vosku
