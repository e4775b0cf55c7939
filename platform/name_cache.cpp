// The letter-case lookup of a name in a directory. A miss of the exact name reads the directory
// once; its folded names are kept for small directories whose modification time is safely in
// the past, and used again while the directory's identity, modification and status-change times
// stay the same
// (so a PATH search that misses in /usr/bin many times reads it once).
#include "platform/name_cache.h"

#include <cstring>
#include <ctime>
#include <dirent.h>
#include <list>
#include <sys/stat.h>
#include <unordered_map>

namespace vosku {
namespace {

constexpr std::size_t cached_directories = 16;
constexpr std::size_t largest_cached = 20000; // entries; larger directories are read each time
constexpr std::time_t settle_seconds = 2;     // a directory changed more recently is not kept

struct Directory {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    struct timespec changed {};
    std::unordered_map<std::string, std::string> names; // folded name -> first name byte-wise
};

std::list<Directory> cache; // most recently used first

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(const char* name, std::size_t length) {
    std::string out(name, length);
    for (char& c : out)
        c = fold(c);
    return out;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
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

    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->path != path) continue;
        if (!same_state(*it, info)) {
            cache.erase(it);
            break;
        }
        cache.splice(cache.begin(), cache, it);
        auto found = it->names.find(key);
        if (found == it->names.end()) return false;
        name = found->second;
        return true;
    }

    DIR* stream = ::opendir(path.c_str());
    if (stream == nullptr) return false;
    bool keep = info.st_mtim.tv_sec + settle_seconds < std::time(nullptr);
    Directory entry;
    bool found = false;
    std::string best;
    while (struct dirent* d = ::readdir(stream)) {
        std::size_t length = std::strlen(d->d_name);
        if (keep) {
            if (entry.names.size() >= largest_cached) {
                keep = false;
                entry.names.clear();
            } else {
                auto [slot, added] = entry.names.try_emplace(folded(d->d_name, length), d->d_name);
                if (!added && std::strcmp(d->d_name, slot->second.c_str()) < 0)
                    slot->second = d->d_name;
            }
        }
        if (length != key.size()) continue;
        bool equal = true;
        for (std::size_t i = 0; equal && i < length; ++i)
            equal = fold(d->d_name[i]) == key[i];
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
        cache.push_front(std::move(entry));
        if (cache.size() > cached_directories) cache.pop_back();
    }
    if (found) name = std::move(best);
    return found;
}

} // namespace vosku
