// Hash tables: bucket indexes, collisions, duplicate keys, spans, case-insensitive lookups,
// remove with and without release, clear, and iteration order.
#include "base/hash.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vosku {

// A record whose disposal the tests observe.
struct Probe {
    int id;
    std::vector<int>* released;
};
void release_hash_value(Probe* value) {
    value->released->push_back(value->id);
}

namespace {

// The tables never free their nodes on destruction (they live until the process ends); a test's
// own table is cleared on leaving the test.
template <class Table> struct Scoped : Table {
    using Table::Table;
    ~Scoped() { this->clear(false); }
};

TEST(Hash, BucketIndexesAddUnsignedBytes) {
    Scoped<HashB> table(512);
    EXPECT_EQ(table.bucket_index("ab", 1000), ('a' + 'b') % 512);
    EXPECT_EQ(table.bucket_index("\xff\xff", 1000), (255 + 255) % 512);
    EXPECT_EQ(table.bucket_index("abc", 2), ('a' + 'b') % 512);
    EXPECT_EQ(table.bucket_index_nocase("CD", 1000), table.bucket_index("cd", 1000));
    // Only A..Z fold; bytes of double-byte characters keep their value.
    EXPECT_EQ(table.bucket_index_nocase("\x82\x60", 1000), (0x82 + 0x60) % 512);
}

TEST(Hash, PermutedKeysShareABucketAndAreBothFound) {
    Scoped<HashB> table(16);
    int ab = 1, ba = 2;
    ASSERT_EQ(table.insert("ab", &ab), 0);
    ASSERT_EQ(table.insert("ba", &ba), 0);
    EXPECT_EQ(table.bucket_index("ab", 1000), table.bucket_index("ba", 1000));
    EXPECT_EQ(table.find("ab"), &ab);
    EXPECT_EQ(table.find("ba"), &ba);
    EXPECT_EQ(table.find(TextSpan("abx", 2)), &ab);
    EXPECT_EQ(table.find("a"), nullptr);
    EXPECT_EQ(table.find("abc"), nullptr);
    EXPECT_EQ(table.find(TextSpan("a", 1)), nullptr);
}

TEST(Hash, DuplicateKeysShadowAndRemoveNewestFirst) {
    Scoped<HashB> table(8);
    int first = 1, second = 2;
    table.insert("x", &first);
    table.insert("x", &second);
    EXPECT_EQ(table.find("x"), &second);
    EXPECT_EQ(table.remove("x", false), 0);
    EXPECT_EQ(table.find("x"), &first);
    EXPECT_EQ(table.remove(TextSpan("x", 1), false), 0);
    EXPECT_EQ(table.find("x"), nullptr);
    EXPECT_EQ(table.remove("x", false), 1);
}

TEST(Hash, AppendFlagLinksAtTheEndOfTheChain) {
    Scoped<HashB> table(8);
    int first = 1, second = 2;
    table.insert("k", &first, true);
    table.insert("k", &second, true);
    EXPECT_EQ(table.find("k"), &first);
}

TEST(Hash, EmptySpanFindsNothingEvenWhenEmptyKeyIsStored) {
    Scoped<HashB> table(8);
    int empty = 1;
    table.insert("", &empty);
    EXPECT_EQ(table.find(""), &empty);
    EXPECT_EQ(table.find(TextSpan("", 0)), nullptr);
    EXPECT_EQ(table.find_nocase(TextSpan("", 0)), nullptr);
}

TEST(Hash, NocaseLookupsFoldOnlyAsciiLetters) {
    Scoped<HashB> table(512);
    int cd = 1, high = 2;
    table.insert("cd", &cd);
    table.insert("\xe4x", &high); // bytes from 0x80 never fold
    EXPECT_EQ(table.find_nocase("CD"), &cd);
    EXPECT_EQ(table.find_nocase("cd"), &cd);
    EXPECT_EQ(table.find_nocase(TextSpan("Cd /d", 2)), &cd);
    EXPECT_EQ(table.find_nocase(TextSpan("CDX", 3)), nullptr);
    EXPECT_EQ(table.find("CD"), nullptr);
    EXPECT_EQ(table.find_nocase("\xe4X"), &high);
    EXPECT_EQ(table.find_nocase("\xc4x"), nullptr);
}

TEST(Hash, UntouchedOrClearedTableFindsNothingAndAllocatesNothing) {
    Scoped<HashB> table(8);
    EXPECT_EQ(table.find("a"), nullptr);
    EXPECT_EQ(table.find_nocase("a"), nullptr);
    EXPECT_EQ(table.remove("a", true), 1);
    EXPECT_EQ(HashIterator(table).node(), nullptr);
    table.clear(true);
    int v = 1;
    table.insert("a", &v);
    table.clear(false);
    EXPECT_EQ(table.find("a"), nullptr);
    EXPECT_EQ(HashIterator(table).node(), nullptr);
    EXPECT_EQ(table.insert("a", &v), 0);
    EXPECT_EQ(table.find("a"), &v);
    EXPECT_EQ(table.bucket_count(), 8);
}

TEST(Hash, RemoveReleasesOnlyWhenAskedAtAnyChainPosition) {
    std::vector<int> released;
    Scoped<Hash<Probe>> table(1); // one bucket: every key in one chain
    Probe a{1, &released}, b{2, &released}, c{3, &released};
    table.insert("a", &a);
    table.insert("b", &b);
    table.insert("c", &c);                 // chain: c b a
    EXPECT_EQ(table.remove("a", true), 0); // tail
    EXPECT_EQ(table.remove("c", true), 0); // head
    EXPECT_EQ(table.remove("b", false), 0);
    EXPECT_EQ(released, (std::vector<int>{1, 3}));
    EXPECT_EQ(table.find("b"), nullptr);
}

TEST(Hash, ClearReleasesEveryValueInBucketOrder) {
    std::vector<int> released;
    Scoped<Hash<Probe>> table(4);
    Probe a{1, &released}, b{2, &released}, e{3, &released};
    table.insert("b", &b); // bucket 98 % 4 = 2
    table.insert("a", &a); // bucket 1
    table.insert("e", &e); // bucket 1, head
    table.clear(true);
    EXPECT_EQ(released, (std::vector<int>{3, 1, 2}));
}

TEST(Hash, IterationFollowsBucketIndexThenChain) {
    Scoped<HashB> table(4);
    int values[4] = {};
    const char* keys[] = {"b", "a", "e", "c"}; // buckets 2, 1, 1, 3
    for (int i = 0; i < 4; ++i)
        table.insert(keys[i], &values[i]);
    std::vector<std::string> seen;
    for (HashIterator it(table); it.node() != nullptr; it.next())
        seen.push_back(it.node()->key);
    EXPECT_EQ(seen, (std::vector<std::string>{"e", "a", "b", "c"}));
}

TEST(Hash, FindToFrontOrdersTheChainAsRemoveAndInsertWould) {
    // One bucket: every key shares the chain.
    for (const char* key : {"c", "b", "a", "zz"}) {
        Scoped<HashB> moved(1), reinserted(1);
        int values[3] = {};
        const char* keys[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            moved.insert(keys[i], &values[i]);
            reinserted.insert(keys[i], &values[i]);
        }
        void* found = moved.find(key);
        EXPECT_EQ(moved.find_to_front(key), found) << key;
        if (found != nullptr) {
            reinserted.remove(key, false);
            reinserted.insert(key, found);
        }
        std::vector<std::string> a, b;
        for (HashIterator it(moved); it.node() != nullptr; it.next())
            a.push_back(it.node()->key);
        for (HashIterator it(reinserted); it.node() != nullptr; it.next())
            b.push_back(it.node()->key);
        EXPECT_EQ(a, b) << key;
    }
    Scoped<HashB> empty(4);
    EXPECT_EQ(empty.find_to_front("x"), nullptr);
}

TEST(Hash, KeysLongerThanThousandBytesHashOnTheirFirstThousand) {
    Scoped<HashB> table(1024);
    std::string key(1500, 'k');
    std::string other = key;
    other[1200] = 'z';
    int v = 1, w = 2;
    table.insert(key.c_str(), &v);
    table.insert(other.c_str(), &w);
    EXPECT_EQ(table.bucket_index(key.c_str(), 1000), table.bucket_index(other.c_str(), 1000));
    EXPECT_EQ(table.find(key.c_str()), &v);
    EXPECT_EQ(table.find(other.c_str()), &w);
    EXPECT_EQ(table.find(TextSpan(key.c_str(), static_cast<int>(key.size()))), &v);
    EXPECT_EQ(table.remove(TextSpan(other.c_str(), static_cast<int>(other.size())), false), 0);
    EXPECT_EQ(table.find(other.c_str()), nullptr);
}

} // namespace
} // namespace vosku
