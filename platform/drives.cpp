// The drive map, the current drive and the current directory of every drive.
#include "platform/drives.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "platform/drive_state.h"
#include "platform/host_errors.h"
#include "platform/list_items.h"
#include "platform/path_resolve.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"

namespace vosku {
namespace {

struct Drive {
    bool mapped = false;
    bool known = false; // the current directory is known
    std::string root;   // host directory, "/" or without a trailing "/"
    std::string real;   // the root with symbolic links resolved, when that differs
    std::string cwd;    // "\" or "\dir\sub"
};

// The file's record.
struct Drives {
    Drive drives[26];
    char current = 'C';
    // Changes of the map, the current drive or a drive's directory: a count others keep values
    // against.
    unsigned long directory_changes = 0;
    std::string host_cwd;
    std::string previous_host_cwd; // the working directory before the last change; empty: none
    bool initialized = false;
};
Drives state;

// As at load: the map is built again at its next use. The count goes on.
void reset_drives() {
    const unsigned long changes = state.directory_changes;
    state = Drives();
    state.directory_changes = changes + 1;
}

// The map, the current drive and directories, and the host working directory, as the state check
// compares them.
std::string describe_drives() {
    std::string out = std::string("current ") + current_drive() + ":";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!drive_exists(letter)) continue;
        char dir[4096];
        if (query_current_dir(letter, dir, sizeof dir) != NO_ERROR) std::strcpy(dir, "<error>");
        out += std::string(" ") + letter + "=" + drive_root(letter) + " at " + dir;
    }
    char* cwd = ::getcwd(nullptr, 0);
    out += std::string("\nworking directory ") + (cwd != nullptr ? cwd : "<unknown>");
    std::free(cwd);
    return out;
}

const StateRecord drives_record("platform/drives", StateScope::platform, reset_drives,
                                describe_drives);

// Every change of the host working directory after start-up goes through here.
void change_host_cwd(std::string host) {
    if (host == state.host_cwd) return;
    if (!state.host_cwd.empty()) state.previous_host_cwd = state.host_cwd;
    state.host_cwd = std::move(host);
}

// Services used before platform_init() (in tests, say) find the map built from the environment.
void ensure_initialized() {
    if (!state.initialized) drives_init();
}

int index_of(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

Drive* find_drive(char letter) {
    ensure_initialized();
    int i = index_of(letter);
    if (i < 0 || !state.drives[i].mapped) return nullptr;
    return &state.drives[i];
}

// The drive of a host path in `map`: the one whose root holds it most closely.
char drive_of_host(const Drives& map, std::string_view host, std::size_t* root_length) {
    char best = 0;
    std::size_t best_length = 0;
    for (int i = 0; i < 26; ++i) {
        const Drive& drive = map.drives[i];
        if (!drive.mapped) continue;
        // A host path may name the root by its own path or, as the working directory does, with
        // symbolic links resolved.
        for (const std::string* root : {&drive.root, &drive.real}) {
            if (root->empty()) continue;
            std::size_t length = *root == "/" ? 0 : root->size();
            if (length > host.size() || host.compare(0, length, *root, 0, length) != 0) continue;
            if (length > 0 && length < host.size() && host[length] != '/') continue;
            if (best == 0 || length > best_length) {
                best = static_cast<char>('A' + i);
                best_length = length;
            }
        }
    }
    if (root_length != nullptr) *root_length = best_length;
    return best;
}

// The host working directory, read with a buffer that grows as needed; empty on failure.
std::string read_host_cwd() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

// The host directory of a drive's current directory.
std::string host_of(const Drive& drive) {
    if (drive.cwd.size() <= 1) return drive.root;
    std::string host = drive.root == "/" ? std::string() : drive.root;
    append_host_separators(host, drive.cwd);
    return host;
}

// The OS/2 directory (without drive) of a host path below a drive root of `root_length` bytes.
std::string os2_rest(std::string_view host, std::size_t root_length) {
    std::string rest;
    for (std::size_t i = root_length; i < host.size(); ++i)
        rest += host[i] == '/' ? '\\' : host[i];
    if (rest.empty() || rest[0] != '\\') rest.insert(rest.begin(), '\\');
    return rest;
}

// Reads VOSKU_DRIVES. When it holds bad entries, each is reported once and the variable keeps
// only the good ones, so that the programs started from here (cmd.exe for every line) take the
// same map without repeating the warnings.
// Into `into`; with `quiet` nothing is reported or changed, and the result says whether an
// entry was bad.
bool add_mappings(Drives& into, const char* text, bool quiet) {
    std::string good;
    bool bad = false;
    ListItems entries(text);
    for (std::string_view item; entries.next_nonempty(item);) {
        const std::string entry(item);
        int i = entry.size() >= 3 && entry[1] == '=' ? index_of(entry[0]) : -1;
        if (i < 0 || entry[2] != '/') {
            if (!quiet)
                std::fprintf(stderr, "VOSKU_DRIVES: bad entry \"%s\" ignored\n", entry.c_str());
            bad = true;
            continue;
        }
        if (!good.empty()) good += ';';
        good += entry;
        Drive& drive = into.drives[i];
        drive.mapped = true;
        drive.known = true;
        drive.root = normalize_host_path(std::string_view(entry).substr(2));
        drive.real.clear();
        if (char* real = ::realpath(drive.root.c_str(), nullptr)) {
            if (drive.root != real) drive.real = real;
            std::free(real);
        }
        drive.cwd = "\\";
    }
    if (!bad || quiet) return bad;
    if (good.empty())
        ::unsetenv("VOSKU_DRIVES");
    else
        ::setenv("VOSKU_DRIVES", good.c_str(), 1);
    return bad;
}

} // namespace

std::string normalize_host_path(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/')
            ++i;
        std::size_t start = i;
        while (i < path.size() && path[i] != '/')
            ++i;
        std::string_view part = path.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            std::size_t slash = out.rfind('/');
            out.resize(slash == std::string::npos ? 0 : slash);
            continue;
        }
        out += '/';
        out += part;
    }
    if (out.empty()) out = "/";
    return out;
}

char drive_of_host(std::string_view host, std::size_t* root_length) {
    ensure_initialized();
    return drive_of_host(state, host, root_length);
}

const std::string* drive_directory(char letter) {
    Drive* drive = find_drive(letter == 0 ? state.current : letter);
    if (drive == nullptr || !drive->known) return nullptr;
    return &drive->cwd;
}

unsigned long directories_generation() {
    return state.directory_changes;
}

void set_drive_directory(char letter, std::string os2_dir) {
    ++state.directory_changes;
    Drive* drive = find_drive(letter);
    if (drive == nullptr) return;
    drive->cwd = std::move(os2_dir);
    drive->known = true;
    if (index_of(letter) == index_of(state.current)) change_host_cwd(host_of(*drive));
}

const std::string& host_working_directory() {
    return state.host_cwd;
}

const std::string& previous_host_working_directory() {
    return state.previous_host_cwd;
}

namespace {

// The map, the current drive and directories as a process finds them at its start, from the
// mappings and the working directory; see add_mappings for `quiet` and the result.
bool build_drives(Drives& into, const char* mappings, bool quiet) {
    into.initialized = true;
    for (Drive& drive : into.drives)
        drive = Drive();
    into.drives['C' - 'A'] = Drive{true, true, "/", "", "\\"};
    const bool bad = add_mappings(into, mappings, quiet);
    bool root_mapped = false;
    for (const Drive& drive : into.drives)
        root_mapped = root_mapped || (drive.mapped && drive.root == "/");
    if (!root_mapped) into.drives['Z' - 'A'] = Drive{true, true, "/", "", "\\"};

    into.host_cwd = read_host_cwd();
    into.previous_host_cwd.clear();
    std::size_t root_length = 0;
    char letter = into.host_cwd.empty() ? 0 : drive_of_host(into, into.host_cwd, &root_length);
    if (letter == 0) {
        // The working directory is unknown: the drive of "/" is current, its directory unknown.
        letter = drive_of_host(into, "/", &root_length);
        into.current = letter;
        into.drives[index_of(letter)].known = false;
        into.host_cwd.clear();
        return bad;
    }
    into.current = letter;
    into.drives[index_of(letter)].cwd = os2_rest(into.host_cwd, root_length);
    return bad;
}

} // namespace

void drives_init() {
    ++state.directory_changes;
    build_drives(state, std::getenv("VOSKU_DRIVES"), false);
}

bool drives_as_a_start_finds_them() {
    ensure_initialized();
    const char* mappings = std::getenv("VOSKU_DRIVES");
    // A value that is not ASCII reaches a child converted: not compared here.
    if (mappings != nullptr && !is_ascii(mappings, std::strlen(mappings))) return false;
    Drives fresh;
    if (build_drives(fresh, mappings, true)) return false;
    if (fresh.current != state.current || fresh.host_cwd != state.host_cwd) return false;
    for (int i = 0; i < 26; ++i) {
        const Drive& a = fresh.drives[i];
        const Drive& b = state.drives[i];
        if (a.mapped != b.mapped) return false;
        if (a.mapped && (a.known != b.known || a.root != b.root || a.real != b.real ||
                         (a.known && a.cwd != b.cwd)))
            return false;
    }
    return true;
}

bool drive_exists(char letter) {
    return find_drive(letter) != nullptr;
}

ULONG mapped_drives() {
    ensure_initialized();
    ULONG map = 0;
    for (int i = 0; i < 26; ++i)
        if (state.drives[i].mapped) map |= 1ul << i;
    return map;
}

const char* drive_root(char letter) {
    Drive* drive = find_drive(letter);
    return drive ? drive->root.c_str() : nullptr;
}

char current_drive() {
    return state.current;
}

APIRET set_current_drive(char letter) {
    ++state.directory_changes;
    Drive* drive = find_drive(letter);
    if (drive == nullptr) return ERROR_INVALID_DRIVE;
    std::string host = host_of(*drive);
    if (!drive->known || ::chdir(host.c_str()) != 0) {
        if (::chdir(drive->root.c_str()) != 0) return api_from_errno(errno, ERROR_NOT_READY);
        drive->cwd = "\\";
        drive->known = true;
        host = drive->root;
    }
    state.current = static_cast<char>('A' + index_of(letter));
    change_host_cwd(std::move(host));
    return NO_ERROR;
}

APIRET query_current_dir(char letter, char* buffer, std::size_t size, char separator) {
    Drive* drive = find_drive(letter == 0 ? state.current : letter);
    if (drive == nullptr) return ERROR_INVALID_DRIVE;
    if (!drive->known) return ERROR_PATH_NOT_FOUND;
    // Kept as host text; answered in the process code page.
    std::string storage;
    std::string_view cwd = text_from_host(drive->cwd, storage);
    if (buffer == nullptr || cwd.size() + 1 > size) return ERROR_BUFFER_OVERFLOW;
    for (std::size_t i = 0; i < cwd.size();) {
        std::size_t n = os2_char_length(cwd.data() + i);
        buffer[i] = n == 1 && cwd[i] == '\\' ? separator : cwd[i];
        if (n == 2) buffer[i + 1] = cwd[i + 1];
        i += n;
    }
    buffer[cwd.size()] = '\0';
    return NO_ERROR;
}

APIRET query_volume_label(char letter, char* buffer, std::size_t size) {
    if (find_drive(letter) == nullptr) return ERROR_INVALID_DRIVE;
    if (buffer == nullptr || size == 0) return ERROR_BUFFER_OVERFLOW;
    buffer[0] = '\0';
    ListItems labels(std::getenv("VOSKU_LABELS"));
    int wanted = index_of(letter);
    for (std::string_view entry; labels.next(entry);) {
        if (entry.size() >= 2 && entry[1] == '=' && index_of(entry[0]) == wanted) {
            std::size_t label_length = entry.size() - 2;
            if (label_length + 1 > size) return ERROR_BUFFER_OVERFLOW;
            std::memcpy(buffer, entry.data() + 2, label_length);
            buffer[label_length] = '\0';
            return NO_ERROR;
        }
    }
    return NO_ERROR;
}

} // namespace vosku
