// The manual pages against the programs' own tables: every built-in, shell option and key set
// of vosku and every internal command of cmd.exe has an entry of its own in its section, and
// every entry there names one, so a command or option added without its entry fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/builtin_summaries.h"
#include "base/options.h"
#include "builtins/builtin_table.h"
#include "cmdproc/internal_commands.h"
#include "editor/functions.h"
#include "editor/keys.h"
#include "editor/keysets.h"

namespace vosku {
namespace {

std::string read_page(const char* name) {
    std::ifstream in(std::string(VOSKU_TEST_DOC_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first word of a tag line (".BR cd \" [\" \\-p ..."), without its font macro and quotes.
std::string tag_word(const std::string& line) {
    std::istringstream words(line);
    std::string macro, word;
    words >> macro >> word;
    if (macro.empty() || macro[0] != '.') word = macro; // a tag written as plain text
    word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
    return word;
}

// The words that the tagged paragraphs (.TP) of section `title` (.SH) begin with.
std::set<std::string> entries(const std::string& page, const std::string& title) {
    std::set<std::string> found;
    std::istringstream lines(page);
    std::string line;
    bool inside = false;
    bool tag_next = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".SH", 0) == 0) {
            std::string name = line.substr(3);
            name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
            name.erase(0, name.find_first_not_of(' '));
            inside = name == title;
            continue;
        }
        if (!inside) continue;
        if (tag_next) found.insert(tag_word(line));
        tag_next = line == ".TP";
    }
    return found;
}

// Both ways: every name has an entry, and every entry names something of the table.
void expect_same(const std::set<std::string>& table, const std::set<std::string>& page,
                 const char* what) {
    for (const std::string& name : table)
        EXPECT_TRUE(page.count(name)) << what << " without an entry in the manual: " << name;
    for (const std::string& name : page)
        EXPECT_TRUE(table.count(name))
            << "an entry in the manual names no " << what << ": " << name;
}

TEST(ManPages, VoskuHasAnEntryForEveryBuiltinOptionAndKeySet) {
    std::string page = read_page("vosku.1");
    ASSERT_FALSE(page.empty());

    // The built-ins as cmd.exe's HELP knows them, which the built-in table follows row by row.
    std::set<std::string> builtins;
    for (const BuiltinSummary& entry : builtin_summaries)
        builtins.insert(std::string(entry.name));
    EXPECT_GE(builtins.size(), 39u);
    ASSERT_EQ(builtin_commands().size(), builtin_summaries.size());
    for (std::size_t i = 0; i < builtin_summaries.size(); ++i)
        EXPECT_EQ(builtin_summaries[i].name, builtin_commands()[i].name);
    expect_same(builtins, entries(page, "BUILT-IN COMMANDS"), "built-in");

    std::set<std::string> options;
    for (const OptionEntry* o = option_table; o->name != nullptr; ++o)
        options.insert(o->name);
    EXPECT_EQ(options.size(), 36u);
    expect_same(options, entries(page, "SHELL OPTIONS"), "option");

    std::set<std::string> documented_keysets = entries(page, "EDITING");
    for (const Keyset& keyset : keysets())
        EXPECT_TRUE(documented_keysets.count(keyset.name))
            << "key set without an entry in the manual: " << keyset.name;
}

// The bold words of subsection `title` (.SS) of section `section` (.SH).
std::set<std::string> bold_words(const std::string& page, const std::string& section,
                                 const std::string& title) {
    std::set<std::string> found;
    std::istringstream lines(page);
    std::string line, current_section;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".SH ", 0) == 0) current_section = line.substr(4);
        if (line.rfind(".SH", 0) == 0 || line.rfind(".SS", 0) == 0) {
            inside = current_section == section && line == ".SS " + title;
            continue;
        }
        if (!inside || (line.rfind(".B ", 0) != 0 && line.rfind(".BR ", 0) != 0)) continue;
        std::string word = tag_word(line);
        while (!word.empty() && (word.back() == ',' || word.back() == ';' || word.back() == '.'))
            word.pop_back();
        found.insert(word);
    }
    return found;
}

// Every function a key can run is named where the manual lists the editor functions: those
// bindkey takes, the two that only the key sets bind, and the actions of the candidate menu.
TEST(ManPages, VoskuNamesEveryEditorFunction) {
    std::string page = read_page("vosku.1");
    std::set<std::string> functions = {
        "abort",        "swapchars",     "complete_cancel", "complete_default",
        "complete_fix", "complete_next", "complete_prev"};
    for (const FunctionName& f : function_names())
        functions.insert(f.name);
    std::set<std::string> named;
    for (const std::string& word : bold_words(page, "EDITING", "Editor functions")) {
        bool key_name = false;
        for (const KeyName& k : key_names())
            key_name = key_name || word == k.name;
        if (!key_name && word != "bindkey") named.insert(word);
    }
    expect_same(functions, named, "editor function");
}

TEST(ManPages, CmdExeHasAnEntryForEveryInternalCommand) {
    std::string page = read_page("cmd.exe.1");
    ASSERT_FALSE(page.empty());
    std::set<std::string> commands;
    for (const char* name : cmdproc::internal_command_names())
        commands.insert(name);
    std::set<std::string> documented;
    for (const std::string& name : entries(page, "INTERNAL COMMANDS"))
        documented.insert(lower(name));
    expect_same(commands, documented, "internal command");
}

} // namespace
} // namespace vosku
