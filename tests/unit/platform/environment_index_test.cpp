// The environment's index: what it answers is what the C library's getenv answers, however the
// environment was changed, through the index or behind its back.
#include "platform/environment_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/record_reset.h"

extern char** environ;

namespace vosku {
namespace {

const char* const names[] = {"VOSKU_INDEX_A", "VOSKU_INDEX_B", "VOSKU_INDEX_C", "VOSKU_INDEX_D"};

// Entries of the environment named `name`.
int entries_named(const char* name) {
    const std::size_t length = std::strlen(name);
    int count = 0;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') ++count;
    return count;
}

class EnvironmentIndex : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : names)
            indexed_unsetenv(name);
    }
};

TEST_F(EnvironmentIndex, SetsReplacesKeepsAndRemoves) {
    EXPECT_EQ(indexed_getenv(names[0]), nullptr);
    ASSERT_TRUE(indexed_setenv(names[0], "one", true));
    EXPECT_STREQ(indexed_getenv(names[0]), "one");
    EXPECT_STREQ(std::getenv(names[0]), "one");
    ASSERT_TRUE(indexed_setenv(names[0], "two", false)); // kept
    EXPECT_STREQ(indexed_getenv(names[0]), "one");
    ASSERT_TRUE(indexed_setenv(names[0], "", true)); // set, empty
    EXPECT_STREQ(indexed_getenv(names[0]), "");
    EXPECT_EQ(entries_named(names[0]), 1);
    ASSERT_TRUE(indexed_unsetenv(names[0]));
    EXPECT_EQ(indexed_getenv(names[0]), nullptr);
    EXPECT_EQ(std::getenv(names[0]), nullptr);
    EXPECT_TRUE(indexed_unsetenv(names[0])); // nothing to remove
    // A name that is the start of another's is its own variable.
    ASSERT_TRUE(indexed_setenv("VOSKU_INDEX_AB", "long", true));
    EXPECT_EQ(indexed_getenv(names[0]), nullptr);
    indexed_unsetenv("VOSKU_INDEX_AB");
}

TEST_F(EnvironmentIndex, AValueStaysReadableWhileItsVariableChangesFurther) {
    // Longer values each time: each needs a new entry, and the old ones stay readable a while.
    ASSERT_TRUE(indexed_setenv(names[1], "first", true));
    const char* first = indexed_getenv(names[1]);
    std::string value = "first";
    for (int i = 0; i < 8; ++i) {
        value += "+";
        ASSERT_TRUE(indexed_setenv(names[1], value.c_str(), true));
    }
    EXPECT_STREQ(first, "first");
    EXPECT_EQ(indexed_getenv(names[1]), value);
    // A shorter value is written where the last one was.
    const char* last = indexed_getenv(names[1]);
    ASSERT_TRUE(indexed_setenv(names[1], "short", true));
    EXPECT_STREQ(indexed_getenv(names[1]), "short");
    EXPECT_STREQ(std::getenv(names[1]), "short");
    EXPECT_EQ(indexed_getenv(names[1]), last);
}

// Random changes through the index and through the C library in turn: after each, the index and
// getenv agree on every name, and each name has one entry at most.
TEST_F(EnvironmentIndex, AgreesWithTheCLibraryWhateverChangedIt) {
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int step = 0; step < 3000; ++step) {
        const char* name = names[next() % 4];
        const std::string value = "v" + std::to_string(next() % 50);
        switch (next() % 6) {
        case 0:
            ASSERT_TRUE(indexed_setenv(name, value.c_str(), true));
            break;
        case 1:
            ASSERT_TRUE(indexed_setenv(name, value.c_str(), false));
            break;
        case 2:
            ASSERT_TRUE(indexed_unsetenv(name));
            break;
        case 3:
            ::setenv(name, value.c_str(), 1);
            break;
        case 4:
            ::unsetenv(name);
            break;
        default:
            ::setenv(name, value.c_str(), 0);
            break;
        }
        for (const char* each : names) {
            const char* library = std::getenv(each);
            const char* indexed = indexed_getenv(each);
            ASSERT_EQ(library == nullptr, indexed == nullptr) << each << " step " << step;
            if (library != nullptr) {
                ASSERT_STREQ(indexed, library) << each << " step " << step;
            }
            ASSERT_LE(entries_named(each), 1) << each << " step " << step;
        }
    }
}

// The index is a cache of the process environment: besides the changes above, one that replaces
// the whole array, an entry changed in place, putenv and the index's own reset are seen too.
TEST_F(EnvironmentIndex, FollowsTheEnvironmentByEveryRoute) {
    ASSERT_TRUE(indexed_setenv(names[0], "kept", true));
    EXPECT_STREQ(indexed_getenv(names[0]), "kept");
    // The whole array replaced, as a forked child or an embedded interpreter does: the same
    // entries and one more.
    static char added[] = "VOSKU_INDEX_B=replaced";
    static char in_place[] = "VOSKU_INDEX_C=in place";
    std::vector<char*> replaced;
    for (char** entry = environ; *entry != nullptr; ++entry)
        replaced.push_back(*entry);
    replaced.push_back(added);
    replaced.push_back(nullptr);
    environ = replaced.data();
    EXPECT_STREQ(indexed_getenv(names[1]), "replaced");
    EXPECT_STREQ(indexed_getenv(names[0]), "kept");
    // An entry of the array the environment is now changed in place, as the C library does.
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (*entry == added) *entry = in_place;
    EXPECT_EQ(indexed_getenv(names[1]), nullptr);
    EXPECT_STREQ(indexed_getenv(names[2]), "in place");
    ASSERT_TRUE(indexed_unsetenv(names[2]));
    // putenv, whose text the environment holds itself.
    static char assignment[] = "VOSKU_INDEX_D=put";
    ASSERT_EQ(::putenv(assignment), 0);
    EXPECT_STREQ(indexed_getenv(names[3]), "put");
    ASSERT_TRUE(indexed_unsetenv(names[3]));
    // The record's reset: the index is taken anew and still answers as the library does.
    ASSERT_TRUE(test_support::reset_record("platform/environment_index"));
    EXPECT_STREQ(indexed_getenv(names[0]), "kept");
    ASSERT_TRUE(indexed_setenv(names[0], "after", true));
    EXPECT_STREQ(std::getenv(names[0]), "after");
}

// Hundreds of names added one by one, so that the table of names grows many times: each stays
// found with its own value, and of two entries of one name the first is the one read.
TEST_F(EnvironmentIndex, EveryNameStaysFoundAsTheirNumberGrows) {
    std::vector<std::string> many;
    for (int i = 0; i < 600; ++i)
        many.push_back("VOSKU_INDEX_MANY_" + std::to_string(i));
    for (std::size_t i = 0; i < many.size(); ++i) {
        ASSERT_TRUE(indexed_setenv(many[i].c_str(), std::to_string(i).c_str(), true));
        ASSERT_STREQ(indexed_getenv(many[0].c_str()), "0") << i;
    }
    for (std::size_t i = 0; i < many.size(); ++i) {
        ASSERT_STREQ(indexed_getenv(many[i].c_str()), std::to_string(i).c_str());
        ASSERT_STREQ(std::getenv(many[i].c_str()), std::to_string(i).c_str());
    }
    for (std::size_t i = 0; i < many.size(); i += 2)
        ASSERT_TRUE(indexed_unsetenv(many[i].c_str()));
    for (std::size_t i = 0; i < many.size(); ++i) {
        if (i % 2 == 0) {
            ASSERT_EQ(indexed_getenv(many[i].c_str()), nullptr);
        } else {
            ASSERT_STREQ(indexed_getenv(many[i].c_str()), std::to_string(i).c_str());
        }
    }
    for (std::size_t i = 1; i < many.size(); i += 2)
        ASSERT_TRUE(indexed_unsetenv(many[i].c_str()));

    static char first[] = "VOSKU_INDEX_A=first";
    static char second[] = "VOSKU_INDEX_A=second";
    // The array replaced, as an embedded interpreter may: the index takes it into its own.
    std::vector<char*> doubled;
    for (char** entry = environ; *entry != nullptr; ++entry)
        doubled.push_back(*entry);
    doubled.push_back(first);
    doubled.push_back(second);
    doubled.push_back(nullptr);
    environ = doubled.data();
    EXPECT_STREQ(indexed_getenv(names[0]), "first");
    EXPECT_STREQ(indexed_getenv(names[0]), std::getenv(names[0]));
    EXPECT_NE(environ, doubled.data());
}

} // namespace
} // namespace vosku
