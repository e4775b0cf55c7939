// Every line of the binding listing, in every key set, says what its key does: the pair it names
// binds again with bindkey, and pressing the key then does what the function's name says.
#include "tests/term/terminal.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vosku_test {
namespace {

// The bytes a terminal sends for a key of the key-name table; empty for a key not known here.
std::string key_bytes(const std::string& name) {
    static const std::map<std::string, std::string> named = {
        {"BACKSPACE", "\x08"},
        {"TAB", "\t"},
        {"ENTER", "\r"},
        {"ESCAPE", "\x1b"},
        {"CTRL_SPACE", std::string(1, '\0')},
        {"SHIFT_INS", "\x1b[2;2~"},
        {"CTRL_INS", "\x1b[2;5~"},
        {"CTRL_DEL", "\x1b[3;5~"},
        {"CTRL_TAB", "\x1b[27;5;9~"},
        {"ALT_RETURN", "\x1b\r"},
        {"ALT_F4", "\x1b[1;3S"},
        {"F1", "\x1bOP"},
        {"F2", "\x1bOQ"},
        {"F3", "\x1bOR"},
        {"HOME", "\x1b[H"},
        {"END", "\x1b[F"},
        {"UP", "\x1b[A"},
        {"DOWN", "\x1b[B"},
        {"LEFT", "\x1b[D"},
        {"RIGHT", "\x1b[C"},
        {"INS", "\x1b[2~"},
        {"DEL", "\x1b[3~"},
    };
    if (auto it = named.find(name); it != named.end()) return it->second;
    if (name.size() == 6 && name.rfind("CTRL_", 0) == 0 && name[5] >= 'A' && name[5] <= 'Z')
        return std::string(1, static_cast<char>(name[5] - 'A' + 1));
    if (name.size() == 5 && name.rfind("ALT_", 0) == 0 && name[4] >= 'A' && name[4] <= 'Z')
        return std::string("\x1b") + static_cast<char>(name[4] - 'A' + 'a');
    return "";
}

// What pressing a key bound to a function shows. In `keys`, {K} is the key itself, {name} the
// first key the listing gives for another function of the same set (or a key named as above),
// and {=text} a wait until the screen's first row is text. `rows` are the screen's rows from the
// top down to the cursor's, after a cleared screen; {DIR} stands for the session's directory.
// Each effect ends in a screen that none of its earlier moments showed (a key typed after the
// one tested makes it so), since the check waits for that screen and takes the first that
// matches; a lone Escape waits for a byte that could follow it, so a key typed after one waits
// for what the Escape did.
struct Effect {
    std::string history; // lines run before (then the screen is cleared)
    std::string keys;
    std::vector<std::string> rows;
};

const std::map<std::string, Effect>& effects() {
    static const std::map<std::string, Effect> table = {
        {"backward_delete_char", {"", "abc{K}X", {"vz: abX"}}},
        {"forward_char", {"", "ab{HOME}{K}X", {"vz: aXb"}}},
        {"backward_char", {"", "ab{K}X", {"vz: aXb"}}},
        {"delete_char", {"", "abc{HOME}{K}", {"vz: bc"}}},
        {"delete_char_or_list", {"", "abc{HOME}{K}", {"vz: bc"}}},
        {"flip_overwrite", {"", "abc{HOME}{K}X{K}Y", {"vz: XYbc"}}},
        {"beginning_of_line", {"", "bc{K}a", {"vz: abc"}}},
        {"end_of_line", {"", "ab{HOME}{K}c", {"vz: abc"}}},
        {"forward_word", {"", "ab cd{HOME}{K}X", {"vz: ab Xcd"}}},
        {"backward_word", {"", "ab cd{K}X", {"vz: ab Xcd"}}},
        {"kill_line", {"", "abc{HOME}{RIGHT}{K}X", {"vz: aX"}}},
        {"kill_whole_line", {"", "abc{=vz: abc}{K}{=vz:}x", {"vz: x"}}},
        {"swapchars", {"", "ab{K}", {"vz: ba"}}},
        {"vz_prev_history", {"rem one\rrem two\r", "rem o{K}X", {"vz: rem oneX"}}},
        {"vz_next_history", {"rem one\rrem two\r", "{UP}{UP}{K}X", {"vz: rem twoX"}}},
        {"previous_history", {"rem one\rrem two\r", "{K}{K}X", {"vz: rem oneX"}}},
        {"next_history",
         {"rem one\rrem two\r", "{previous_history}{previous_history}{K}X", {"vz: rem twoX"}}},
        {"i_search",
         {"rem one\rrem two\r", "{rev_i_search}rem{rev_i_search}{K}\rX", {"vz: remX two"}}},
        {"rev_i_search", {"rem one\rrem two\r", "{K}on\rX", {"vz: rem onXe"}}},
        {"complete", {"", "echo alp{K}", {"vz: echo alpha.txt"}}},
        {"complete2", {"", "echo alp{K}\r", {"vz: echo alpha.txt"}}},
        {"complete_to_fullpath", {"", "echo alpha.txt{K}", {"vz: echo C:{DIR}/alpha.txt"}}},
        {"complete_to_url", {"", "echo alpha.txt{K}", {"vz: echo \"file:///C:{DIR}/alpha.txt\""}}},
        {"newline", {"", "echo hi{K}", {"vz: echo hi", "hi", "vz:"}}},
        {"abort", {"", "abc{K}", {"vz: abc^C", "vz:"}}},
        {"clear_screen", {"", "echo hi\rabc{K}", {"vz: abc"}}},
        {"quoted_insert",
         {"",
          "a{K}\x15"
          "b",
          {"vz: a^Ub"}}},
        {"keyname", {"", "{K}\x1b[15~", {"vz: F5"}}},
        {"mark", {"", "abc{HOME}{RIGHT}{K}{END}{cut}X", {"vz: aX"}}},
        {"copy", {"", "abc{HOME}{mark}{END}{K}{paste}", {"vz: abcabc"}}},
        {"cut", {"", "abc{HOME}{mark}{RIGHT}{K}{END}{paste}", {"vz: bca"}}},
        {"paste", {"", "xy{HOME}{mark}{END}{copy}{K}", {"vz: xyxy"}}},
        {"paste_test", {"", "xy{HOME}{mark}{END}{copy}{K}", {"vz: xy", "xy", "vz: xy"}}},
    };
    return table;
}

struct Listed {
    std::string function; // as bindkey takes it
    std::string key;
};

// The listing's lines "label : KEY(set)", or "label : KEY" for the bindings bindkey made (with
// `own` true); a label "name (vz)" names the function name.
std::vector<Listed> read_listing(const std::string& path, bool own = false) {
    std::vector<Listed> listed;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t colon = line.find(" : ");
        std::size_t open = colon == std::string::npos ? colon : line.find('(', colon);
        if (own && colon != std::string::npos && open == std::string::npos) open = line.size();
        if (colon == std::string::npos || open == std::string::npos) {
            ADD_FAILURE() << "a listing line of no key set: " << line;
            continue;
        }
        std::string label = line.substr(0, colon);
        label.erase(label.find_last_not_of(' ') + 1);
        if (label.size() > 5 && label.compare(label.size() - 5, 5, " (vz)") == 0)
            label.erase(label.size() - 5);
        listed.push_back({label, line.substr(colon + 3, open - colon - 3)});
    }
    return listed;
}

// One step of an effect: keys to type, or the first row to wait for.
struct Step {
    std::string keys;
    std::string first_row;
};

// The steps of an effect's keys with their placeholders filled in; a lone Escape is typed on its
// own (so that no byte after it makes a sequence of it).
std::vector<Step> key_steps(const std::string& keys, const std::string& key,
                            const std::vector<Listed>& listing) {
    std::vector<Step> steps(1);
    for (std::size_t i = 0; i < keys.size();) {
        if (keys[i] != '{') {
            steps.back().keys += keys[i++];
            continue;
        }
        std::size_t close = keys.find('}', i);
        std::string name = keys.substr(i + 1, close - i - 1);
        i = close + 1;
        if (name[0] == '=') {
            steps.push_back({"", name.substr(1)});
            steps.emplace_back();
            continue;
        }
        std::string bytes;
        if (name == "K") {
            bytes = key_bytes(key);
        } else {
            bytes = key_bytes(name);
            for (const Listed& l : listing)
                if (bytes.empty() && l.function == name) bytes = key_bytes(l.key);
        }
        EXPECT_FALSE(bytes.empty()) << "no key for " << name;
        if (bytes == "\x1b") {
            steps.push_back({bytes, ""});
            steps.emplace_back();
        } else {
            steps.back().keys += bytes;
        }
    }
    return steps;
}

std::string replace_dir(std::string row, const std::string& dir) {
    std::size_t at = row.find("{DIR}");
    if (at != std::string::npos) row.replace(at, 5, dir);
    return row;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Presses the key of every listed line and looks at what it did; the key listed for bye last,
// which must end the shell.
void press_every_listed_key(Terminal& t, const std::vector<Listed>& listing,
                            const std::string& what) {
    const Listed* bye = nullptr;
    for (const Listed& l : listing) {
        SCOPED_TRACE(what + ": " + l.function + " : " + l.key);
        if (l.function == "bye") {
            bye = &l;
            continue;
        }
        auto effect = effects().find(l.function);
        if (effect == effects().end()) {
            ADD_FAILURE() << "no effect known for the listed function " << l.function;
            continue;
        }
        // The lines the effect recalls, then a clean line on a cleared screen.
        t.type("\x15" + effect->second.history + "\x0c");
        EXPECT_TRUE(t.rows_are(0, {"vz:"}));
        EXPECT_TRUE(t.cursor_at(0, 4));
        for (const Step& step : key_steps(effect->second.keys, l.key, listing)) {
            if (!step.keys.empty()) t.type(step.keys);
            if (!step.first_row.empty()) {
                EXPECT_TRUE(t.rows_are(0, {step.first_row}));
            }
        }
        std::vector<std::string> rows;
        for (const std::string& row : effect->second.rows)
            rows.push_back(replace_dir(row, t.dir()));
        EXPECT_TRUE(t.rows_are(0, rows));
        EXPECT_TRUE(t.cursor_rows_are(rows));
    }
    ASSERT_NE(bye, nullptr) << what << ": no key ends the shell";
    t.type(key_bytes(bye->key));
    EXPECT_EQ(t.wait_exit(), 0) << what << ": " << bye->key << " did not end the shell";
}

TermSetup session() {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.files = {{"alpha.txt", "a\n"}};
    return s;
}

class TermKeyListing : public ::testing::TestWithParam<const char*> {};

// Each key as the key set installed it, then each bound again by bindkey from its listed pair.
TEST_P(TermKeyListing, EveryListedPairBindsAndItsKeyDoesWhatItSays) {
    const std::string keyset = GetParam();
    std::vector<Listed> listing;
    {
        Terminal t(session());
        t.type("bind " + keyset + "\r");
        t.type("bindkey > keys.txt\r");
        ASSERT_TRUE(t.cursor_rows_are({"vz: bindkey > keys.txt", "vz:"}));
        listing = read_listing(t.dir() + "/keys.txt");
        ASSERT_GT(listing.size(), 30u) << t.screen();
        press_every_listed_key(t, listing, keyset);
    }

    // Every pair again, through bindkey: only the two functions no name reaches are refused, and
    // the listing names the same functions on the same keys.
    Terminal t(session());
    std::string script = "bind " + keyset + "\n", refused, relisted;
    for (const Listed& l : listing) {
        script += "bindkey " + l.key + " " + l.function + "\n";
        if (l.function == "abort" || l.function == "swapchars")
            refused += l.function + ": Invalid function name.\n";
    }
    std::ofstream(t.dir() + "/again.txt") << script;
    t.type("source again.txt 2> refused.txt\r"
           "bindkey > keys.txt\r");
    ASSERT_TRUE(t.cursor_rows_are({"vz: bindkey > keys.txt", "vz:"}));
    EXPECT_EQ(file_text(t.dir() + "/refused.txt"), refused);
    std::vector<Listed> again = read_listing(t.dir() + "/keys.txt", true);
    ASSERT_EQ(again.size(), listing.size());
    for (std::size_t i = 0; i < listing.size(); ++i) {
        EXPECT_EQ(again[i].function, listing[i].function);
        EXPECT_EQ(again[i].key, listing[i].key);
    }
    press_every_listed_key(t, again, keyset + " bound again");
}

INSTANTIATE_TEST_SUITE_P(KeySets, TermKeyListing,
                         ::testing::Values("vosku", "emacs", "tcsh", "ws", "vz"));

} // namespace
} // namespace vosku_test
