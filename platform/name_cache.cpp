// The letter-case lookup of names in a directory. A miss of the exact name reads the directory
// once, or tests each spelling of the name where that costs less. A directory whose modification
// time is safely in the past remembers what was asked of it; when another name is asked of it,
// its folded names are kept (small directories only), so a shell that searches PATH again and
// again reads /usr/bin once, while a single search reads each directory once and builds nothing.
// What is remembered holds while the directory's identity, modification and status-change times
// and the code page stay the same; it is keyed by the directory's identity, so two paths to one
// directory (/bin and /usr/bin) share it.
#include "platform/name_cache.h"

#include "platform/codepage.h"
#include "platform/path_resolve.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <list>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace vosku {
namespace {

constexpr std::size_t cached_directories = 16;
constexpr std::size_t largest_cached = 20000; // entries; larger directories are read each time
constexpr std::time_t settle_seconds = 2;     // a directory changed more recently is not kept
constexpr off_t largest_read_for_keeping = 64 * 1024; // bytes of directory, about 2000 entries

// The answer a directory gave for one folded name: the name found, empty for none.
using Answer = std::pair<std::string, std::string>;

struct Directory {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    struct timespec changed {};
    unsigned long code_page = 0; // the page the names were folded in
    bool complete = false;       // `names` holds every entry; else only `answers` are known
    std::unordered_map<std::string, std::string> names; // folded name -> first name byte-wise
    std::vector<Answer> answers;
};

// The file's record: the directories, most recently used first. Made at its first use, never
// destroyed: the process's end frees it.
constinit std::list<Directory>* made_cache = nullptr;

std::list<Directory>& cache() {
    if (made_cache == nullptr) made_cache = new std::list<Directory>;
    return *made_cache;
}

// Nothing to put back: every directory kept is checked against the directory itself (identity,
// times, code page) at each use, so what is kept serves a fresh process as well, and a forked
// child that runs cmd.exe finds the program search's directories read already.
void reset_cache() {}

const StateRecord cache_record("platform/name_cache", StateScope::platform, reset_cache);

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The bytes of the character at `p` of host text, `converting` telling transcoding_active().
std::size_t char_length(const char* p, bool converting) {
    return converting ? 1 : os2_char_length(p);
}

// ASCII letters folded; both bytes of a double-byte character are kept as they are.
std::string folded(std::string_view name, bool converting) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size();) {
        std::size_t n = char_length(out.c_str() + i, converting);
        if (n == 1) out[i] = fold(out[i]);
        i += n;
    }
    return out;
}

// True when `shown` folds to `key`.
bool folds_to(std::string_view shown, const std::string& key, bool converting) {
    if (shown.size() != key.size()) return false;
    for (std::size_t i = 0; i < shown.size();) {
        std::size_t n = char_length(shown.data() + i, converting);
        if (n == 1 ? fold(shown[i]) != key[i] : shown[i] != key[i] || shown[i + 1] != key[i + 1])
            return false;
        i += n;
    }
    return true;
}

// The positions of the ASCII letters of a folded name (not the second bytes of double-byte
// characters).
std::vector<std::size_t> letter_positions(const std::string& key, bool converting) {
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < key.size();) {
        std::size_t n = char_length(key.c_str() + i, converting);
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

bool worth_probing(const std::string& key, const struct stat& info, bool converting) {
    // A name that went through the code page may stand for a host name spelled otherwise.
    if (converting && (!is_ascii(key.data(), key.size()) || key.find('?') != key.npos))
        return false;
    std::size_t letters = letter_positions(key, converting).size();
    return letters <= most_probed_letters &&
           (off_t{1} << letters) * probe_bytes_per_spelling < info.st_size;
}

enum class Probe { found, none, unanswered };

// The first byte-wise of the spellings of `key` (folded) that exist in `path`. Unanswered when
// the directory's entries can be listed but not looked up one by one (read permission without
// search permission): only a full read answers then.
Probe probe_spellings(const std::string& path, const std::string& key, bool converting,
                      std::string& name) {
    // Opened for reading, as a full read would need.
    int dir_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return Probe::none;
    const std::vector<std::size_t> letters = letter_positions(key, converting);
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

bool same_state(const Directory& d, const struct stat& info, unsigned long page) {
    return same_time(d.modified, info.st_mtim) && same_time(d.changed, info.st_ctim) &&
           d.code_page == page;
}

// One name asked: its folded key and, once known, the answer (empty: none).
struct Request {
    std::string key;
    std::string answer;
    bool known = false;
};

const std::string* answered(const Directory& d, const std::string& key) {
    if (d.complete) {
        auto found = d.names.find(key);
        static const std::string none;
        return found == d.names.end() ? &none : &found->second;
    }
    for (const Answer& a : d.answers)
        if (a.first == key) return &a.second;
    return nullptr;
}

// The length of the name of `d`, and whether it is all ASCII, found a word at a time: the name
// and its terminator lie within the record, so whole words up to the record's end can be read.
std::size_t name_length(const struct dirent64* d, bool& ascii) {
    const char* name = d->d_name;
    if constexpr (std::endian::native != std::endian::little) {
        const std::size_t length = std::strlen(name);
        ascii = is_ascii(name, length);
        return length;
    }
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const char* const end = reinterpret_cast<const char*>(d) + d->d_reclen;
    std::uint64_t seen = 0;
    const char* p = name;
    for (; p + 8 <= end; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // The lowest byte flagged is the first zero byte; higher flags may be false.
        const std::uint64_t zero = (word - ones) & ~word & highs;
        if (zero != 0) {
            const unsigned bytes = static_cast<unsigned>(std::countr_zero(zero)) / 8;
            if (bytes > 0) seen |= word & (~std::uint64_t{0} >> (64 - 8 * bytes));
            ascii = (seen & highs) == 0;
            return static_cast<std::size_t>(p - name) + bytes;
        }
        seen |= word;
    }
    unsigned char tail = 0;
    for (; *p != '\0'; ++p)
        tail |= static_cast<unsigned char>(*p);
    ascii = (seen & highs) == 0 && tail < 0x80;
    return static_cast<std::size_t>(p - name);
}

// Calls each(name, length, ascii) for every entry of the directory `path`, read in large
// blocks; false when it cannot be opened.
template <class Each> bool each_entry(const std::string& path, Each each) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(struct dirent64) char block[32768];
    for (;;) {
        const ssize_t n = ::getdents64(fd, block, sizeof block);
        if (n <= 0) break; // the end, or an error that ends the reading as readdir would
        for (ssize_t at = 0; at < n;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(block + at);
            bool ascii = false;
            const std::size_t length = name_length(d, ascii);
            each(d->d_name, length, ascii);
            at += d->d_reclen;
        }
    }
    ::close(fd);
    return true;
}

// Reads the directory once for every request not yet known; with `complete`, keeps every
// folded name in `entry`. False when the directory cannot be read.
bool read_directory(const std::string& path, std::vector<Request>& requests, bool converting,
                    bool complete, Directory& entry) {
    std::string storage;
    // The lengths of the names asked (below 64 bytes): an ASCII entry of another length, as
    // most are, answers nothing.
    std::uint64_t lengths = 0;
    for (const Request& r : requests)
        lengths |= r.key.size() < 64 ? std::uint64_t{1} << r.key.size() : ~std::uint64_t{0};
    const bool read = each_entry(path, [&](const char* name, std::size_t length, bool ascii) {
        if (!complete && ascii && (length >= 64 || ((lengths >> length) & 1) == 0)) return;
        // Compared as the shell sees the name: through the code page and back.
        std::string_view shown(name, length);
        if (converting && !ascii) shown = host_round_trip(shown, storage);
        if (complete) {
            if (entry.names.size() >= largest_cached) {
                complete = false;
                entry.names.clear();
            } else {
                auto [slot, added] = entry.names.try_emplace(folded(shown, converting), name);
                if (!added && std::strcmp(name, slot->second.c_str()) < 0) slot->second = name;
            }
        }
        for (Request& r : requests) {
            if (r.known || !folds_to(shown, r.key, converting)) continue;
            if (r.answer.empty() || std::strcmp(name, r.answer.c_str()) < 0) r.answer = name;
        }
    });
    if (!read) return false;
    for (Request& r : requests)
        r.known = true;
    entry.complete = complete;
    return true;
}

// Answers every request; an unreadable directory answers none.
void look_up(const std::string& dir, std::vector<Request>& requests) {
    const std::string& path = dir.empty() ? std::string("/") : dir;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    const bool converting = transcoding_active();
    for (Request& r : requests)
        r.key = folded(r.key, converting);
    // Names are folded as the page shows them: what was learnt in another page, or under
    // another conversion, does not serve.
    const unsigned long page = process_code_page() | (converting ? 0x10000ul : 0);

    std::list<Directory>& directories = cache();
    Directory* known = nullptr;
    for (auto it = directories.begin(); it != directories.end(); ++it) {
        if (it->device != info.st_dev || it->inode != info.st_ino) continue;
        if (!same_state(*it, info, page)) {
            directories.erase(it);
            break;
        }
        directories.splice(directories.begin(), directories, it);
        known = &*it;
        break;
    }
    bool all = true;
    if (known != nullptr) {
        for (Request& r : requests) {
            if (const std::string* answer = answered(*known, r.key)) {
                r.answer = *answer;
                r.known = true;
            } else {
                all = false;
            }
        }
        if (all) return;
    }

    const bool settled = info.st_mtim.tv_sec + settle_seconds < std::time(nullptr);
    const bool small = info.st_size <= largest_read_for_keeping;
    // Asked something new a second time, a settled directory of moderate size is read with every
    // name kept. Otherwise each name is probed in its spellings where that costs less than a
    // read, and the directory read only for the names left.
    const bool complete = settled && small && known != nullptr;
    std::vector<Request> asked = requests; // what was known before this lookup
    Directory entry;
    bool unanswered = complete;
    if (!complete) {
        for (Request& r : requests) {
            if (r.known) continue;
            if (!worth_probing(r.key, info, converting)) {
                unanswered = true;
                continue;
            }
            std::string name;
            Probe answer = probe_spellings(path, r.key, converting, name);
            if (answer == Probe::unanswered) {
                unanswered = true;
                continue;
            }
            r.answer = answer == Probe::found ? name : std::string();
            r.known = true;
        }
    }
    if (unanswered && !read_directory(path, requests, converting, complete, entry)) return;
    if (!settled) return;
    if (!entry.complete) {
        if (known != nullptr) entry.answers = std::move(known->answers);
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (!asked[i].known) entry.answers.emplace_back(requests[i].key, requests[i].answer);
    }
    entry.device = info.st_dev;
    entry.inode = info.st_ino;
    entry.modified = info.st_mtim;
    entry.changed = info.st_ctim;
    entry.code_page = page;
    if (known != nullptr) {
        *known = std::move(entry);
        return;
    }
    directories.push_front(std::move(entry));
    if (directories.size() > cached_directories) directories.pop_back();
}

} // namespace

bool fold_lookup(const std::string& dir, std::string& name) {
    std::vector<Request> requests(1);
    requests[0].key = name;
    look_up(dir, requests);
    if (requests[0].answer.empty()) return false;
    name = std::move(requests[0].answer);
    return true;
}

void fold_lookup_all(const std::string& dir, std::vector<std::string>& names,
                     std::vector<bool>& found) {
    std::vector<Request> requests(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        requests[i].key = names[i];
    look_up(dir, requests);
    found.assign(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (requests[i].answer.empty()) continue;
        names[i] = std::move(requests[i].answer);
        found[i] = true;
    }
}

} // namespace vosku
