// Text between the host encoding and the code page: when it is converted, both directions, keys,
// converting streams, names the page cannot hold, double-byte paths, the environment.
#include "platform/transcode.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/char_tables.h"
#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/find.h"
#include "platform/paths.h"
#include "platform/text_streams.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

// Checks the conversion between the host encoding and the process code page by comparing exact
// bytes in both directions. The fixture sets the locale and page variables, then rebuilds
// process-wide state from them, so a test arranges its variables before it converts anything.
// Small helpers convert single texts or list names through a directory search. The later tests
// take the same conversion through keys, streams, files, wildcards, paths and the environment,
// comparing the page form a program sees with the host form on disk or in a child.
class Transcode : public test_support::TempTree {
protected:
    // A UTF-8 locale with `pages` prepared, the first of them current.
    void utf8_host(const char* pages) {
        // LC_ALL and LC_CTYPE outrank LANG in a POSIX locale, so both are cleared to let LANG
        // decide.
        set_env("LC_ALL", nullptr);
        set_env("LC_CTYPE", nullptr);
        set_env("VOSKU_TRANSCODE", nullptr);
        set_env("LANG", "C.UTF-8");
        use_pages(pages);
    }
    // The variables are set before codepage_init, and the character tables are built once the page
    // is chosen. A failed ASSERT here leaves only this helper; the calling test carries on.
    void use_pages(const char* pages) {
        set_env("VOSKU_CODEPAGES", pages);
        set_env("VOSKU_CODEPAGE", nullptr);
        codepage_init();
        ASSERT_EQ(build_char_tables(), 0u);
    }
    static std::string from_host(const std::string& text, bool* exact = nullptr) {
        // The result may refer to `storage` or to `text` itself, so it is copied into a string of
        // its own before `storage` goes away.
        std::string storage;
        return std::string(text_from_host(text, storage, exact));
    }
    static std::string to_host(const std::string& text) {
        std::string storage;
        return std::string(text_to_host(text, storage));
    }
    // The names of a directory search, as the code page shows them.
    static std::vector<std::string> listed(const std::string& pattern) {
        std::vector<std::string> names;
        FILEFINDBUF4 found;
        HDIR handle = HDIR_CREATE;
        ULONG count = 1;
        APIRET rc = DosFindFirst(pattern.c_str(), &handle, 0x37, &found, sizeof found, &count,
                                 FIL_STANDARD);
        // The loop reuses rc, so this remembers that the first call succeeded and left a handle to
        // close.
        bool open = rc == NO_ERROR;
        for (; rc == NO_ERROR; rc = DosFindNext(handle, &found, sizeof found, &count))
            if (std::string(found.achName) != "." && std::string(found.achName) != "..")
                names.emplace_back(found.achName);
        if (open) DosFindClose(handle);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Transcode, ConvertsOnlyWhereTheHostDiffersFromThePage) {
    struct Case {
        const char* lang;
        const char* lc_all;
        const char* transcode;
        const char* pages;
        bool active;
    };
    // The first page in the list decides: ja_JP.SJIS needs no conversion with "932,437" but does
    // with "437,932". VOSKU_TRANSCODE overrules the comparison both ways, "0" under a UTF-8 host
    // and "1" under plain C.
    const Case cases[] = {
        {"C", nullptr, nullptr, "850,437", false},
        {"POSIX", nullptr, nullptr, "850,437", false},
        {"C.UTF-8", nullptr, nullptr, "850,437", true},
        {"en_US.utf8@euro", nullptr, nullptr, "850,437", true},
        {"C.UTF-8", "C", nullptr, "850,437", false}, // LC_ALL comes first
        {"ja_JP.SJIS", nullptr, nullptr, "932,437", false},
        {"ja_JP.SJIS", nullptr, nullptr, "437,932", true},
        {"de_DE.IBM850", nullptr, nullptr, "850,437", false},
        {"C.UTF-8", nullptr, "0", "850,437", false},
        {"C", nullptr, "1", "850,437", true},
    };
    for (const Case& c : cases) {
        // Each case sets or clears all the variables, so nothing is inherited from the case
        // before.
        set_env("LC_CTYPE", nullptr);
        set_env("LANG", c.lang);
        set_env("LC_ALL", c.lc_all);
        set_env("VOSKU_TRANSCODE", c.transcode);
        use_pages(c.pages);
        EXPECT_EQ(transcoding_active(), c.active) << c.lang << " " << c.pages;
    }
    // The conversion follows the process code page.
    set_env("LANG", "ja_JP.SJIS");
    set_env("LC_ALL", nullptr);
    set_env("VOSKU_TRANSCODE", nullptr);
    use_pages("932,437");
    // codepage_init is not called again here: changing the process page alone must switch the
    // conversion on, and going back to 932 must switch it off.
    ASSERT_EQ(DosSetProcessCp(437), NO_ERROR);
    EXPECT_TRUE(transcoding_active());
    ASSERT_EQ(DosSetProcessCp(932), NO_ERROR);
    EXPECT_FALSE(transcoding_active());
}

TEST_F(Transcode, TextBothWays) {
    struct Case {
        const char* pages;
        std::string host;
        std::string page;
        bool exact; // converts back to `host`
    };
    // A character the page lacks becomes one "?", and so does a malformed byte: \xff can start
    // nothing and the final \xc3 has no second byte, giving "a?b?". The literals are split because
    // a hex escape would otherwise take the following "b" as another digit.
    const Case cases[] = {
        {"850,437", "café", "caf\x82", true},
        {"850,437", "€uro", "?uro", false},
        {"850,437",
         "a\xff"
         "b\xc3",
         "a?b?", false}, // not UTF-8
        {"437,850", "ø", "?", false},
        {"932,437", "日本", "\x93\xfa\x96\x7b", true},
        {"932,437", "表\\", "\x95\x5c\\", true}, // a trail byte with the value of "\"
        {"932,437", "ｱ", "\xb1", true},
        {"932,437", "¥", "?", false}, // not a backslash
        {"932,437", "é", "?", false},
    };
    for (const Case& c : cases) {
        utf8_host(c.pages);
        // Starts as the opposite of the expected value, so a call that never writes it fails the
        // check.
        bool exact = !c.exact;
        EXPECT_EQ(from_host(c.host, &exact), c.page) << c.host;
        EXPECT_EQ(exact, c.exact) << c.host;
        // A "?" put in for a lost character cannot be turned back, so only exact cases make the
        // return trip.
        if (c.exact) {
            EXPECT_EQ(to_host(c.page), c.host) << c.host;
        }
    }
    // ASCII crosses as it is, without a copy.
    std::string storage;
    const std::string plain = "plain text";
    // Equal data pointers show that the result refers to the input, which must therefore outlive
    // it.
    EXPECT_EQ(text_from_host(plain, storage).data(), plain.data());
    EXPECT_EQ(text_to_host(plain, storage).data(), plain.data());
}

TEST_F(Transcode, KeysOfTheHostEncoding) {
    utf8_host("850,437");
    std::string out;
    const unsigned char e_acute[] = {0xC3, 0xA9};
    // 0xC3 announces a two-byte character, so one byte asks for more input instead of being
    // refused.
    EXPECT_EQ(key_from_host(e_acute, 1, out), KeyText::incomplete);
    EXPECT_EQ(key_from_host(e_acute, 2, out), KeyText::complete);
    EXPECT_EQ(out, "\x82");
    const unsigned char euro[] = {0xE2, 0x82, 0xAC};
    // Unlike text, a key the page lacks yields no "?": it is refused although its UTF-8 is valid.
    EXPECT_EQ(key_from_host(euro, 3, out), KeyText::refused);
    // "A" cannot continue a UTF-8 character, so no further byte could complete this one and
    // waiting would be pointless.
    const unsigned char broken[] = {0xC3, 'A'};
    EXPECT_EQ(key_from_host(broken, 2, out), KeyText::refused);
    utf8_host("932,437");
    const unsigned char nichi[] = {0xE6, 0x97, 0xA5};
    EXPECT_EQ(key_from_host(nichi, 3, out), KeyText::complete);
    EXPECT_EQ(out, "\x93\xfa");
}

TEST_F(Transcode, StreamsNeverSplitACharacter) {
    utf8_host("932,437");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* writer = open_text_stream(ends[1], "w", true);
    ASSERT_NE(writer, nullptr);
    auto waiting = [&] {
        // FIONREAD reports the unread bytes in the pipe; -1 matches no expected count if the call
        // fails.
        int n = -1;
        ::ioctl(ends[0], FIONREAD, &n);
        return n;
    };
    std::fputs("a\x93", writer); // the lead byte of a double-byte character
    std::fflush(writer);
    // Only "a" has passed: the lead byte is held back even across a flush.
    EXPECT_EQ(waiting(), 1);
    std::fputs("\xfa", writer);
    std::fflush(writer);
    // The pair 0x93 0xfa becomes three UTF-8 bytes, which with the waiting "a" makes 4.
    EXPECT_EQ(waiting(), 4);
    std::fputc(0x93, writer); // alone at the end
    EXPECT_EQ(sys_fclose(writer), 0);
    char got[16] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got), 5);
    EXPECT_STREQ(got, "a日?");
    ::close(ends[0]);

    // Reading: a UTF-8 character that arrives in two parts is read whole.
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* reader = open_text_stream(ends[0], "r", true);
    ASSERT_NE(reader, nullptr);
    // Two of the three bytes of 日 arrive with the "a". The "a" must come out at once, since a
    // reader waiting for the third byte would block here for good.
    ASSERT_EQ(::write(ends[1], "a\xe6\x97", 3), 3);
    EXPECT_EQ(std::fgetc(reader), 'a');
    ASSERT_EQ(::write(ends[1],
                      "\xa5"
                      "b\xe6",
                      3),
              3);
    ::close(ends[1]);
    // 0xa5 completes the character, whose two page bytes come out one by one. With the write end
    // closed, the last 0xe6 can no longer be completed.
    EXPECT_EQ(std::fgetc(reader), 0x93);
    EXPECT_EQ(std::fgetc(reader), 0xfa);
    EXPECT_EQ(std::fgetc(reader), 'b');
    EXPECT_EQ(std::fgetc(reader), '?'); // cut off by the end
    EXPECT_EQ(std::fgetc(reader), EOF);
    EXPECT_EQ(sys_fclose(reader), 0);
}

TEST_F(Transcode, TextFilesConvertAndBinaryFilesDoNot) {
    utf8_host("850,437");
    std::FILE* text = sys_fopen("text.txt", "w");
    std::FILE* binary = sys_fopen("binary.dat", "wb");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    std::fputs("caf\x82\n", text);
    std::fputs("caf\x82\n", binary);
    EXPECT_EQ(sys_fclose(text), 0);
    EXPECT_EQ(sys_fclose(binary), 0);
    EXPECT_EQ(read_file(path("text.txt")), "café\n");
    EXPECT_EQ(read_file(path("binary.dat")), "caf\x82\n");
    std::FILE* again = sys_fopen("text.txt", "rt");
    ASSERT_NE(again, nullptr);
    char line[16] = {};
    ASSERT_NE(std::fgets(line, sizeof line, again), nullptr);
    EXPECT_STREQ(line, "caf\x82\n");
    sys_fclose(again);
    // A full disk is still reported at the close.
    std::FILE* full = sys_fopen("C:\\dev\\full", "w");
    ASSERT_NE(full, nullptr);
    std::fputs("caf\x82", full);
    // So short a text stays in the buffer, and the failure appears only when closing flushes it.
    EXPECT_EQ(sys_fclose(full), EOF);
    EXPECT_EQ(sys_last_error(), ERROR_DISK_FULL);
}

TEST_F(Transcode, NamesThePageCannotHoldStayReachable) {
    utf8_host("850,437");
    // € is E2 82 AC and ₤ is E2 82 A4, so the lira name comes first byte-wise although it is made
    // second. Both are listed as "a?b".
    make_file("a€b", "euro");
    make_file("a₤b", "lira");
    make_file("café", "");
    EXPECT_EQ(listed("*"), (std::vector<std::string>{"a?b", "a?b", "caf\x82"}));
    // Matched by a wildcard, a Linux program gets each host name as the directory holds it.
    std::vector<std::string> words;
    ASSERT_TRUE(expand_wildcard_word("a*", words));
    EXPECT_EQ(words, (std::vector<std::string>{"a₤b", "a€b"}));
    words.clear();
    // With an OS/2 directory in front of the pattern, the words come back as full host paths.
    ASSERT_TRUE(expand_wildcard_word((os2() + "\\*b").c_str(), words));
    EXPECT_EQ(words, (std::vector<std::string>{path("a₤b"), path("a€b")}));
    // By the name as listed, the first byte-wise of the names it stands for.
    std::FILE* in = sys_fopen("a?b", "rb");
    ASSERT_NE(in, nullptr);
    char content[8] = {};
    EXPECT_EQ(std::fread(content, 1, sizeof content - 1, in), 4u);
    EXPECT_STREQ(content, "lira");
    sys_fclose(in);
    // The "?" is taken as part of a listed name and not as a wildcard, so exactly one file is
    // renamed.
    ASSERT_EQ(sys_rename("a?b", "lira.txt"), NO_ERROR);
    EXPECT_TRUE(std::filesystem::exists(path("lira.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("a₤b")));
    EXPECT_TRUE(std::filesystem::exists(path("a€b"))); // never renamed by being listed
    // A directory of such a name: its current directory is shown as listed, kept as it is.
    make_dir("d€r");
    ASSERT_EQ(sys_chdir("d?r"), NO_ERROR);
    char cwd[4096];
    ASSERT_EQ(query_current_dir(0, cwd, sizeof cwd), NO_ERROR);
    // The current directory is reported without its drive; substr(2) drops the letter and colon
    // from the expected path.
    EXPECT_EQ(std::string(cwd), os2().substr(2) + "\\d?r");
    // Given a null buffer, getcwd allocates the result, which is freed below.
    char* host_cwd = ::getcwd(nullptr, 0);
    EXPECT_EQ(std::string(host_cwd), path("d€r"));
    std::free(host_cwd);
}

TEST_F(Transcode, DoubleBytePathsAreConvertedWhole) {
    utf8_host("932,437");
    make_file("表/x.txt", "");
    // A byte-wise split would see a separator inside this character and look for a directory named
    // by 0x95 alone.
    const std::string dir = "\x95\x5c"; // 表, whose second byte has the value of "\"
    std::string host;
    // The qualification is needed because the fixture's own to_host hides the path function of
    // that name.
    ASSERT_EQ(vosku::to_host((dir + "\\x.txt").c_str(), host), NO_ERROR);
    EXPECT_EQ(host, path("表/x.txt"));
    EXPECT_EQ(listed(dir + "\\*"), (std::vector<std::string>{"x.txt"}));
    EXPECT_EQ(listed("*"), (std::vector<std::string>{dir}));
    std::string os2_path;
    ASSERT_EQ(vosku::from_host(path("表").c_str(), os2_path), NO_ERROR);
    EXPECT_EQ(os2_path, os2() + "\\" + dir);
}

TEST_F(Transcode, EnvironmentKeepsWhatThePageCannotHold) {
    utf8_host("850,437");
    // Whatever else is not ASCII is converted as well: the fixture puts it back.
    std::vector<std::string> others;
    // Entries are gathered first and set afterwards, since setting a variable can move the array
    // being walked.
    for (char* const* e = sys_environ(); *e != nullptr; ++e)
        if (!is_ascii(*e, std::strlen(*e))) others.emplace_back(*e);
    for (const std::string& entry : others) {
        std::size_t equals = entry.find('=');
        set_env(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1);
    }
    // What a parent hands over, in host form.
    set_env("PATH", "/usr/bin:/bin");
    set_env("CDPATH", nullptr);
    set_env("HOME", "/");
    set_env("GREETING", "€uro café");
    set_env("PLAIN", "café");
    environment_init();
    EXPECT_STREQ(sys_getenv("GREETING"), "?uro caf\x82");
    EXPECT_STREQ(sys_getenv("PLAIN"), "caf\x82");
    auto child_value = [](const char* name) {
        // Built anew on each call, so it reflects the sys_setenv calls made just before.
        HostEnvironment child;
        std::string prefix = std::string(name) + "=";
        for (char* const* e = child.envp(); *e != nullptr; ++e)
            if (std::string(*e).rfind(prefix, 0) == 0) return std::string(*e + prefix.size());
        return std::string("<unset>");
    };
    // Converting the page value back would give "?uro café", so the original host text must have
    // been kept beside it.
    EXPECT_EQ(child_value("GREETING"), "€uro café"); // unchanged: as it came
    ASSERT_EQ(sys_setenv("GREETING", "caf\x82!"), NO_ERROR);
    // Once the program sets the variable, the kept text no longer applies and the child gets the
    // new value converted: 0x82 becomes é.
    EXPECT_EQ(child_value("GREETING"), "café!");
    ASSERT_EQ(sys_setenv("PLAIN", "na\x8bve"), NO_ERROR);
    EXPECT_EQ(child_value("PLAIN"), "naïve");
}

} // namespace
} // namespace vosku
