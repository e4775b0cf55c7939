// The program search of program_search.h: places, name forms, letter-case passes and tests.
#include "platform/program_search.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <list>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/environment.h"

#include "platform/files.h"
#include "platform/list_items.h"
#include "platform/name_cache.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/state_registry.h"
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

// The candidates a search tried and did not take, for keeping its answer (see KeptSearch): each
// as OS/2 and host path; `unsure` when one could not even be named.
struct Tried {
    std::vector<std::pair<std::string, std::string>> candidates;
    bool unsure = false;
};

// One pass over every place and form; `exact` keeps the names as spelled (the directories of
// the list are still looked up). Otherwise a name is looked up in each place as PlaceNames does,
// and a name with a directory part as OS/2 paths are.
bool search_pass(const ProgramQuery& query, const ProgramRules& rules,
                 const std::vector<Place>& places, const std::vector<NameForm>& forms, bool exact,
                 FoundProgram& found, Tried& tried) {
    std::string storage;
    for (const Place& place : places) {
        if (!exact && !query.has_directory_part) {
            std::string directory;
            if (!place_directory(place, directory)) {
                tried.unsure = true;
                continue;
            }
            PlaceNames names(directory, forms);
            for (std::size_t i = 0; i < forms.size(); ++i) {
                std::string os2 = place.in_list ? join(place.entry, forms[i].name) : forms[i].name;
                if (rules.room != 0 && os2.size() + 1 > rules.room) continue;
                std::string host = names.host_path(i);
                if (host.empty() || !passes(rules.test, os2, host)) {
                    if (host.empty())
                        host = (directory == "/" ? "" : directory) + "/" +
                               std::string(text_to_host(forms[i].name, storage));
                    tried.candidates.emplace_back(std::move(os2), std::move(host));
                    continue;
                }
                FoundProgram candidate;
                take(candidate, os2, host, forms[i], place);
                if (rules.accept && !rules.accept(candidate)) {
                    tried.candidates.emplace_back(candidate.os2, candidate.host);
                    continue;
                }
                found = std::move(candidate);
                return true;
            }
            continue;
        }
        std::string entry(place.entry);
        std::string host_directory;
        if (exact && place.in_list && to_host(entry.c_str(), host_directory) != 0) {
            tried.unsure = true;
            continue;
        }
        for (const NameForm& form : forms) {
            std::string os2 = place.in_list ? join(place.entry, form.name) : form.name;
            if (rules.room != 0 && os2.size() + 1 > rules.room) continue;
            std::string host;
            if (!exact) {
                if (to_host(os2.c_str(), host) != 0) {
                    tried.unsure = true;
                    continue;
                }
            } else if (place.in_list) {
                host = (host_directory == "/" ? "" : host_directory) + "/";
                host += text_to_host(form.name, storage);
            } else if (query.has_directory_part) {
                if (to_host_lexical(os2.c_str(), host) != 0) {
                    tried.unsure = true;
                    continue;
                }
            } else {
                host = text_to_host(form.name, storage);
            }
            if (!passes(rules.test, os2, host)) {
                tried.candidates.emplace_back(std::move(os2), std::move(host));
                continue;
            }
            FoundProgram candidate;
            take(candidate, os2, host, form, place);
            if (rules.accept && !rules.accept(candidate)) {
                tried.candidates.emplace_back(candidate.os2, candidate.host);
                continue;
            }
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

// ---- Searches kept ----
//
// A search that found its program is kept with what its answer rests on: the identity and times
// of every directory it looked in and of the file it found. While a later search asks the same
// (name, list, rules, and the same drives' directories, environment and code page) and each of
// those is as it was, the answer is given again with one status call each instead of the search.
// Kept only when every candidate tried before was plainly missing (a file that existed but did not
// pass, or was refused, may change without its directory changing), every directory was reached
// by its spelling as written, and nothing it rests on changed in the last moments (a change in
// the same tick of the file system's clock would leave the times as they were).

constexpr std::size_t kept_searches = 32;
constexpr long settle_nanoseconds = 50'000'000;

struct Stamp {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    struct timespec changed {};
    mode_t mode = 0;
    uid_t owner = 0;
};

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool stamp_of(const std::string& path, Stamp& stamp) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    stamp.path = path;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    stamp.mode = info.st_mode;
    stamp.owner = info.st_uid;
    return true;
}

bool still(const Stamp& kept) {
    Stamp now;
    return stamp_of(kept.path, now) && now.device == kept.device && now.inode == kept.inode &&
           same_time(now.modified, kept.modified) && same_time(now.changed, kept.changed) &&
           now.mode == kept.mode && now.owner == kept.owner;
}

struct KeptSearch {
    // The question.
    std::string name;
    bool has_directory_part = false;
    bool has_extension = false;
    bool has_list = false;
    std::string list;
    const char* const* suffixes = nullptr; // stands for the caller and its accept test
    bool exe_also_bare = false;
    bool current_directory_first = false;
    bool empty_entry_is_root = false;
    LetterCase letter_case = LetterCase::as_os2;
    ProgramTest test = ProgramTest::file;
    std::size_t room = 0;
    unsigned long directories = 0;
    unsigned long environment = 0;
    unsigned long code_page = 0;
    // The answer and what it rests on.
    FoundProgram found;
    std::vector<Stamp> places;
    Stamp file;
};

// The file's record: the searches kept, the last used first.
struct Searches {
    std::list<KeptSearch> kept;
};
Searches searches;

void reset_searches() {
    searches = Searches();
}

const StateRecord searches_record("platform/program_search", StateScope::platform,
                                  reset_searches);

KeptSearch question_of(const ProgramQuery& query, const ProgramRules& rules) {
    KeptSearch q;
    q.name = query.name;
    q.has_directory_part = query.has_directory_part;
    q.has_extension = query.has_extension;
    q.has_list = query.list != nullptr;
    if (query.list != nullptr) q.list = query.list;
    q.suffixes = rules.suffixes;
    q.exe_also_bare = rules.exe_also_bare;
    q.current_directory_first = rules.current_directory_first;
    q.empty_entry_is_root = rules.empty_entry_is_root;
    q.letter_case = rules.letter_case;
    q.test = rules.test;
    q.room = rules.room;
    q.directories = directories_generation();
    q.environment = environment_generation();
    q.code_page = process_code_page();
    return q;
}

bool same_question(const KeptSearch& a, const KeptSearch& b) {
    return a.name == b.name && a.has_directory_part == b.has_directory_part &&
           a.has_extension == b.has_extension && a.has_list == b.has_list && a.list == b.list &&
           a.suffixes == b.suffixes && a.exe_also_bare == b.exe_also_bare &&
           a.current_directory_first == b.current_directory_first &&
           a.empty_entry_is_root == b.empty_entry_is_root && a.letter_case == b.letter_case &&
           a.test == b.test && a.room == b.room && a.directories == b.directories &&
           a.environment == b.environment && a.code_page == b.code_page;
}

// The kept answer to the question, when everything it rests on is as it was; a stale one is
// dropped.
const FoundProgram* kept_answer(const KeptSearch& question) {
    for (auto it = searches.kept.begin(); it != searches.kept.end(); ++it) {
        if (!same_question(*it, question)) continue;
        bool valid = still(it->file);
        for (std::size_t i = 0; valid && i < it->places.size(); ++i)
            valid = still(it->places[i]);
        if (!valid) {
            searches.kept.erase(it);
            return nullptr;
        }
        searches.kept.splice(searches.kept.begin(), searches.kept, it);
        return &searches.kept.front().found;
    }
    return nullptr;
}

// The directory part of an OS/2 candidate reached by its spelling as written: its host form
// with the letter case looked up is the lexical one. A candidate without one stands where the
// working directory is.
bool reached_as_written(const std::string& os2, const std::string& host) {
    if (os2.find_first_of("\\/:") == std::string::npos) return true;
    std::string lexical;
    return to_host_lexical(os2.c_str(), lexical) == 0 && directory_of(lexical) == directory_of(host);
}

bool settled(const struct timespec& t, const struct timespec& now) {
    const long long age = (static_cast<long long>(now.tv_sec) - t.tv_sec) * 1'000'000'000LL +
                          (now.tv_nsec - t.tv_nsec);
    return age > settle_nanoseconds;
}

// Keeps the answer of a search that found `found` after trying `tried`, when it may be.
void keep_answer(KeptSearch question, const FoundProgram& found, const Tried& tried) {
    if (tried.unsure || found.host.empty()) return;
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return;
    std::vector<std::string> directories;
    auto add_directory = [&](const std::string& host) {
        const std::string directory = directory_of(host);
        for (const std::string& d : directories)
            if (d == directory) return;
        directories.push_back(directory);
    };
    for (const auto& [os2, host] : tried.candidates) {
        struct stat info;
        if (::lstat(host.c_str(), &info) == 0 || errno != ENOENT) return;
        if (!reached_as_written(os2, host)) return;
        add_directory(host);
    }
    if (!reached_as_written(found.os2, found.host)) return;
    add_directory(found.host);
    if (!stamp_of(found.host, question.file) || !settled(question.file.modified, now) ||
        !settled(question.file.changed, now))
        return;
    for (const std::string& directory : directories) {
        Stamp stamp;
        if (!stamp_of(directory, stamp) || !settled(stamp.modified, now) ||
            !settled(stamp.changed, now))
            return;
        question.places.push_back(std::move(stamp));
    }
    question.found = found;
    searches.kept.push_front(std::move(question));
    if (searches.kept.size() > kept_searches) searches.kept.pop_back();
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
    KeptSearch question = question_of(query, rules);
    if (const FoundProgram* kept = kept_answer(question)) {
        found = *kept;
        return true;
    }
    const std::vector<Place> places = places_of(query, rules);
    const std::vector<NameForm> forms = forms_of(query, rules);
    Tried tried;
    const bool any = (rules.letter_case == LetterCase::exact_first &&
                      search_pass(query, rules, places, forms, true, found, tried)) ||
                     search_pass(query, rules, places, forms, false, found, tried);
    if (any) keep_answer(std::move(question), found, tried);
    return any;
}

} // namespace vosku
