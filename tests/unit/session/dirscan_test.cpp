// Directory scanning: sort modes and reversal, natural order, copy_path, entries from paths and
// the code page around a search.
#include "session/dirscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

// Tests directory scanning from its parts upward: comparing names and times, sorting lists,
// copying paths, then searching a real tree. The first tests build entries by hand, so their order
// and times do not depend on a disk. Adding puts an entry at the head of a linked list, and
// sorting relinks the list, which is then read from head to end. The scan tests need files on disk
// and a code page that is switched while a search object lives.
Stamp stamp(int year, int month, int day, int hours = 0, int minutes = 0, int seconds = 0) {
    Stamp s;
    // Year since 1980, month and day are packed from high bits to low, so a later date is a larger
    // number: 2 March 2021 is 41 * 512 + 3 * 32 + 2 = 21090.
    s.date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    // Seconds are stored in steps of two, so 59 is kept as 29 and stands for 58.
    s.time = static_cast<std::uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
    return s;
}

// The name is only borrowed: its text must live until make_entry has copied it.
struct EntryFields {
    const char* name;
    std::uint64_t size = 0;
    Stamp written = {};
    Stamp created = {};
    Stamp accessed = {};
};

FileEntry* make_entry(const EntryFields& fields) {
    std::size_t length = std::strlen(fields.name);
    // One block holds the entry and its name with the terminator, so "b.txt" takes six bytes
    // beyond the structure. The braces clear the remaining fields before they are filled.
    auto* e = ::new (std::malloc(sizeof(FileEntry) + length + 1)) FileEntry{};
    e->size = fields.size;
    e->written = fields.written;
    e->created = fields.created;
    e->accessed = fields.accessed;
    e->name_length = static_cast<std::uint32_t>(length);
    std::memcpy(e->name(), fields.name, length + 1);
    return e;
}

// Adds the entries in order (so the list holds them newest added first).
void fill(FileList& list, const std::vector<EntryFields>& fields_list) {
    for (const EntryFields& fields : fields_list)
        list.add(make_entry(fields));
}

std::string names(const FileList& list) {
    std::string out;
    for (const FileEntry* e = list.head; e != nullptr; e = e->next) {
        if (!out.empty()) out += ' ';
        out += e->name();
    }
    return out;
}

TEST(CompareNatural, OrdersDigitRunsByValueThenLength) {
    // Value decides before length: "0099" precedes "100" because 99 is less, while "7" precedes
    // "07" only because their values tie. Such a tie is settled at once, so "x01y2" follows
    // "x1y10" without the second runs being looked at.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"file2", "file10", -1},
        {"a1b", "a1c", -1},
        {"7", "07", -1},
        {"1", "1x", -1},
        {"x01y2", "x1y10", 1}, // the first runs are equal in value, "01" is longer
        {"abc", "abc", 0},
        {"a10", "a10", 0},
        {"a", "b", -1},
        {"Z", "a", -1},
        {"10", "9", 1},
        {"123456789012345678901234", "123456789012345678901235", -1}, // beyond 64 bits
        {"0099", "100", -1},
        {"a\xe0", "a\x7f", 1}, // bytes compare unsigned
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1. The swapped call
        // must give the opposite sign, as a sort relies on a consistent order.
        int r = compare_natural(c.a, c.b);
        int s = (r > 0) - (r < 0);
        EXPECT_EQ(s, c.sign) << c.a << " vs " << c.b;
        int back = compare_natural(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(CompareStamp, FieldsFromYearDownToSeconds) {
    // The earlier stamp has the larger month, day and time, so this fails if any of them is
    // weighed before the year.
    EXPECT_LT(compare_stamp(stamp(2020, 12, 31, 23, 59, 58), stamp(2021, 1, 1)), 0);
    EXPECT_LT(compare_stamp(stamp(2021, 3, 1), stamp(2021, 3, 2)), 0);
    EXPECT_LT(compare_stamp(stamp(2021, 3, 1, 10, 0), stamp(2021, 3, 1, 10, 1)), 0);
    EXPECT_GT(compare_stamp(stamp(2021, 3, 1, 10, 1, 4), stamp(2021, 3, 1, 10, 1, 2)), 0);
    // 2107 is the last year that fits: 127 years after 1980 fill the seven year bits.
    EXPECT_EQ(compare_stamp(stamp(2107, 12, 31, 23, 59, 58), stamp(2107, 12, 31, 23, 59, 58)), 0);
}

// Entries for the sort tables: names, sizes and the three times chosen so each mode differs.
std::vector<EntryFields> sample() {
    // Sizes and all three times contain one tied pair each, for example 300 for b.txt and a9.c, so
    // the rule for ties shows in every such mode.
    return {
        {"b.txt", 300, stamp(2020, 5, 1), stamp(2019, 1, 1), stamp(2021, 1, 1)},
        {"a10", 100, stamp(2022, 5, 1), stamp(2019, 1, 1), stamp(2020, 1, 1)},
        {"a9.c", 300, stamp(2021, 5, 1), stamp(2018, 1, 1), stamp(2022, 1, 1)},
        {"C.txt", 200, stamp(2021, 5, 1), stamp(2023, 1, 1), stamp(2020, 1, 1)},
    };
}

TEST(FileListSort, EveryModeAndItsReversal) {
    // Reversal mirrors the whole order, ties included: by size a9.c precedes b.txt, and reversed
    // it follows it.
    struct Case {
        int mode;
        const char* expected;
    } cases[] = {
        {sort_name, "C.txt a10 a9.c b.txt"},
        {sort_name | sort_reverse, "b.txt a9.c a10 C.txt"},
        // creation, newest first; the two of 2019 in descending name order
        {sort_created, "C.txt b.txt a10 a9.c"},
        {sort_accessed, "a9.c b.txt C.txt a10"},
        {sort_size, "a9.c b.txt C.txt a10"},
        {sort_size | sort_reverse, "a10 C.txt b.txt a9.c"},
        // no extension first, then "c", then "txt" by name
        {sort_extension, "a10 a9.c C.txt b.txt"},
        // last write, newest first; the two of 2021 by name
        {sort_written, "a10 C.txt a9.c b.txt"},
        {sort_written | sort_reverse, "b.txt a9.c C.txt a10"},
        {sort_natural, "C.txt a9.c a10 b.txt"},
        // as found: the order in which the entries were added
        {sort_unsorted, "b.txt a10 a9.c C.txt"},
        {sort_unsorted | sort_reverse, "C.txt a9.c a10 b.txt"},
        {9, "b.txt a10 a9.c C.txt"},
    };
    for (const Case& c : cases) {
        // Each case gets a new list, because "as found" depends on the links as adding left them.
        // Before sorting the list reads C.txt a9.c a10 b.txt, so sort_unsorted has to turn it
        // round.
        FileList list;
        fill(list, sample());
        list.sort(c.mode);
        EXPECT_EQ(names(list), c.expected) << "mode " << std::hex << c.mode;
        EXPECT_EQ(list.count, 4);
    }
}

TEST(FileListSort, CaseInsensitiveNamesCompareEqual) {
    FileList list;
    fill(list, {{"b"}, {"A"}, {"a"}});
    // "a" was added last and is therefore the head, with "A" behind it.
    FileEntry* first = list.head;
    FileEntry* second = first->next;
    EXPECT_EQ(compare_entries(first, second, sort_name_nocase), 0); // "a" and "A"
    EXPECT_GT(compare_entries(first, second, sort_name), 0);        // "a" after "A" byte-wise
    list.sort(sort_name_nocase);
    std::string order = names(list);
    // Only the last name is checked, as the two equal names may come in either order.
    EXPECT_EQ(order.substr(order.size() - 1), "b");
}

TEST(FileListSort, LargeListsComeOutOrderedWithLinksIntact) {
    // The fixed seed gives the same names in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 0x100, 0x103, 0x105, 0x107}) {
        FileList list;
        std::vector<std::string> made;
        for (int i = 0; i < 2000; ++i) {
            std::string name = "f" + std::to_string(random() % 5000);
            if (random() % 3 == 0) name += ".x" + std::to_string(random() % 4);
            made.push_back(name);
            // The pointer refers to a string inside `made`, which may move at the next push_back;
            // by then make_entry has copied the text.
            EntryFields fields{made.back().c_str(), random() % 50};
            Stamp t = stamp(2000 + static_cast<int>(random() % 3), 1 + random() % 12, 1);
            fields.written = fields.created = fields.accessed = t;
            list.add(make_entry(fields));
        }
        list.sort(mode);
        ASSERT_EQ(list.count, 2000);
        int seen = 0;
        const FileEntry* previous = nullptr;
        for (const FileEntry* e = list.head; e != nullptr; e = e->next, ++seen) {
            EXPECT_EQ(e->prev, previous);
            // Names are drawn from a limited range and can repeat, so neighbours may compare
            // equal. Mode 6 is checked for its links and count only.
            if (previous != nullptr && mode != 6) {
                EXPECT_LE(compare_entries(previous, e, mode), 0) << "mode " << mode;
            }
            previous = e;
        }
        EXPECT_EQ(seen, 2000);
        EXPECT_EQ(list.last(), previous);
    }
}

TEST(FileListSort, NameOrderIsByteOrderAlsoBeyondSixteenBytesAndForHighBytes) {
    std::mt19937 random(11);
    // The first two stems are 16 and 15 bytes long, so with tails of up to three bytes the names
    // differ before, at and after the sixteenth byte.
    const char* stems[] = {"abcdefghijklmnop", "abcdefghijklmno", "a", "\xe0\x9f", "Z"};
    FileList list;
    std::vector<std::string> made;
    for (int i = 0; i < 500; ++i) {
        std::string name = stems[random() % 5];
        for (int tail = random() % 4; tail > 0; --tail)
            name += "q\x80z1"[random() % 4];
        made.push_back(name);
        list.add(make_entry({name.c_str()}));
    }
    list.sort(sort_name);
    // strcmp compares bytes as unsigned, which puts 0x80 and 0xe0 after the ASCII letters and
    // gives an expected order independent of the list's own sort.
    std::sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    std::size_t i = 0;
    for (const FileEntry* e = list.head; e != nullptr; e = e->next, ++i) {
        ASSERT_LT(i, made.size());
        EXPECT_EQ(e->name(), made[i]) << i;
    }
    EXPECT_EQ(i, made.size());
}

TEST(FileList, LabelAndClear) {
    FileList list;
    EXPECT_EQ(list.last(), nullptr);
    fill(list, {{"x"}, {"y"}});
    list.set_label("dir");
    EXPECT_STREQ(list.label.get(), "dir");
    EXPECT_STREQ(list.last()->name(), "x");
    // The copy stands alone: it has no successor, and the test frees it separately from the list.
    FileEntry* copy = entry_copy(list.head);
    EXPECT_STREQ(copy->name(), "y");
    EXPECT_EQ(copy->next, nullptr);
    free_entry(copy);
    list.clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.label, nullptr);
}

TEST(CopyPath, SlashesBecomeBackslashesAndOverflowThrows) {
    char buffer[16];
    // The result is the last character as stored, so the final "/" is returned as a backslash; an
    // empty path gives 0.
    EXPECT_EQ(copy_path(buffer, sizeof buffer, "a/b/"), '\\');
    EXPECT_STREQ(buffer, "a\\b\\");
    EXPECT_EQ(copy_path(buffer, sizeof buffer, "C:"), ':');
    EXPECT_EQ(copy_path(buffer, sizeof buffer, ""), 0);
    EXPECT_STREQ(buffer, "");
    // Fifteen characters and the terminator just fill the 16 bytes; one more character throws.
    EXPECT_EQ(copy_path(buffer, sizeof buffer, "123456789012345"), '5');
    EXPECT_THROW(copy_path(buffer, sizeof buffer, "1234567890123456"), SmartPtr::BorderOut);
}

// DosQueryCp puts the current page first and the prepared pages after it, so the first element is
// the answer.
ULONG process_code_page() {
    ULONG pages[4];
    ULONG written = 0;
    DosQueryCp(sizeof pages, pages, &written);
    return pages[0];
}

// A temporary directory with a few files, known by its OS/2 name.
class ScanFixture : public test_support::TempTree {
protected:
    // The base class makes the tree, so it runs before any file is added. The one-byte content is
    // what the size check further down expects.
    void SetUp() override {
        TempTree::SetUp();
        for (const char* name : {"one.txt", "Two.c", ".hidden"})
            make_file(name, "x");
        make_dir("sub");
        os2_root = os2();
    }
    std::string os2_root;
};

TEST_F(ScanFixture, CodePageIs932DuringASearchAndRestoredAfterwardsAlsoOnFailure) {
    set_env("VOSKU_CODEPAGES", "850,932");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    ASSERT_EQ(process_code_page(), 850u);
    {
        // Constructing the object is enough to switch the page, before anything is opened. The
        // inner block ends its life, so the page can be checked once it has been restored.
        DirScan scan;
        EXPECT_EQ(process_code_page(), 932u);
        scan.open_directory((os2_root + "\\no such directory").c_str(), all_file_attributes);
        EXPECT_FALSE(scan.valid());
    }
    EXPECT_EQ(process_code_page(), 850u);
    {
        DirScan scan;
        // Here the directory exists but nothing matches, a different way to end up without an
        // entry than the missing directory above.
        scan.open_pattern((os2_root + "/*.none").c_str(), all_file_attributes);
        EXPECT_FALSE(scan.valid());
    }
    EXPECT_EQ(process_code_page(), 850u);
}

TEST_F(ScanFixture, DirectoryListingWithAndWithoutTrailingSeparator) {
    for (const std::string& dir : {os2_root, os2_root + "\\", os2_root + "/"}) {
        FileList list;
        DirScan scan;
        for (scan.open_directory(dir.c_str(), all_file_attributes); scan.valid(); scan.next()) {
            list.add(entry_from_scan(scan));
        }
        list.sort(sort_name);
        // Byte order puts the dot names first, then capitals, then small letters, so Two.c comes
        // before one.txt.
        EXPECT_EQ(names(list), ". .. .hidden Two.c one.txt sub") << dir;
        for (FileEntry* e = list.head; e != nullptr; e = e->next) {
            // The second character tells .hidden from "." and "..": for "." it is the terminator.
            bool dots = e->name()[0] == '.' && e->name()[1] != 'h';
            bool directory = std::strcmp(e->name(), "sub") == 0 || dots;
            EXPECT_EQ(e->is_directory(), directory) << e->name();
        }
    }
}

TEST_F(ScanFixture, EntryFromPathKeepsTheNameAsGiven) {
    FileEntry* root = entry_from_path("C:\\");
    ASSERT_NE(root, nullptr); // found through the path query: a search cannot find a root
    EXPECT_STREQ(root->name(), "C:\\");
    EXPECT_TRUE(root->is_directory());
    free_entry(root);

    // The file on disk is Two.c: it is found regardless of case, yet the entry keeps the spelling
    // and the "/" it was given.
    std::string file = os2_root + "/TWO.C";
    FileEntry* e = entry_from_path(file.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name(), file.c_str());
    EXPECT_EQ(e->size, 1u);
    EXPECT_FALSE(e->is_directory());
    free_entry(e);

    // A trailing separator must not keep the directory from being found.
    std::string dir = os2_root + "\\sub\\";
    e = entry_from_path(dir.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->is_directory());
    free_entry(e);

    EXPECT_EQ(entry_from_path((os2_root + "/missing").c_str()), nullptr);
    // A name of 300 characters exceeds the 255 bytes Linux file systems commonly allow; it gives
    // null like a missing file.
    EXPECT_EQ(entry_from_path((os2_root + "/" + std::string(300, 'x')).c_str()), nullptr);
}

} // namespace
} // namespace vosku
