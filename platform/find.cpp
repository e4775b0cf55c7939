// Directory searches with OS/2 wildcards and attributes, and the status of one path. Each
// directory is read once and each entry stat'ed once; extended attributes are read only when
// the caller asks for their size.
#include "platform/find.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/host_errors.h"
#include "platform/name_cache.h"
#include "platform/path_resolve.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"

namespace vosku {
namespace {

// ---- Status of one entry ----

// The user and groups of this process, read at the first search, for the read-only test
// without a system call per entry.
struct Identity {
    bool known = false;
    uid_t uid = 0;
    std::vector<gid_t> groups;
    void read() {
        known = true;
        uid = ::geteuid();
        groups.assign(1, ::getegid());
        int n = ::getgroups(0, nullptr);
        if (n > 0) {
            std::vector<gid_t> more(static_cast<std::size_t>(n));
            n = ::getgroups(n, more.data());
            if (n > 0) groups.insert(groups.end(), more.begin(), more.begin() + n);
        }
    }
    bool can_write(const struct statx& info) const {
        if (uid == 0) return true;
        return (info.stx_mode & permission_class(info.stx_uid, info.stx_gid) & 0222) != 0;
    }
    // Whether the user may run a file of this mode and owner, as the kernel decides from the
    // permission bits: a superuser when any execute bit is set.
    bool can_execute(unsigned mode, uid_t owner, gid_t group) const {
        if (uid == 0) return (mode & 0111) != 0;
        return (mode & permission_class(owner, group) & 0111) != 0;
    }
    // The permission bits that apply to this user for a file of `owner` and `group`: the owner's,
    // the group's or the others'.
    unsigned permission_class(uid_t owner, gid_t group) const {
        if (owner == uid) return S_IRWXU;
        for (gid_t g : groups)
            if (g == group) return S_IRWXG;
        return S_IRWXO;
    }
};

// The mode and owner of an entry as its status told them (links followed; a dangling link's
// own), kept so that whoever asks more of the entry need not examine it again.
struct EntryMode {
    bool known = false;
    unsigned mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    void take(const struct statx& info) {
        known = true;
        mode = info.stx_mode;
        uid = info.stx_uid;
        gid = info.stx_gid;
    }
};

Identity& identity();

// Called once per search: the identity is read again when the process changed its user.
void refresh_identity() {
    Identity& now = identity();
    if (now.uid != ::geteuid()) now.read();
}

std::time_t seconds(const struct statx_timestamp& stamp) {
    return static_cast<std::time_t>(stamp.tv_sec);
}

// Total size of the names and values of a file's extended attributes; 0 when none or unreadable.
ULONG extended_attribute_size(const char* host_path) {
    ssize_t length = ::listxattr(host_path, nullptr, 0);
    if (length <= 0) return 0;
    std::vector<char> names(static_cast<std::size_t>(length) + 1);
    length = ::listxattr(host_path, names.data(), names.size() - 1);
    if (length <= 0) return 0;
    ULONG total = 0;
    for (ssize_t i = 0; i < length;) {
        const char* name = names.data() + i;
        std::size_t name_length = std::strlen(name);
        ssize_t value = ::getxattr(host_path, name, nullptr, 0);
        total += static_cast<ULONG>(name_length) + (value > 0 ? static_cast<ULONG>(value) : 0);
        i += static_cast<ssize_t>(name_length) + 1;
    }
    return total;
}

// Fills `out` from the entry `name` of the directory `dir_fd` (or an absolute path with
// AT_FDCWD). `hidden_name` tells whether the name marks a hidden entry. `ea_path` is the host
// path used for extended attributes at FIL_QUERYEASIZE. `mode` receives the entry's mode and
// owner (unknown when it could not be examined). False when the entry does not exist.
bool fill_status(int dir_fd, const char* name, bool hidden_name, ULONG level, const char* ea_path,
                 FILESTATUS4& out, EntryMode& mode) {
    out = FILESTATUS4();
    mode = EntryMode();
    constexpr unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    struct statx info;
    bool dangling = false;
    if (::statx(dir_fd, name, AT_STATX_SYNC_AS_STAT, mask, &info) != 0) {
        int error = errno;
        if (error != ENOENT && error != ELOOP && error != EACCES) return false;
        if (::statx(dir_fd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask, &info) == 0) {
            dangling = true;
        } else if (error == EACCES && dir_fd != AT_FDCWD) {
            // Listed but not examinable: a normal entry with nothing known about it.
            out.attrFile = hidden_name ? FILE_HIDDEN : FILE_NORMAL;
            pack_stamp(0, &out.fdateCreation, &out.ftimeCreation);
            out.fdateLastAccess = out.fdateLastWrite = out.fdateCreation;
            out.ftimeLastAccess = out.ftimeLastWrite = out.ftimeCreation;
            return true;
        } else {
            errno = error;
            return false;
        }
    }
    mode.take(info);
    ULONG attributes;
    if (dangling || S_ISREG(info.stx_mode)) {
        attributes = FILE_ARCHIVED;
        out.cbFile = dangling ? 0 : info.stx_size;
    } else if (S_ISDIR(info.stx_mode)) {
        attributes = FILE_DIRECTORY;
    } else {
        attributes = FILE_SYSTEM;
    }
    out.cbFileAlloc = dangling ? 0 : info.stx_blocks * 512;
    if (!dangling && !identity().can_write(info)) attributes |= FILE_READONLY;
    if (hidden_name) attributes |= FILE_HIDDEN;
    out.attrFile = attributes;
    if (level == FIL_KINDS) return true;
    std::time_t created =
        (info.stx_mask & STATX_BTIME) ? seconds(info.stx_btime) : seconds(info.stx_ctime);
    pack_stamp(created, &out.fdateCreation, &out.ftimeCreation);
    pack_stamp(seconds(info.stx_atime), &out.fdateLastAccess, &out.ftimeLastAccess);
    pack_stamp(seconds(info.stx_mtime), &out.fdateLastWrite, &out.ftimeLastWrite);
    if (level == FIL_QUERYEASIZE && !dangling && ea_path != nullptr)
        out.cbList = extended_attribute_size(ea_path);
    return true;
}

bool is_dot_name(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool hidden(const char* name) {
    return name[0] == '.' && !is_dot_name(name);
}

// OS/2's may-have rule: hidden, system and directory entries only when the mask asks for them.
bool allowed(ULONG entry_attributes, ULONG mask) {
    constexpr ULONG special = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
    return (entry_attributes & special & ~mask) == 0;
}

// Stores a name of the process code page (already converted from the host's).
void set_name(FILEFINDBUF4& buffer, const char* name) {
    std::size_t length = std::strlen(name);
    if (length >= sizeof buffer.achName) length = sizeof buffer.achName - 1;
    std::memcpy(buffer.achName, name, length);
    buffer.achName[length] = '\0';
    buffer.cchName = static_cast<ULONG>(length);
}

// ---- Wildcards ----

struct LeadBytes {
    bool lead[256] = {};
    LeadBytes() {
        char ranges[16] = {};
        COUNTRYCODE country{0, 0};
        if (DosQueryDBCSEnv(sizeof ranges, &country, ranges) != NO_ERROR) return;
        for (int i = 0; i + 1 < 16 && (ranges[i] || ranges[i + 1]); i += 2)
            for (int c = static_cast<unsigned char>(ranges[i]);
                 c <= static_cast<unsigned char>(ranges[i + 1]); ++c)
                lead[c] = true;
    }
};

std::size_t char_length(const LeadBytes& table, const unsigned char* p) {
    return table.lead[*p] && p[1] != '\0' ? 2 : 1;
}

unsigned char fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool match(const LeadBytes& table, const unsigned char* p, const unsigned char* p_end,
           const unsigned char* n) {
    const unsigned char* star_p = nullptr;
    const unsigned char* star_n = nullptr;
    while (*n != '\0') {
        if (p < p_end && *p == '*') {
            while (p < p_end && *p == '*')
                ++p;
            if (p == p_end) return true;
            star_p = p;
            star_n = n;
            continue;
        }
        std::size_t n_length = char_length(table, n);
        if (p < p_end && *p == '?') {
            ++p;
            n += n_length;
            continue;
        }
        if (p < p_end) {
            std::size_t p_length = char_length(table, p);
            bool same = p_length == n_length &&
                        (n_length == 2 ? p[0] == n[0] && p[1] == n[1] : fold(*p) == fold(*n));
            if (same) {
                p += p_length;
                n += n_length;
                continue;
            }
        }
        if (star_p == nullptr) return false;
        star_n += char_length(table, star_n);
        n = star_n;
        p = star_p;
    }
    while (p < p_end && *p == '*')
        ++p;
    return p == p_end;
}

// ---- Open searches ----

struct Search {
    DIR* dir = nullptr;
    std::string host_dir;              // the directory searched
    std::string parent;                // its parent (for "..")
    std::string pattern;               // the last component of the search pattern
    std::string ea_path;               // reused buffer for entry paths
    bool in_working_directory = false; // host_dir is the process's working directory
    ULONG attributes = 0;
    ULONG level = FIL_STANDARD;
    int dots = 2;                         // next dot entry: 0 ".", 1 "..", 2 none left
    LeadBytes table;                      // lead bytes of the code page when the search began
    std::string host_name;                // the last entry delivered, as the directory holds it
    std::string converted;                // reused buffer for a name converted into the code page
    bool match_all = false;               // the pattern is stars alone: every name matches
    unsigned char host_type = DT_UNKNOWN; // the last entry's kind as the directory told it
    EntryMode host_mode;                  // the last entry's mode, when it was examined
    ~Search() {
        if (dir != nullptr) ::closedir(dir);
    }

    // Whether a name of the code page matches the pattern, a trailing ".*" also matching a name
    // without a dot.
    bool matches(const char* name) const {
        if (match_all) return true;
        const auto* p = reinterpret_cast<const unsigned char*>(pattern.c_str());
        const auto* end = p + pattern.size();
        const auto* n = reinterpret_cast<const unsigned char*>(name);
        if (match(table, p, end, n)) return true;
        const bool dot_star =
            pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0;
        return dot_star && std::strchr(name, '.') == nullptr && match(table, p, end - 2, n);
    }
};

// The local time of the start of the last quarter hour converted, kept when the UTC offset is
// the same at its start and at its last second. Within such a quarter hour the local time of
// any moment is that start plus the minutes and seconds past it, so one or two localtime_r
// calls serve a run of nearby times, as the entries of one directory usually have. Forgotten
// when a search begins, so a changed TZ takes effect with the next search.
struct QuarterHour {
    bool valid = false;
    std::time_t start = 0;
    struct tm local {};
};

// The file's record.
struct Finds {
    std::vector<std::unique_ptr<Search>> searches; // the open searches by handle - 1
    // A cache of the process's user and groups, kept against its user id.
    Identity identity;
    QuarterHour last_quarter;
};
Finds finds;

// As at load: no search open (their directories closed, which only this record holds) and the
// identity read again at the next search.
void reset_finds() {
    finds = Finds();
}

const StateRecord finds_record("platform/find", StateScope::platform, reset_finds);

Identity& identity() {
    if (!finds.identity.known) finds.identity.read();
    return finds.identity;
}

Search* find_search(HDIR handle) {
    if (handle == 0 || handle > finds.searches.size()) return nullptr;
    return finds.searches[handle - 1].get();
}

HDIR store_search(std::unique_ptr<Search> search, HDIR wanted) {
    if (find_search(wanted) != nullptr) {
        finds.searches[wanted - 1] = std::move(search);
        return wanted;
    }
    for (std::size_t i = 0; i < finds.searches.size(); ++i) {
        if (!finds.searches[i]) {
            finds.searches[i] = std::move(search);
            return i + 1;
        }
    }
    finds.searches.push_back(std::move(search));
    return finds.searches.size();
}

const char* ea_path_for(Search& search, const char* name) {
    if (search.level != FIL_QUERYEASIZE) return nullptr;
    // In the working directory the bare name spares the kernel a walk along the whole path.
    if (search.in_working_directory) return name;
    search.ea_path.assign(search.host_dir);
    if (search.ea_path != "/") search.ea_path += '/';
    search.ea_path += name;
    return search.ea_path.c_str();
}

// The next entry of the directory listing that matches and is allowed: its name as the directory
// holds it (`host`) and as the code page shows it (`shown`, terminated). Its attributes come from
// the listing alone when a names-only search needs no more (`examined` false), else from
// examining the entry into `status`. False at the end of the listing, which is then closed.
bool next_listed(Search& search, FILESTATUS4& status, std::string_view& shown, const char*& host,
                 ULONG& attributes, bool& examined) {
    if (search.dir == nullptr) return false;
    int dir_fd = ::dirfd(search.dir);
    while (struct dirent* entry = ::readdir(search.dir)) {
        const char* name = entry->d_name;
        if (is_dot_name(name)) continue;
        // Matched and delivered as the code page shows it.
        shown = name_from_host(name, search.converted);
        if (!search.matches(shown.data())) continue;
        if ((search.level == FIL_NAMES || search.level == FIL_KINDS) &&
            (entry->d_type == DT_REG || entry->d_type == DT_DIR)) {
            attributes = entry->d_type == DT_DIR ? FILE_DIRECTORY : FILE_ARCHIVED;
            if (hidden(name)) attributes |= FILE_HIDDEN;
            examined = false;
            search.host_mode = EntryMode();
        } else if (fill_status(dir_fd, name, hidden(name), search.level, ea_path_for(search, name),
                               status, search.host_mode)) {
            attributes = status.attrFile;
            examined = true;
        } else {
            continue;
        }
        if (!allowed(attributes, search.attributes)) continue;
        host = name;
        search.host_type = entry->d_type;
        return true;
    }
    ::closedir(search.dir);
    search.dir = nullptr;
    return false;
}

// The next dot entry of a search that delivers them, filled into `buffer`; false when none is
// left.
bool next_dot_entry(Search& search, FILEFINDBUF4& buffer) {
    while (search.dots < 2) {
        const char* name = search.dots == 0 ? "." : "..";
        const std::string& target = search.dots == 0 ? search.host_dir : search.parent;
        ++search.dots;
        if ((search.attributes & FILE_DIRECTORY) == 0 || !search.matches(name)) continue;
        const char* ea = search.level == FIL_QUERYEASIZE ? target.c_str() : nullptr;
        if (!fill_status(AT_FDCWD, target.c_str(), false, search.level, ea, buffer,
                         search.host_mode))
            continue;
        set_name(buffer, name);
        search.host_name = name;
        search.host_type = DT_UNKNOWN;
        return true;
    }
    return false;
}

// Delivers the next matching entry of an open search.
APIRET advance(Search& search, FILEFINDBUF4& buffer) {
    if (next_dot_entry(search, buffer)) return NO_ERROR;
    std::string_view shown;
    const char* host = nullptr;
    ULONG attributes = 0;
    bool examined = false;
    if (!next_listed(search, buffer, shown, host, attributes, examined)) return ERROR_NO_MORE_FILES;
    if (!examined) {
        static_cast<FILESTATUS4&>(buffer) = FILESTATUS4();
        buffer.attrFile = attributes;
    }
    set_name(buffer, shown.data());
    search.host_name = host;
    return NO_ERROR;
}

std::string parent_of(const ResolvedPath& dir) {
    std::size_t slash = dir.host.rfind('/');
    if (slash == std::string::npos || slash < dir.root_length || slash == 0)
        return dir.root_length == 0 ? std::string("/") : dir.host.substr(0, dir.root_length);
    return dir.host.substr(0, slash);
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Splits an OS/2 pattern into its directory part ("" for the current directory) and last name.
void split_pattern(const char* pattern, std::string& dir, std::string& name) {
    std::size_t length = std::strlen(pattern);
    std::size_t start = (length >= 2 && pattern[1] == ':') ? 2 : 0;
    std::size_t last = std::string::npos;
    for (std::size_t i = start; i < length; i += os2_char_length(pattern + i))
        if (is_separator(pattern[i])) last = i;
    if (last == std::string::npos) {
        dir.assign(pattern, start);
        name.assign(pattern + start);
    } else {
        dir.assign(pattern, last + 1);
        name.assign(pattern + last + 1);
    }
}

// The single entry of a pattern without wildcards.
APIRET literal_entry(Search& search, const ResolvedPath& dir, const std::string& name,
                     FILEFINDBUF4& buffer) {
    if (name == "." || name == "..") {
        if (dir.at_root || (search.attributes & FILE_DIRECTORY) == 0) return ERROR_NO_MORE_FILES;
        const std::string& target = name == "." ? search.host_dir : search.parent;
        const char* ea = search.level == FIL_QUERYEASIZE ? target.c_str() : nullptr;
        if (!fill_status(AT_FDCWD, target.c_str(), false, search.level, ea, buffer,
                         search.host_mode))
            return ERROR_NO_MORE_FILES;
        set_name(buffer, name.c_str());
        search.host_name = name;
        search.host_type = DT_UNKNOWN;
        return NO_ERROR;
    }
    std::string storage;
    std::string found(text_to_host(name, storage));
    std::string host = dir.host == "/" ? "/" + found : dir.host + '/' + found;
    struct stat info;
    if (::lstat(host.c_str(), &info) != 0) {
        if (errno == EACCES) return ERROR_ACCESS_DENIED;
        // The exact name is missing: look for it with letter case ignored.
        if (!fold_lookup(dir.host, found) || is_dot_name(found.c_str())) return ERROR_NO_MORE_FILES;
        host = dir.host == "/" ? "/" + found : dir.host + '/' + found;
    }
    const char* ea = search.level == FIL_QUERYEASIZE ? host.c_str() : nullptr;
    if (!fill_status(AT_FDCWD, host.c_str(), hidden(found.c_str()), search.level, ea, buffer,
                     search.host_mode))
        return ERROR_NO_MORE_FILES;
    if (!allowed(buffer.attrFile, search.attributes)) return ERROR_NO_MORE_FILES;
    set_name(buffer, name_from_host(found, storage).data());
    search.host_name = std::move(found);
    search.host_type = DT_UNKNOWN;
    return NO_ERROR;
}

bool local_time(std::time_t time, struct tm& local) {
    constexpr std::time_t quarter = 15 * 60;
    std::time_t start = time - ((time % quarter) + quarter) % quarter;
    if (!finds.last_quarter.valid || finds.last_quarter.start != start) {
        struct tm at_end {};
        std::time_t end = start + quarter - 1;
        finds.last_quarter.start = start;
        finds.last_quarter.valid =
            ::localtime_r(&start, &finds.last_quarter.local) != nullptr &&
            ::localtime_r(&end, &at_end) != nullptr &&
            at_end.tm_gmtoff == finds.last_quarter.local.tm_gmtoff &&
            finds.last_quarter.local.tm_min * 60 + finds.last_quarter.local.tm_sec + quarter <=
                3600;
        if (!finds.last_quarter.valid) return ::localtime_r(&time, &local) != nullptr;
    }
    local = finds.last_quarter.local;
    int past = static_cast<int>(time - start) + local.tm_min * 60 + local.tm_sec;
    local.tm_min = past / 60;
    local.tm_sec = past % 60;
    return true;
}

} // namespace

void pack_stamp(std::time_t time, FDATE* date, FTIME* packed_time) {
    struct tm local {};
    int year = 0;
    if (local_time(time, local)) year = local.tm_year + 1900;
    FDATE d;
    FTIME t;
    if (year < 1980) {
        d = static_cast<FDATE>((1 << 5) | 1);
        t = 0;
    } else if (year > 2107) {
        d = static_cast<FDATE>((127 << 9) | (12 << 5) | 31);
        t = static_cast<FTIME>((23 << 11) | (59 << 5) | 29);
    } else {
        d = static_cast<FDATE>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
        int second = local.tm_sec > 59 ? 59 : local.tm_sec;
        t = static_cast<FTIME>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2));
    }
    if (date != nullptr) *date = d;
    if (packed_time != nullptr) *packed_time = t;
}

bool wildcard_match(const char* pattern, const char* name) {
    if (pattern == nullptr || name == nullptr) return false;
    LeadBytes table;
    std::size_t length = std::strlen(pattern);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const auto* n = reinterpret_cast<const unsigned char*>(name);
    if (match(table, p, p + length, n)) return true;
    return length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' &&
           std::strchr(name, '.') == nullptr && match(table, p, p + length - 2, n);
}

namespace {

// Resolves a search pattern and opens its search, as DosFindFirst reports failures: for a pattern
// with wildcards the listing of its directory (and its dot entries unless it is a root); for one
// without, `literal` is set and `name` holds its last component, to be found by literal_entry.
APIRET open_search(const char* pattern, ULONG attributes, ULONG level, Search& search,
                   ResolvedPath& dir, std::string& name, bool& literal) {
    std::string dir_text;
    split_pattern(pattern, dir_text, name);
    if (dir_text.empty()) dir_text = ".";
    APIRET rc = resolve_path(dir_text.c_str(), true, dir);
    if (rc != NO_ERROR) return rc;
    struct stat info;
    if (::stat(dir.host.c_str(), &info) != 0)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    if (!S_ISDIR(info.st_mode)) return ERROR_PATH_NOT_FOUND;
    if (name.empty()) return ERROR_NO_MORE_FILES;
    if (name.size() > NAME_MAX) return ERROR_FILENAME_EXCED_RANGE;

    search.host_dir = dir.host;
    if (level == FIL_QUERYEASIZE) {
        char working[PATH_MAX];
        search.in_working_directory =
            ::getcwd(working, sizeof working) != nullptr && dir.host == working;
    }
    search.parent = parent_of(dir);
    search.pattern = name;
    search.match_all = name.find_first_not_of('*') == std::string::npos;
    search.attributes = attributes;
    search.level = level;
    finds.last_quarter.valid = false;
    literal = std::strpbrk(name.c_str(), "*?") == nullptr;
    if (!literal) {
        search.dir = ::opendir(dir.host.c_str());
        if (search.dir == nullptr) return api_from_errno(errno, ERROR_PATH_NOT_FOUND);
        search.dots = dir.at_root ? 2 : 0;
    }
    return NO_ERROR;
}

} // namespace

APIRET DosFindFirst(const char* pattern, HDIR* handle, ULONG attributes, FILEFINDBUF4* buffer,
                    ULONG /*buffer_length*/, ULONG* count, ULONG level) {
    if (count != nullptr) *count = 0;
    if (handle == nullptr || buffer == nullptr) return ERROR_INVALID_PARAMETER;
    if (pattern == nullptr || *pattern == '\0') return ERROR_PATH_NOT_FOUND;
    HDIR wanted = *handle;
    refresh_identity();
    if (Search* old = find_search(wanted)) {
        // Reusing an open handle ends its earlier search.
        (void)old;
        finds.searches[wanted - 1].reset();
    }
    auto search = std::make_unique<Search>();
    ResolvedPath dir;
    std::string name;
    bool literal = false;
    APIRET rc = open_search(pattern, attributes, level, *search, dir, name, literal);
    if (rc != NO_ERROR) return rc;
    rc = literal ? literal_entry(*search, dir, name, *buffer) : advance(*search, *buffer);
    if (rc != NO_ERROR) return rc;
    *handle = store_search(std::move(search), wanted);
    if (count != nullptr) *count = 1;
    return NO_ERROR;
}

APIRET find_all_names(const char* pattern, ULONG attributes,
                      void (*visit)(const FoundName& found, void* context), void* context) {
    if (pattern == nullptr || *pattern == '\0') return ERROR_PATH_NOT_FOUND;
    refresh_identity();
    Search search;
    ResolvedPath dir;
    std::string name;
    bool literal = false;
    APIRET rc = open_search(pattern, attributes, FIL_NAMES, search, dir, name, literal);
    if (rc != NO_ERROR) return rc;
    FILEFINDBUF4 buffer;
    auto deliver = [&](const char* text, std::size_t length, ULONG kind, bool examined) {
        // As long as a search record holds it.
        if (length >= sizeof buffer.achName) length = sizeof buffer.achName - 1;
        visit(FoundName{text, length, kind, examined}, context);
    };
    if (literal) {
        rc = literal_entry(search, dir, name, buffer);
        if (rc == NO_ERROR) deliver(buffer.achName, buffer.cchName, buffer.attrFile, true);
        return rc;
    }
    bool any = false;
    while (next_dot_entry(search, buffer)) {
        deliver(buffer.achName, buffer.cchName, buffer.attrFile, true);
        any = true;
    }
    std::string_view shown;
    const char* host = nullptr;
    ULONG kind = 0;
    bool examined = false;
    while (next_listed(search, buffer, shown, host, kind, examined)) {
        deliver(shown.data(), shown.size(), kind, examined);
        any = true;
    }
    return any ? NO_ERROR : ERROR_NO_MORE_FILES;
}

APIRET directory_stamp(const char* pattern, DirectoryStamp& stamp) {
    stamp = DirectoryStamp();
    if (pattern == nullptr || *pattern == '\0') return ERROR_PATH_NOT_FOUND;
    std::string dir_text, name;
    split_pattern(pattern, dir_text, name);
    if (dir_text.empty()) dir_text = ".";
    ResolvedPath dir;
    APIRET rc = resolve_path(dir_text.c_str(), true, dir);
    if (rc != NO_ERROR) return rc;
    struct statx info;
    constexpr unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(AT_FDCWD, dir.host.c_str(), AT_STATX_SYNC_AS_STAT, mask, &info) != 0)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    if (!S_ISDIR(info.stx_mode)) return ERROR_PATH_NOT_FOUND;
    auto nanoseconds = [](std::int64_t seconds, std::int64_t fraction) {
        return seconds * 1000000000 + fraction;
    };
    stamp.device = (std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
    stamp.inode = info.stx_ino;
    stamp.modified = nanoseconds(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    stamp.changed = nanoseconds(info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec);
    // A directory made anew where one was removed may get its inode number again.
    if (info.stx_mask & STATX_BTIME)
        stamp.born = nanoseconds(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A change of the names within the last seconds may share its time of last write with one
    // still to come (the clock a file system stamps with moves in ticks, some keep whole seconds
    // only); an older one cannot. The time of the last status change, which no one can set,
    // tells a time of last write put back.
    constexpr std::int64_t settle = 3 * std::int64_t{1000000000};
    stamp.settled = nanoseconds(now.tv_sec, now.tv_nsec) - stamp.modified >= settle;
    return NO_ERROR;
}

APIRET DosFindNext(HDIR handle, FILEFINDBUF4* buffer, ULONG /*buffer_length*/, ULONG* count) {
    if (count != nullptr) *count = 0;
    Search* search = find_search(handle);
    if (search == nullptr) return ERROR_INVALID_HANDLE;
    if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
    APIRET rc = advance(*search, *buffer);
    if (rc == NO_ERROR && count != nullptr) *count = 1;
    return rc;
}

const char* found_host_name(HDIR handle) {
    const Search* search = find_search(handle);
    return search != nullptr ? search->host_name.c_str() : nullptr;
}

bool found_executable(HDIR handle) {
    Search* search = find_search(handle);
    if (search == nullptr || search->host_name.empty()) return false;
    EntryMode& entry = search->host_mode;
    if (!entry.known) {
        // Known by the directory's word alone: one status call, of the entry as the directory
        // holds it while the directory is open, else by its path.
        const char* name = search->host_name.c_str();
        struct stat info;
        int rc;
        if (search->dir != nullptr) {
            rc = ::fstatat(::dirfd(search->dir), name, &info, 0);
        } else {
            const std::string path =
                search->host_dir + (search->host_dir == "/" ? "" : "/") + name;
            rc = ::stat(path.c_str(), &info);
        }
        if (rc != 0) return false;
        entry.known = true;
        entry.mode = info.st_mode;
        entry.uid = info.st_uid;
        entry.gid = info.st_gid;
    }
    return S_ISREG(entry.mode) && identity().can_execute(entry.mode, entry.uid, entry.gid);
}

APIRET DosFindClose(HDIR handle) {
    if (find_search(handle) == nullptr) return ERROR_INVALID_HANDLE;
    finds.searches[handle - 1].reset();
    return NO_ERROR;
}

APIRET DosQueryPathInfo(const char* path, ULONG level, FILESTATUS4* buffer,
                        ULONG /*buffer_length*/) {
    if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
    if (path != nullptr && std::strpbrk(path, "*?") != nullptr) return ERROR_INVALID_NAME;
    refresh_identity();
    ResolvedPath resolved;
    APIRET rc = resolve_path(path, true, resolved);
    if (rc != NO_ERROR) return rc;
    std::size_t slash = resolved.host.rfind('/');
    const char* name = resolved.host.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    bool hidden_name = !resolved.at_root && hidden(name);
    EntryMode mode;
    if (!fill_status(AT_FDCWD, resolved.host.c_str(), hidden_name, level, resolved.host.c_str(),
                     *buffer, mode)) {
        if (errno == EACCES) return ERROR_ACCESS_DENIED;
        std::string parent = slash == std::string::npos || slash == 0
                                 ? std::string("/")
                                 : resolved.host.substr(0, slash);
        struct stat info;
        bool parent_ok = ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return parent_ok ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    return NO_ERROR;
}

} // namespace vosku
