// The environment in OS/2 form inside the process, converted back to host form for children.
#include "platform/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/drive_state.h"
#include "platform/drives.h"
#include "platform/environment_index.h"
#include "platform/list_items.h"
#include "platform/paths.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"

extern char** environ;

namespace vosku {
namespace {

// Changes of one variable counted one by one (variable_generation).
struct WatchedVariable {
    std::string name;
    unsigned long changes;
};

// Variables whose host value was not ASCII, as they came and as the shell holds them: while the
// shell leaves one unchanged, children get it back byte for byte, also what the code page could
// not hold.
struct KeptValue {
    std::string name;
    std::string shell_value;
    std::string host_value;
};

// The variables the host form makes rather than converts: PWD and OLDPWD follow the working
// directory the layer keeps (the inherited values stand until it is known or has changed),
// VOSKU_CODEPAGE is the process code page. `set` false: the variable is left as it is.
struct MadeVariable {
    const char* name;
    std::string value;
    bool set;
};

// What the made variables held in the OS/2 form before the switch to the host form, and what the
// switch put there: the way back restores those the interpreter left alone.
struct SavedVariable {
    std::string name;
    bool had;
    std::string before;
    std::string made;
};

// The host form last made, and what it was made from.
struct KeptForm {
    std::shared_ptr<const HostEnvironment::Form> form;
    unsigned long generation = 0;
    unsigned long directories = 0;
    std::vector<MadeVariable> made;
};

// The file's record. Never destroyed: the process's end frees it.
struct Environment {
    // Changes of the environment through this layer, and changes of it as a whole (its
    // conversion, a change by other means): counts that others keep values against.
    unsigned long generation = 0;
    unsigned long wholesale_changes = 0;
    std::vector<WatchedVariable> watched_variables;
    std::vector<KeptValue> kept_values;
    // The form the process environment is in: false OS/2 (the shell's), true host (while an
    // embedded interpreter runs programs of its own).
    bool in_host_form = false;
    std::vector<SavedVariable> saved_made;
    // A cache of the host form, kept against the generation, the drives' directories and the
    // made variables.
    KeptForm kept_form;
};
constinit Lasting<Environment> environment;

// As at load, with every count past any value it had, so that nothing kept against an old count
// looks current.
void reset_environment() {
    unsigned long highest = environment->wholesale_changes;
    for (const WatchedVariable& watched : environment->watched_variables)
        highest = std::max(highest, watched.changes + environment->wholesale_changes);
    const unsigned long generation = environment->generation;
    *environment = Environment();
    environment->generation = generation + 1;
    environment->wholesale_changes = highest + 1;
}

// The environment as the state check compares it: its entries, sorted, one a line.
std::string describe_environment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string& e : entries)
        out += e + "\n";
    return out;
}

const StateRecord environment_record("platform/environment", StateScope::platform,
                                     reset_environment, describe_environment);

void count_change(const char* name) {
    for (WatchedVariable& watched : environment->watched_variables)
        if (watched.name[0] == name[0] && watched.name == name) ++watched.changes;
}

const std::string* kept_host_value(const char* name, std::size_t length, const char* value) {
    for (const KeptValue& kept : environment->kept_values)
        if (kept.name.size() == length && std::memcmp(kept.name.data(), name, length) == 0)
            return kept.shell_value == value ? &kept.host_value : nullptr;
    return nullptr;
}

// Variables that hold a list of directories or one directory.
bool is_list_variable(const char* name, std::size_t length) {
    return (length == 4 && std::memcmp(name, "PATH", 4) == 0) ||
           (length == 6 && std::memcmp(name, "CDPATH", 6) == 0);
}

bool is_path_variable(const char* name, std::size_t length) {
    return length == 4 && std::memcmp(name, "HOME", 4) == 0;
}

// A host directory in OS/2 form; relative or unconvertible entries are kept.
std::string dir_to_os2(const std::string& host) {
    if (host.empty() || host[0] != '/') return host;
    std::string os2;
    return from_host(host.c_str(), os2) == NO_ERROR ? os2 : host;
}

// An OS/2 directory in host form; entries without a drive or root are kept as they are.
std::string dir_to_host(const std::string& os2) {
    bool has_drive = os2.size() >= 2 && os2[1] == ':';
    bool rooted = !os2.empty() && (os2[0] == '\\' || os2[0] == '/');
    if (!has_drive && !rooted) return os2;
    std::string host;
    return to_host_lexical(os2.c_str(), host) == NO_ERROR ? host : os2;
}

std::string convert_list(const char* list, char from, char to, bool to_host_form) {
    std::string out;
    ListItems entries(list, from);
    for (std::string_view entry; entries.next(entry);) {
        const std::string text(entry);
        out += to_host_form ? dir_to_host(text) : dir_to_os2(text);
        if (!entries.was_last()) out += to;
    }
    return out;
}

} // namespace

std::string path_list_to_host(const char* os2_list) {
    return os2_list ? convert_list(os2_list, ';', ':', true) : std::string();
}

std::string host_program_on_path(const char* program) {
    const std::string list = path_list_to_host(sys_getenv("PATH"));
    ListItems directories(list.c_str(), ':');
    for (std::string_view directory; directories.next_nonempty(directory);) {
        std::string candidate = std::string(directory) + '/' + program;
        struct stat st;
        if (::access(candidate.c_str(), X_OK) == 0 && ::stat(candidate.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            return candidate;
    }
    return "";
}

std::string path_list_to_os2(const char* host_list) {
    return host_list ? convert_list(host_list, ':', ';', false) : std::string();
}

namespace {

// The OS/2 form of a host value as environment_init makes it; false when it is the value
// itself (most values are ASCII text, the same in every code page).
bool value_from_host(const char* name, std::size_t length, const char* value,
                     std::string& converted) {
    const bool list = is_list_variable(name, length);
    const bool path = !list && is_path_variable(name, length);
    if (!list && !path && is_ascii(value, std::strlen(value))) return false;
    std::string storage;
    if (list)
        converted = path_list_to_os2(value);
    else if (path)
        converted = dir_to_os2(value);
    else
        converted = text_from_host(value, storage);
    return converted != value;
}

} // namespace

void environment_init() {
    // Collect first: setenv may move the array being walked.
    std::vector<std::pair<std::string, std::string>> changes;
    environment->kept_values.clear();
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals == nullptr) continue;
        std::size_t length = static_cast<std::size_t>(equals - *entry);
        const char* value = equals + 1;
        std::string converted;
        if (!value_from_host(*entry, length, value, converted)) continue;
        std::string name(*entry, length);
        if (!is_ascii(value, std::strlen(value)))
            environment->kept_values.push_back({name, converted, value});
        changes.emplace_back(std::move(name), std::move(converted));
    }
    for (auto& [name, value] : changes)
        ::setenv(name.c_str(), value.c_str(), 1);
    ++environment->generation;
    ++environment->wholesale_changes;
}

unsigned long environment_generation() {
    return environment->generation;
}

unsigned long variable_generation(const char* name) {
    for (const WatchedVariable& watched : environment->watched_variables)
        if (watched.name == name) return watched.changes + environment->wholesale_changes;
    environment->watched_variables.push_back({name, 0});
    return environment->wholesale_changes;
}

void environment_changed() {
    ++environment->generation;
    ++environment->wholesale_changes;
}

const char* sys_getenv(const char* name) {
    return name ? indexed_getenv(name) : nullptr;
}

APIRET sys_setenv(const char* name, const char* value, bool overwrite) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr)
        return ERROR_INVALID_PARAMETER;
    ++environment->generation;
    count_change(name);
    if (!indexed_setenv(name, value ? value : "", overwrite)) return ERROR_NOT_ENOUGH_MEMORY;
    return NO_ERROR;
}

APIRET sys_unsetenv(const char* name) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr)
        return ERROR_INVALID_PARAMETER;
    ++environment->generation;
    count_change(name);
    if (!indexed_unsetenv(name)) return ERROR_NOT_ENOUGH_MEMORY;
    return NO_ERROR;
}

APIRET sys_putenv(const char* assignment) {
    if (assignment == nullptr) return ERROR_INVALID_PARAMETER;
    const char* equals = std::strchr(assignment, '=');
    if (equals == nullptr) return sys_unsetenv(assignment);
    std::string name(assignment, equals);
    return sys_setenv(name.c_str(), equals + 1, true);
}

char* const* sys_environ() {
    static char* const empty[] = {nullptr};
    return environ ? environ : empty;
}

namespace {

bool is_named(const char* entry, std::size_t length, const char* name) {
    return std::strlen(name) == length && std::memcmp(entry, name, length) == 0;
}

// The host form of one variable's value (PWD, OLDPWD and VOSKU_CODEPAGE are made, not
// converted; see host_form_entries).
std::string value_to_host(const char* name, std::size_t length, const char* value) {
    if (const std::string* host_value = kept_host_value(name, length, value)) return *host_value;
    if (is_list_variable(name, length)) return path_list_to_host(value);
    if (is_path_variable(name, length)) return dir_to_host(value);
    std::string storage;
    return std::string(text_to_host(value, storage));
}

std::vector<MadeVariable> made_variables() {
    ULONG pages[1] = {0};
    ULONG written = 0;
    DosQueryCp(sizeof pages, pages, &written);
    const std::string& pwd = host_working_directory();
    const std::string& oldpwd = previous_host_working_directory();
    return {
        {"PWD", pwd, !pwd.empty()},
        {"OLDPWD", oldpwd, !oldpwd.empty()},
        {"VOSKU_CODEPAGE", std::to_string(pages[0]), written > 0},
    };
}

// Every variable of the OS/2-form environment in host form, as "NAME=value", with `made`.
std::vector<std::string> host_form_entries(const std::vector<MadeVariable>& made) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals == nullptr) continue;
        std::size_t length = static_cast<std::size_t>(equals - *entry);
        bool replaced = false;
        for (const MadeVariable& m : made)
            replaced = replaced || (m.set && is_named(*entry, length, m.name));
        if (!replaced)
            entries.push_back(std::string(*entry, length + 1) +
                              value_to_host(*entry, length, equals + 1));
    }
    for (const MadeVariable& m : made)
        if (m.set) entries.push_back(std::string(m.name) + "=" + m.value);
    return entries;
}

// Puts every variable into the form asked for: the host form as children get it, or the OS/2
// form back from it, as environment_init makes it.
void convert_environment(bool to_host_form) {
    if (to_host_form) {
        const std::vector<MadeVariable> made = made_variables();
        environment->saved_made.clear();
        for (const MadeVariable& m : made) {
            if (!m.set) continue;
            const char* before = ::getenv(m.name);
            environment->saved_made.push_back(
                {m.name, before != nullptr, before ? before : "", m.value});
        }
        std::vector<std::pair<std::string, std::string>> changes;
        for (std::string& entry : host_form_entries(made)) {
            std::size_t equals = entry.find('=');
            changes.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        }
        for (auto& [name, value] : changes)
            ::setenv(name.c_str(), value.c_str(), 1);
    } else {
        environment_init();
        for (const SavedVariable& v : environment->saved_made) {
            const char* now = ::getenv(v.name.c_str());
            if (now == nullptr || v.made != now) continue; // changed in the host form: kept
            if (v.had)
                ::setenv(v.name.c_str(), v.before.c_str(), 1);
            else
                ::unsetenv(v.name.c_str());
        }
        environment->saved_made.clear();
    }
    environment->in_host_form = to_host_form;
    ++environment->generation;
    ++environment->wholesale_changes;
}

} // namespace

namespace {

bool same_made(const std::vector<MadeVariable>& a, const std::vector<MadeVariable>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].set != b[i].set || a[i].value != b[i].value) return false;
    return true;
}

} // namespace

HostEnvironment::HostEnvironment() {
    KeptForm& kept = environment->kept_form;
    std::vector<MadeVariable> made = made_variables();
    if (kept.form && kept.generation == environment->generation &&
        kept.directories == directories_generation() && same_made(kept.made, made)) {
        form = kept.form;
        return;
    }
    auto fresh = std::make_shared<Form>();
    fresh->entries = host_form_entries(made);
    fresh->pointers.reserve(fresh->entries.size() + 1);
    for (std::string& entry : fresh->entries)
        fresh->pointers.push_back(entry.data());
    fresh->pointers.push_back(nullptr);
    form = fresh;
    kept.form = std::move(fresh);
    kept.generation = environment->generation;
    kept.directories = directories_generation();
    kept.made = std::move(made);
}

EnvironmentForm::EnvironmentForm(bool host_form) : was_host_form(environment->in_host_form) {
    if (host_form != environment->in_host_form) convert_environment(host_form);
}

EnvironmentForm::~EnvironmentForm() {
    if (was_host_form != environment->in_host_form) convert_environment(was_host_form);
}

bool environment_as_a_start_finds_it() {
    if (environment->in_host_form) return false;
    const std::vector<MadeVariable> made = made_variables();
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals == nullptr) continue;
        const std::size_t length = static_cast<std::size_t>(equals - *entry);
        // A made value the start makes again from the same directory and code page, or takes as
        // it was made (OLDPWD: ASCII unchanged, other text kept byte for byte).
        bool is_made = false;
        for (const MadeVariable& m : made)
            is_made = is_made || (m.set && is_named(*entry, length, m.name));
        if (is_made) continue;
        const char* value = equals + 1;
        const std::string host = value_to_host(*entry, length, value);
        std::string os2;
        if (!value_from_host(*entry, length, host.c_str(), os2)) os2 = host;
        if (os2 != value) return false;
    }
    return true;
}

std::vector<char*> entries_as_a_start_passes_them_on(const HostEnvironment& environment) {
    std::vector<char*> entries;
    for (char* const* entry = environment.envp(); *entry != nullptr; ++entry)
        entries.push_back(*entry);
    // The made entries come last, in the order of made_variables(): PWD, OLDPWD, VOSKU_CODEPAGE.
    // The start makes PWD again but not OLDPWD, which it takes over with the others before it.
    const std::vector<MadeVariable> made = made_variables();
    std::size_t made_count = 0;
    for (const MadeVariable& m : made)
        made_count += m.set ? 1 : 0;
    if (made[0].set && made[1].set && entries.size() >= made_count) {
        const std::size_t pwd = entries.size() - made_count;
        std::swap(entries[pwd], entries[pwd + 1]);
    }
    entries.push_back(nullptr);
    return entries;
}

} // namespace vosku
