// The items of ";" lists: empty items, the last one, separators inside double-byte characters.
#include "platform/list_items.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vosku {
namespace {

// Every item, with "|" after each one that a separator followed.
std::string items_of(const char* text, char separator = ';', ListItems::LeadTest lead = nullptr) {
    ListItems items(text, separator, lead);
    std::string out;
    for (std::string_view item; items.next(item);) {
        out += '[';
        out += item;
        out += items.was_last() ? "]" : "]|";
    }
    return out;
}

bool lead_0x81(int byte) noexcept {
    return (byte & 0xFF) == 0x81;
}

TEST(ListItems, EveryItemIsGivenSoTheListCanBeWrittenBack) {
    struct Case {
        const char* text;
        const char* items;
    } cases[] = {
        {nullptr, ""},  {"", "[]"}, {"C:\\bin", "[C:\\bin]"}, {"a;;b;", "[a]|[]|[b]|[]"},
        {";", "[]|[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(items_of(c.text), c.items) << (c.text ? c.text : "(null)");
    EXPECT_EQ(items_of("850,932", ','), "[850]|[932]");
}

TEST(ListItems, SeparatorAfterALeadByteBelongsToTheCharacter) {
    EXPECT_EQ(items_of("a\x81;b;c"), "[a\x81]|[b]|[c]");
    EXPECT_EQ(items_of("a\x81;b;c", ';', lead_0x81), "[a\x81;b]|[c]");
    EXPECT_EQ(items_of("a;\x81", ';', lead_0x81), "[a]|[\x81]"); // a lone lead byte at the end
}

TEST(ListItems, NonemptySkipsEmptyItems) {
    ListItems items(";a;;b;");
    std::vector<std::string> seen;
    for (std::string_view item; items.next_nonempty(item);)
        seen.emplace_back(item);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace vosku
