// The recall list's links after add, push and replace_newest.
#include "shellstate/recall_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vosku {
namespace {

std::vector<std::string> texts(const RecallList& list) {
    std::vector<std::string> out;
    const RecallNode* newer = nullptr;
    for (const RecallNode* node = list.newest(); node != nullptr; node = node->older) {
        EXPECT_EQ(node->newer, newer) << "links agree in both directions";
        newer = node;
        out.insert(out.begin(), node->text);
    }
    return out;
}

TEST(RecallList, AddCountsAndPushDoesNot) {
    RecallList list;
    EXPECT_EQ(list.add("make all", 4), 0);
    EXPECT_EQ(list.push("make clean"), 0);
    EXPECT_EQ(list.add("ls -l", 2), 0);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"make", "make clean", "ls"}));
    EXPECT_EQ(list.added(), 2);
}

TEST(RecallList, ReplaceNewestKeepsTheNeighbours) {
    RecallList list;
    EXPECT_EQ(list.replace_newest("only"), 0) << "an empty list gets its first node";
    EXPECT_EQ(texts(list), std::vector<std::string>{"only"});
    list.push("second");
    list.push("third");
    EXPECT_EQ(list.replace_newest("3rd, substituted and longer"), 0);
    EXPECT_EQ(texts(list),
              (std::vector<std::string>{"only", "second", "3rd, substituted and longer"}));
    list.clear();
    EXPECT_EQ(list.newest(), nullptr);
}

TEST(RecallList, KeptTextsAreShownWhereTheyAreAndReplacementsCount) {
    static const char kept[] = "kept elsewhere";
    RecallList list;
    EXPECT_EQ(list.add("typed", 5), 0);
    EXPECT_EQ(list.replace_newest_kept(kept), 0);
    EXPECT_EQ(list.newest()->text, kept) << "no copy";
    EXPECT_EQ(list.push_kept(kept), 0);
    EXPECT_EQ(list.newest()->text, kept);
    const RecallNode* newest = list.newest();
    EXPECT_EQ(list.replace_newest("a copy"), 0);
    EXPECT_EQ(list.newest(), newest) << "the node stays, its text changes";
    EXPECT_NE(list.newest()->text, kept);
    EXPECT_EQ(list.replaced(), 2);
    EXPECT_EQ(texts(list), (std::vector<std::string>{"kept elsewhere", "a copy"}));
}

} // namespace
} // namespace vosku
