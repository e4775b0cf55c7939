// Pass 3 over malformed input: random bytes, unbalanced quotes and carets, every "%" form of a
// body, none of which may read or write outside the texts.
#include "shellstate/aliases.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

} // namespace
} // namespace vosku
