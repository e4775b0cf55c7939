// A foreach body line's pieces, found once, against a scan of the line as it stands each time
// it runs: the same text, the same references in the same order, the same stop.
#include "builtins/foreach_template.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/char_tables.h"

namespace vosku {
namespace {

// What a substitution writes, references shown as <NAME> or <NAME:MODIFIER>, a lacking bracket
// as #BRACKET where the substitution stops.
struct Shown {
    std::string text;
    void append(const char* data, int length) { text.append(data, static_cast<std::size_t>(length)); }
};

std::string from_template(const char* line, LineTemplate& line_template) {
    prepare_template(line, line_template);
    Shown out;
    substitute_template(
        line_template, out,
        [](std::string_view name, std::string_view modifier, bool has_modifier, Shown& to) {
            to.text += "<" + std::string(name) + (has_modifier ? ":" + std::string(modifier) : "") +
                       ">";
            return true;
        },
        [&out](char close) { out.text += std::string("#") + close; });
    return out.text;
}

bool name_start(unsigned char c) {
    return c < 0x80 && (std::isalpha(c) || c == '_');
}
bool name_byte(unsigned char c) {
    return c < 0x80 && (std::isalnum(c) || c == '_');
}

// The references read straight from the line, character by character, as the loop reads them.
std::string scanned(const char* line) {
    std::string out;
    const char* p = line;
    while (*p != '\0') {
        if (*p != '$') {
            const char* after = next_char(p);
            out.append(p, after);
            p = after;
            continue;
        }
        ++p;
        if (*p == '$') {
            out += '$';
            ++p;
            continue;
        }
        if (*p == '{' || *p == '(') {
            const char close = *p == '{' ? '}' : ')';
            const char* end = p + 1;
            while (*end != '\0' && *end != close)
                end = next_char(end);
            if (*end == '\0') return out + "#" + close;
            std::string inside(p + 1, end);
            const std::size_t colon = inside.find(':');
            out += "<" + (colon == std::string::npos ? inside
                                                     : inside.substr(0, colon) + ":" +
                                                           inside.substr(colon + 1)) + ">";
            p = end + 1;
            continue;
        }
        const char* start = p;
        if (name_start(static_cast<unsigned char>(*p)))
            while (name_byte(static_cast<unsigned char>(*p)))
                ++p;
        std::string name(start, p);
        if (*p == ':' && name_start(static_cast<unsigned char>(p[1])) && !name.empty()) {
            const char* m = p + 1;
            while (*m > 0 && *m < 0x7f && std::isalpha(static_cast<unsigned char>(*m)))
                ++m;
            out += "<" + name + ":" + std::string(p + 1, m) + ">";
            p = m;
            continue;
        }
        out += "<" + name + ">";
    }
    return out;
}

// Lead bytes 0x81..0x9F and 0xE0..0xFC while `dbcs`, none otherwise; `low` makes "A" one too.
void set_leads(bool dbcs, bool low = false) {
    for (int b = 0; b < 256; ++b) {
        const bool lead =
            (dbcs && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) || (low && b == 'A');
        dbcs_lead_table.entries[b + 128] = lead ? 1 : 0;
        if (b >= 128) dbcs_lead_table.entries[b - 128] = lead ? 1 : 0;
    }
}

class ForeachTemplate : public ::testing::Test {
protected:
    void SetUp() override { saved_ = dbcs_lead_table; }
    void TearDown() override { dbcs_lead_table = saved_; }

private:
    CharTable saved_{};
};

TEST_F(ForeachTemplate, PiecesGiveWhatTheLineSays) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"let x=$a$b$c$d", "let x=<a><b><c><d>"},
        {"echo $i ${i} $(i) ${i:r} $(i:E) $i:t:x", "echo <i> <i> <i> <i:r> <i:E> <i:t>:x"},
        {"echo $$HOME $$$i", "echo $HOME $<i>"},
        {"echo ${i:} $ x $", "echo <i:> <> x <>"},
        {"echo $i_x9:qq. $9", "echo <i_x9:qq>. <>9"},
        {"echo ${i and $(j)", "echo #}"},
        {"echo a $(j b", "echo a #)"},
        {"no references at all", "no references at all"},
        {"", ""},
    };
    set_leads(false);
    for (const Case& c : cases) {
        LineTemplate line_template;
        EXPECT_EQ(from_template(c.line, line_template), c.shown) << c.line;
        EXPECT_EQ(from_template(c.line, line_template), c.shown) << c.line << " (used again)";
    }
}

// Random lines of the bytes the scan looks at, with and without lead bytes, each substituted
// twice from one template: both agree with the scan.
TEST_F(ForeachTemplate, AgreesWithTheScanOfTheLine) {
    const char alphabet[] = {'a', 'Z', '_', '7', ':', '$', '$', '{', '}', '(', ')', ' ',
                             'r', 'e', '\x81', '\xe0', '\x24', '\x7d', '\x29', '.'};
    std::uint32_t seed = 2029;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (bool dbcs : {false, true}) {
        set_leads(dbcs);
        for (int n = 0; n < 5000; ++n) {
            std::string line;
            const int length = static_cast<int>(next() % 16);
            for (int i = 0; i < length; ++i)
                line += alphabet[next() % sizeof alphabet];
            LineTemplate line_template;
            const std::string expected = scanned(line.c_str());
            EXPECT_EQ(from_template(line.c_str(), line_template), expected) << line;
            EXPECT_EQ(from_template(line.c_str(), line_template), expected) << line;
        }
    }
}

// The body may change the code page between two runs of a line: a lead byte before "$" makes
// the "$" part of its character.
TEST_F(ForeachTemplate, FollowsAChangedLeadByteTable) {
    const char* high = "echo \x81$i $j";
    const char* low = "echo A$i $j";
    LineTemplate high_template, low_template;
    set_leads(false);
    EXPECT_EQ(from_template(high, high_template), "echo \x81<i> <j>");
    EXPECT_EQ(from_template(low, low_template), "echo A<i> <j>");
    set_leads(true);
    EXPECT_EQ(from_template(high, high_template), "echo \x81$i <j>");
    EXPECT_EQ(from_template(low, low_template), "echo A<i> <j>");
    set_leads(true, true);
    EXPECT_EQ(from_template(low, low_template), "echo A$i <j>");
    set_leads(false);
    EXPECT_EQ(from_template(high, high_template), "echo \x81<i> <j>");
    EXPECT_EQ(from_template(low, low_template), "echo A<i> <j>");
}

} // namespace
} // namespace vosku
