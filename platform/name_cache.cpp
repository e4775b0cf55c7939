// The letter-case lookup of a name in a directory. A miss of the exact name reads the directory
// once (or, in a large one, tests each spelling of the name); its folded names are kept for small
// directories whose modification time is safely in the past, and used again while the directory's
// identity, modification and status-change times stay the same (so a PATH search that misses in
// /usr/bin many times reads it once).
#include "platform/name_cache.h"

#include "platform/codepage.h"
#include "platform/path_resolve.h"
#include "platform/transcode.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <list>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vosku {
namespace {

constexpr std::size_t cached_directories = 16;
constexpr std::size_t largest_cached = 20000; // entries; larger directories are read each time
constexpr std::time_t settle_seconds = 2;     // a directory changed more recently is not kept
constexpr off_t largest_read_for_keeping = 64 * 1024; // bytes of directory, about 2000 entries

struct Directory {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    struct timespec changed {};
    std::unordered_map<std::string, std::string> names; // folded name -> first name byte-wise
    unsigned long code_page = 0;                        // the page the names were folded in
};

std::list<Directory> cache; // most recently used first

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII letters folded; both bytes of a double-byte character are kept as they are.
std::string folded(const char* name, std::size_t length) {
    std::string out(name, length);
    for (std::size_t i = 0; i < length;) {
        std::size_t n = host_char_length(out.c_str() + i);
        if (n == 1) out[i] = fold(out[i]);
        i += n;
    }
    return out;
}

// The positions of the ASCII letters of a folded name (not the second bytes of double-byte
// characters).
std::vector<std::size_t> letter_positions(const std::string& key) {
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < key.size();) {
        std::size_t n = host_char_length(key.c_str() + i);
        if (n == 1 && key[i] >= 'a' && key[i] <= 'z') letters.push_back(i);
        i += n;
    }
    return letters;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A name with k ASCII letters has 2^k spellings that fold alike. In a large directory, testing
// each of them costs less than reading every entry; the directory's size in bytes tells how
// large it is closely enough, since either way gives the same answer.
constexpr int most_probed_letters = 12;
constexpr off_t probe_bytes_per_spelling = 512;

bool worth_probing(const std::string& key, const struct stat& info) {
    // A name that went through the code page may stand for a host name spelled otherwise.
    if (transcoding_active() && (!is_ascii(key.data(), key.size()) || key.find('?') != key.npos))
        return false;
    std::size_t letters = letter_positions(key).size();
    return letters <= most_probed_letters &&
           (off_t{1} << letters) * probe_bytes_per_spelling < info.st_size;
}

enum class Probe { found, none, unanswered };

// The first byte-wise of the spellings of `key` (folded) that exist in `path`. Unanswered when
// the directory's entries can be listed but not looked up one by one (read permission without
// search permission): only a full read answers then.
Probe probe_spellings(const std::string& path, const std::string& key, std::string& name) {
    // Opened for reading, as a full read would need.
    int dir_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return Probe::none;
    const std::vector<std::size_t> letters = letter_positions(key);
    bool found = false;
    std::string best;
    std::string spelling = key;
    struct stat info;
    for (unsigned long mask = 0; mask < (1ul << letters.size()); ++mask) {
        for (std::size_t bit = 0; bit < letters.size(); ++bit) {
            char c = key[letters[bit]];
            spelling[letters[bit]] = (mask >> bit) & 1 ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (::fstatat(dir_fd, spelling.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == EACCES) {
                ::close(dir_fd);
                return Probe::unanswered;
            }
            continue;
        }
        if (!found || spelling < best) {
            best = spelling;
            found = true;
        }
    }
    ::close(dir_fd);
    if (!found) return Probe::none;
    name = std::move(best);
    return Probe::found;
}

bool same_state(const Directory& d, const struct stat& info) {
    return d.device == info.st_dev && d.inode == info.st_ino &&
           same_time(d.modified, info.st_mtim) && same_time(d.changed, info.st_ctim);
}

} // namespace

bool fold_lookup(const std::string& dir, std::string& name) {
    const std::string& path = dir.empty() ? std::string("/") : dir;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    std::string key = folded(name.data(), name.size());
    // Names are folded as the page shows them: a cache of another page, or of another conversion,
    // does not serve.
    unsigned long page = process_code_page() | (transcoding_active() ? 0x10000ul : 0);

    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->path != path) continue;
        if (!same_state(*it, info) || it->code_page != page) {
            cache.erase(it);
            break;
        }
        cache.splice(cache.begin(), cache, it);
        auto found = it->names.find(key);
        if (found == it->names.end()) return false;
        name = found->second;
        return true;
    }

    bool keep = info.st_mtim.tv_sec + settle_seconds < std::time(nullptr);
    // A settled directory of moderate size is read once and kept; a larger one, or one that
    // changes, is probed when that is cheaper than reading it.
    if (!(keep && info.st_size <= largest_read_for_keeping) && worth_probing(key, info)) {
        Probe answer = probe_spellings(path, key, name);
        if (answer != Probe::unanswered) return answer == Probe::found;
    }

    DIR* stream = ::opendir(path.c_str());
    if (stream == nullptr) return false;
    Directory entry;
    bool found = false;
    std::string best;
    std::string storage;
    while (struct dirent* d = ::readdir(stream)) {
        // Compared as the shell sees the name: through the code page and back.
        std::string_view shown = host_round_trip(d->d_name, storage);
        std::size_t length = shown.size();
        if (keep) {
            if (entry.names.size() >= largest_cached) {
                keep = false;
                entry.names.clear();
            } else {
                auto [slot, added] =
                    entry.names.try_emplace(folded(shown.data(), length), d->d_name);
                if (!added && std::strcmp(d->d_name, slot->second.c_str()) < 0)
                    slot->second = d->d_name;
            }
        }
        if (length != key.size()) continue;
        bool equal = true;
        for (std::size_t i = 0; equal && i < length;) {
            std::size_t n = host_char_length(shown.data() + i);
            equal = n == 1 ? fold(shown[i]) == key[i]
                           : shown[i] == key[i] && shown[i + 1] == key[i + 1];
            i += n;
        }
        if (equal && (!found || std::strcmp(d->d_name, best.c_str()) < 0)) {
            best = d->d_name;
            found = true;
        }
    }
    ::closedir(stream);
    if (keep) {
        entry.path = path;
        entry.device = info.st_dev;
        entry.inode = info.st_ino;
        entry.modified = info.st_mtim;
        entry.changed = info.st_ctim;
        entry.code_page = page;
        cache.push_front(std::move(entry));
        if (cache.size() > cached_directories) cache.pop_back();
    }
    if (found) name = std::move(best);
    return found;
}

} // namespace vosku
