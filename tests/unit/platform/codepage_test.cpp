// Prepared code pages, switching the process code page and the lead-byte ranges.
#include "platform/codepage.h"

#include <vector>

#include "tests/support/record_reset.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

using CodePages = test_support::TempTree;

std::vector<ULONG> query() {
    ULONG pages[8];
    ULONG written = 0;
    if (DosQueryCp(sizeof pages, pages, &written) != NO_ERROR) return {};
    return std::vector<ULONG>(pages, pages + written / sizeof(ULONG));
}

TEST_F(CodePages, PreparedFromTheVariable) {
    set_env("VOSKU_CODEPAGES", "932,850");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    EXPECT_EQ(query(), (std::vector<ULONG>{932, 932, 850}));
    set_env("VOSKU_CODEPAGE", "850"); // inherited from a parent shell
    codepage_init();
    EXPECT_EQ(query(), (std::vector<ULONG>{850, 932, 850}));
    set_env("VOSKU_CODEPAGE", "437"); // not prepared: ignored
    codepage_init();
    EXPECT_EQ(query().front(), 932u);
    set_env("VOSKU_CODEPAGES", "x,0,99999,850,850,437");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    EXPECT_EQ(query(), (std::vector<ULONG>{850, 850, 437}));
}

TEST_F(CodePages, PreparedFromTheLocale) {
    struct Case {
        const char* lang;
        ULONG first;
    };
    const Case cases[] = {{"ja_JP.UTF-8", 932},
                          {"ko_KR.UTF-8", 949},
                          {"zh_TW.UTF-8", 950},
                          {"zh_HK.UTF-8", 950},
                          {"zh_CN.UTF-8", 936},
                          {"en_US.UTF-8", 850},
                          {"", 850}};
    set_env("VOSKU_CODEPAGES", nullptr);
    set_env("VOSKU_CODEPAGE", nullptr);
    set_env("LC_ALL", nullptr);
    set_env("LC_CTYPE", nullptr);
    for (const Case& c : cases) {
        set_env("LANG", c.lang);
        codepage_init();
        EXPECT_EQ(query(), (std::vector<ULONG>{c.first, c.first, 437})) << c.lang;
    }
}

TEST_F(CodePages, SwitchingOnlyToPreparedPages) {
    set_env("VOSKU_CODEPAGES", "850,437");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    EXPECT_EQ(DosSetProcessCp(932), ERROR_INVALID_CODE_PAGE);
    EXPECT_EQ(query().front(), 850u);
    EXPECT_EQ(DosSetProcessCp(437), NO_ERROR);
    EXPECT_EQ(query().front(), 437u);
    EXPECT_EQ(DosSetProcessCp(0), ERROR_INVALID_CODE_PAGE);
    EXPECT_EQ(query().front(), 437u);

    ULONG one[1];
    ULONG written = 99;
    EXPECT_EQ(DosQueryCp(sizeof one, one, &written), NO_ERROR); // cut to what fits
    EXPECT_EQ(written, sizeof(ULONG));
    EXPECT_EQ(one[0], 437u);
    EXPECT_EQ(DosQueryCp(2, one, &written), ERROR_BUFFER_OVERFLOW);
}

TEST_F(CodePages, LeadByteRanges) {
    set_env("VOSKU_CODEPAGES", "932,949,850");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    struct Case {
        ULONG page; // 0: the process code page
        std::vector<unsigned char> ranges;
    };
    const Case cases[] = {
        {0, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
        {932, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
        {943, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}},
        {949, {0x81, 0xFE, 0, 0}},
        {1386, {0x81, 0xFE, 0, 0}},
        {850, {0, 0}},
        {437, {0, 0}},
    };
    for (const Case& c : cases) {
        char buffer[12];
        COUNTRYCODE country{0, c.page};
        ASSERT_EQ(DosQueryDBCSEnv(sizeof buffer, &country, buffer), NO_ERROR) << c.page;
        std::vector<unsigned char> got(buffer, buffer + c.ranges.size());
        EXPECT_EQ(got, c.ranges) << c.page;
    }
    char buffer[12];
    ASSERT_EQ(DosSetProcessCp(850), NO_ERROR);
    ASSERT_EQ(DosQueryDBCSEnv(sizeof buffer, nullptr, buffer), NO_ERROR);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);
    COUNTRYCODE japanese{0, 932};
    EXPECT_EQ(DosQueryDBCSEnv(4, &japanese, buffer), ERROR_BUFFER_OVERFLOW);
}

// The lead-byte table is a cache of the process code page: it follows the page by every route
// that changes it.
TEST_F(CodePages, LeadBytesFollowThePageByEveryRoute) {
    set_env("VOSKU_CODEPAGES", "932,850");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    EXPECT_TRUE(is_process_lead_byte(0x81));
    EXPECT_FALSE(is_process_lead_byte(0xFD));
    ASSERT_EQ(DosSetProcessCp(850), NO_ERROR);
    EXPECT_FALSE(is_process_lead_byte(0x81));
    ASSERT_EQ(DosSetProcessCp(932), NO_ERROR);
    EXPECT_TRUE(is_process_lead_byte(0xE0));
    set_env("VOSKU_CODEPAGES", "949,850");
    codepage_init();
    EXPECT_TRUE(is_process_lead_byte(0xFD));
    ASSERT_TRUE(test_support::reset_record("platform/codepage"));
    EXPECT_EQ(query(), (std::vector<ULONG>{850, 850, 437}));
    EXPECT_FALSE(is_process_lead_byte(0x81));
    EXPECT_FALSE(is_process_lead_byte(0xFD));
    set_env("VOSKU_CODEPAGES", nullptr);
    codepage_init();
}

} // namespace
} // namespace vosku
