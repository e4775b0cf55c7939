// The program search of program_search.h: places, name forms, letter-case passes and tests.
#include "platform/program_search.h"

#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/files.h"
#include "platform/list_items.h"
#include "platform/name_cache.h"
#include "platform/path_resolve.h"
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
               (kind == HostFileKind::regular &&
                (ends_with_nocase(os2, ".cmd") || ends_with_nocase(os2, ".bat")));
    }
    return false;
}

// A list entry and a name: "\\" between them unless the entry ends in one.
std::string join(std::string_view entry, const std::string& name) {
    const bool separated = !entry.empty() && (entry.back() == '\\' || entry.back() == '/');
    return std::string(entry) + (separated ? "" : "\\") + name;
}

// The host directory of a place for the letter-case pass: the list entry or the current
// directory, looked up as OS/2 paths are. False when it cannot be had.
bool place_directory(const Place& place, std::string& host) {
    if (!place.in_list) return to_host(".", host) == 0;
    // An empty entry stands for the root of the current drive, as join makes it.
    return to_host(place.entry.empty() ? "\\" : std::string(place.entry).c_str(), host) == 0;
}

// The host name a form of the name has in `directory`, looked up as programs are: the spelling
// as it is, then in lower case, with one status call each; only when both are missing the
// directory is read, once for every form of the place (in `folded`). Empty when none exists.
class PlaceNames {
public:
    PlaceNames(const std::string& directory, const std::vector<NameForm>& forms)
        : directory(directory), forms(forms) {}

    std::string host_path(std::size_t form) {
        std::string storage;
        std::string name(text_to_host(forms[form].name, storage));
        std::string path = in_directory(name);
        if (exists(path)) return path;
        std::string lower = lowered(name);
        if (lower != name) {
            path = in_directory(lower);
            if (exists(path)) return path;
        }
        if (!read) {
            read = true;
            for (const NameForm& f : forms)
                names.emplace_back(text_to_host(f.name, storage));
            fold_lookup_all(directory, names, found);
        }
        return found[form] ? in_directory(names[form]) : std::string();
    }

private:
    std::string in_directory(const std::string& name) const {
        return (directory == "/" ? "" : directory) + "/" + name;
    }

    static bool exists(const std::string& path) {
        struct stat info;
        return path.size() <= host_path_max && ::lstat(path.c_str(), &info) == 0;
    }

    // ASCII letters in lower case; the bytes of a double-byte character kept as they are.
    static std::string lowered(const std::string& name) {
        std::string out = name;
        for (std::size_t i = 0; i < out.size();) {
            std::size_t n = host_char_length(out.c_str() + i);
            if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
            i += n;
        }
        return out;
    }

    const std::string& directory;
    const std::vector<NameForm>& forms;
    bool read = false;
    std::vector<std::string> names;
    std::vector<bool> found;
};

bool take(FoundProgram& found, std::string& os2, std::string& host, const NameForm& form,
          const Place& place) {
    found.os2 = std::move(os2);
    found.host = std::move(host);
    found.suffix = form.suffix;
    found.in_list = place.in_list;
    return true;
}

// One pass over every place and form; `exact` keeps the names as spelled (the directories of
// the list are still looked up). Otherwise a name is looked up in each place as PlaceNames does,
// and a name with a directory part as OS/2 paths are.
bool search_pass(const ProgramQuery& query, const ProgramRules& rules,
                 const std::vector<Place>& places, const std::vector<NameForm>& forms, bool exact,
                 FoundProgram& found) {
    std::string storage;
    for (const Place& place : places) {
        if (!exact && !query.has_directory_part) {
            std::string directory;
            if (!place_directory(place, directory)) continue;
            PlaceNames names(directory, forms);
            for (std::size_t i = 0; i < forms.size(); ++i) {
                std::string os2 = place.in_list ? join(place.entry, forms[i].name) : forms[i].name;
                if (rules.room != 0 && os2.size() + 1 > rules.room) continue;
                std::string host = names.host_path(i);
                if (host.empty() || !passes(rules.test, os2, host)) continue;
                FoundProgram candidate;
                take(candidate, os2, host, forms[i], place);
                if (rules.accept && !rules.accept(candidate)) continue;
                found = std::move(candidate);
                return true;
            }
            continue;
        }
        std::string entry(place.entry);
        std::string host_directory;
        if (exact && place.in_list && to_host(entry.c_str(), host_directory) != 0) continue;
        for (const NameForm& form : forms) {
            std::string os2 = place.in_list ? join(place.entry, form.name) : form.name;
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
            FoundProgram candidate;
            take(candidate, os2, host, form, place);
            if (rules.accept && !rules.accept(candidate)) continue;
            found = std::move(candidate);
            return true;
        }
    }
    return false;
}

// The host directory that holds `host`: "." for a bare name.
std::string directory_of(const std::string& host) {
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : host.substr(0, slash);
}

} // namespace

ProgramDistrust current_directory_distrust(const FoundProgram& found) {
    FileOwnership file;
    FileOwnership directory;
    if (host_ownership(found.host.c_str(), true, file) != NO_ERROR ||
        host_ownership(directory_of(found.host).c_str(), true, directory) != NO_ERROR)
        return ProgramDistrust::unchecked;
    if (!file.owned_by_user) return ProgramDistrust::owned_by_other;
    if (file.writable_by_anyone) return ProgramDistrust::writable_by_others;
    if (!directory.owned_by_user) return ProgramDistrust::directory_owned_by_other;
    if (directory.writable_by_anyone) return ProgramDistrust::directory_writable;
    return ProgramDistrust::none;
}

ProgramDistrust command_processor_distrust(const FoundProgram& found) {
    FileOwnership file;
    if (host_ownership(found.host.c_str(), true, file) != NO_ERROR)
        return ProgramDistrust::unchecked;
    if (!file.owned_by_user) return ProgramDistrust::owned_by_other;
    if (file.writable_by_others) return ProgramDistrust::writable_by_others;
    return ProgramDistrust::none;
}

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
