// The program search of program_search.h: places, name forms, letter-case passes and tests.
#include "platform/program_search.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/list_items.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/transcode.h"

namespace vosku {
namespace {

// True when `text` ends in the lower-case `suffix`, ASCII letter case ignored.
bool ends_with_nocase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != suffix[i]) return false;
    }
    return true;
}

// One place to look: where the name stands, or an entry of the list.
struct Place {
    std::string_view entry;
    bool in_list;
};

std::vector<Place> places_of(const ProgramQuery& query, const ProgramRules& rules) {
    std::vector<Place> places;
    if (query.has_directory_part || rules.current_directory_first) places.push_back({{}, false});
    if (query.has_directory_part) return places;
    ListItems entries(query.list);
    for (std::string_view entry; entries.next(entry);) {
        if (entry.empty() && (!rules.empty_entry_is_root || entries.was_last())) continue;
        places.push_back({entry, true});
    }
    return places;
}

struct NameForm {
    std::string name;
    int suffix;
};

std::vector<NameForm> forms_of(const ProgramQuery& query, const ProgramRules& rules) {
    std::vector<NameForm> forms;
    const std::string name = query.name;
    if (query.has_extension) {
        forms.push_back({name, -1});
        if (rules.exe_also_bare && ends_with_nocase(name, ".exe"))
            forms.push_back({name.substr(0, name.size() - 4), -1});
        return forms;
    }
    for (int i = 0; rules.suffixes[i] != nullptr; ++i)
        forms.push_back({name + rules.suffixes[i], i});
    return forms;
}

bool passes(ProgramTest test, const std::string& os2, const std::string& host) {
    const HostFileKind kind = host_file_kind(host.c_str());
    switch (test) {
    case ProgramTest::file:
        return std::strpbrk(os2.c_str(), "*?") == nullptr && kind != HostFileKind::missing &&
               kind != HostFileKind::directory;
    case ProgramTest::executable:
        return kind == HostFileKind::executable;
    case ProgramTest::executable_or_batch:
        return kind == HostFileKind::executable ||
               (kind == HostFileKind::regular && ends_with_nocase(os2, ".cmd"));
    }
    return false;
}

// One pass over every place and form; `exact` keeps the names as spelled (the directories of
// the list are still looked up).
bool search_pass(const ProgramQuery& query, const ProgramRules& rules,
                 const std::vector<Place>& places, const std::vector<NameForm>& forms, bool exact,
                 FoundProgram& found) {
    std::string storage;
    for (const Place& place : places) {
        std::string entry(place.entry);
        std::string host_directory;
        if (exact && place.in_list && to_host(entry.c_str(), host_directory) != 0) continue;
        const bool separated = !entry.empty() && (entry.back() == '\\' || entry.back() == '/');
        for (const NameForm& form : forms) {
            std::string os2 =
                place.in_list ? entry + (separated ? "" : "\\") + form.name : form.name;
            if (rules.room != 0 && os2.size() + 1 > rules.room) continue;
            std::string host;
            if (!exact) {
                if (to_host(os2.c_str(), host) != 0) continue;
            } else if (place.in_list) {
                host = (host_directory == "/" ? "" : host_directory) + "/";
                host += text_to_host(form.name, storage);
            } else if (query.has_directory_part) {
                if (to_host_lexical(os2.c_str(), host) != 0) continue;
            } else {
                host = text_to_host(form.name, storage);
            }
            if (!passes(rules.test, os2, host)) continue;
            found.os2 = std::move(os2);
            found.host = std::move(host);
            found.suffix = form.suffix;
            found.in_list = place.in_list;
            return true;
        }
    }
    return false;
}

} // namespace

bool ends_with_exe(const char* name) {
    return ends_with_nocase(name, ".exe");
}

bool find_program(const ProgramQuery& query, const ProgramRules& rules, FoundProgram& found) {
    if (query.name == nullptr) return false;
    const std::vector<Place> places = places_of(query, rules);
    const std::vector<NameForm> forms = forms_of(query, rules);
    if (rules.letter_case == LetterCase::exact_first &&
        search_pass(query, rules, places, forms, true, found))
        return true;
    return search_pass(query, rules, places, forms, false, found);
}

} // namespace vosku
