// StrBuffer growth points, appends, numbers and detach; SmartPtr bounds and cutting.
#include "base/str_buffer.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

namespace vosku {
namespace {

// An unused buffer owns no block, yet its text can be read at once. Appends that add nothing
// (empty, null or counted as zero) must leave it so, and detach then gives null instead of an
// empty string, which callers have to expect.
TEST(StrBuffer, NewBufferHoldsSharedEmptyTextAndDetachesToNull) {
    StrBuffer a, b;
    EXPECT_EQ(a.length, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_STREQ(a.text, "");
    EXPECT_EQ(a.text, b.text);
    a.append("");
    a.append(static_cast<const char*>(nullptr));
    a.append("xyz", 0);
    a.append(nullptr, 5);
    EXPECT_EQ(a.length, 0);
    EXPECT_EQ(a.detach(), nullptr);
}

// Capacity counts the terminator, and growth goes to the new length plus 100. The first byte gives
// 1 + 100 = 101, room for 100 characters and their '\0'; the 101st character needs 102 bytes, so
// the capacity becomes 101 + 100 = 201.
TEST(StrBuffer, SingleBytesGrowOnFirstAndOnHundredFirstByte) {
    StrBuffer buffer;
    buffer.append('a');
    EXPECT_EQ(buffer.capacity, 101);
    const char* block = buffer.text;
    for (int i = 2; i <= 100; ++i)
        buffer.append(static_cast<char>('a' + i % 26));
    EXPECT_EQ(buffer.capacity, 101);
    EXPECT_EQ(buffer.text, block); // bytes 2..100 allocate nothing
    buffer.append('z');
    EXPECT_EQ(buffer.capacity, 201);
    EXPECT_EQ(buffer.length, 101);
    EXPECT_EQ(buffer.text[101], '\0');
    EXPECT_EQ(buffer.text[100], 'z');
}

TEST(StrBuffer, TextAppendsReserveHundredSpareBytesAndChain) {
    StrBuffer buffer;
    buffer.append("abc").append("de", 2).append("fgh", 1);
    EXPECT_STREQ(buffer.text, "abcdef");
    EXPECT_EQ(buffer.capacity, 103); // first growth: 3 + 100
    std::string big(150, 'q');
    // 6 + 150 = 156 characters do not fit into 103, so the capacity again follows the new length:
    // 156 + 100.
    buffer.append(big.c_str());
    EXPECT_EQ(buffer.length, 156);
    EXPECT_EQ(buffer.capacity, 256);
    EXPECT_EQ(std::string(buffer.text), "abcdef" + big);
}

// Width is a minimum: 12345 in width 2 keeps its five digits. The fill goes in front of the sign,
// so -5 in width 4 gives 00-5. INT_MIN is included because its magnitude does not fit an int.
TEST(StrBuffer, NumbersWithWidthAndFill) {
    struct Case {
        int value, width;
        char fill;
        const char* expected;
    } cases[] = {
        {0, 0, ' ', "0"},
        {7, 2, '0', "07"},
        {123, 5, ' ', "  123"},
        {-5, 4, '0', "00-5"},
        {12345, 2, '0', "12345"},
        {-42, 0, ' ', "-42"},
        {INT_MIN, 0, ' ', "-2147483648"},
        {INT_MAX, 1, '0', "2147483647"},
    };
    for (const Case& c : cases) {
        StrBuffer buffer;
        buffer.append("[");
        if (c.width == 0)
            buffer.append(c.value);
        else
            buffer.append(c.value, c.width, c.fill);
        EXPECT_EQ(std::string(buffer.text), std::string("[") + c.expected) << c.value;
    }
}

TEST(StrBuffer, DetachHandsOverAndResetsForRefilling) {
    StrBuffer buffer;
    buffer.append("first");
    // The detached block now belongs to HeapString and lives to the end of the test, so the
    // refilled buffer cannot get the same address.
    HeapString first(buffer.detach());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first.get(), "first");
    EXPECT_EQ(buffer.length, 0);
    EXPECT_EQ(buffer.capacity, 0);
    EXPECT_STREQ(buffer.text, "");
    buffer.append('x');
    EXPECT_EQ(buffer.capacity, 101); // allocates afresh
    EXPECT_NE(buffer.text, first.get());
    HeapString second(buffer.detach());
    EXPECT_STREQ(second.get(), "x");
}

TEST(StrBuffer, AppendingFromOwnTextIsSafeAcrossGrowth) {
    StrBuffer buffer;
    buffer.append("abcd");
    buffer.append(buffer.text + 1, 2);
    EXPECT_STREQ(buffer.text, "abcdbc");
    std::string expected = "abcdbc";
    // The first append left a capacity of 104, so filling up to 100 characters allocates nothing.
    // Doubling to 200 does, while the source pointer still points into the block being replaced.
    while (buffer.length < 100) {
        buffer.append('x');
        expected += 'x';
    }
    buffer.append(buffer.text); // grows while reading its own text
    EXPECT_EQ(std::string(buffer.text), expected + expected);
}

TEST(HeapCopy, CopiesTextAndKeepsNull) {
    EXPECT_EQ(heap_copy(nullptr), nullptr);
    HeapString copy = heap_copy("abc");
    EXPECT_STREQ(copy.get(), "abc");
}

TEST(SmartPtr, FourElementArrayTakesThreeStoresAndTheTerminator) {
    char array[4] = {'.', '.', '.', '.'};
    SmartPtr p(array);
    p.put('a');
    p.put('b');
    p.put('c');
    EXPECT_THROW(p.put('d'), SmartPtr::BorderOut);
    // The refused store leaves the cursor on the last element, where terminate() still has room.
    EXPECT_EQ(p.cursor, array + 3);
    p.terminate();
    EXPECT_STREQ(array, "abc");
}

TEST(SmartPtr, CutConventionKeepsAllButTheLastElement) {
    char array[8];
    SmartPtr p(array, sizeof array);
    try {
        // put() stores what fits before it throws; cut() then ends the text in the last element,
        // so 8 elements hold seven digits and the terminator.
        p.put("0123456789");
        FAIL();
    } catch (const SmartPtr::BorderOut&) {
        p.cut();
    }
    EXPECT_STREQ(array, "0123456");
    EXPECT_EQ(p.cursor, p.bound);
}

TEST(SmartPtr, PassedByValueCarriesTheCursor) {
    char array[16];
    auto add = [](SmartPtr at, const char* s) {
        at.put(s);
        return at;
    };
    SmartPtr p(array);
    // The callee advances only its own copy. Without taking back the returned pointer, "cd" would
    // overwrite "ab".
    p = add(p, "ab");
    p = add(p, "cd");
    p.terminate();
    EXPECT_STREQ(array, "abcd");
}

TEST(NewHandler, ExhaustedAllocatorEndsWithMessageAndStatus) {
    // The installed handler is called directly: a sanitizer's allocator would not reach it.
    EXPECT_EXIT(
        {
            install_new_handler();
            std::new_handler handler = std::get_new_handler();
            if (handler != nullptr) handler();
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "Virtual memory exceeded in `new'\n");
}

} // namespace
} // namespace vosku
