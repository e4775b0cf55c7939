// The environment's entries by name (see environment_index.h).
#include "platform/environment_index.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/state_registry.h"

extern char** environ;

namespace vosku {

namespace {

// Texts replaced last, freed only when this many more have been replaced since: a value read
// shortly before its variable changed stays readable.
constexpr std::size_t retired_count = 16;

// Names looked up as they are given, without a copy.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>()(name);
    }
};

struct Index {
    std::vector<char*> entries;  // the environment, null-ended
    std::vector<char*> snapshot; // `entries` as written here last
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>>
        first;                                    // its first entry
    std::unordered_map<char*, std::size_t> owned; // entries allocated here, still held: their room
    char* retired[retired_count] = {};            // owned entries replaced lately
    std::size_t next_retired = 0;
    bool built = false;
};

// The file's record, made at its first use and never destroyed: the process environment points
// into it until the process ends.
constinit Index* made_index = nullptr;

Index& the_index() {
    if (made_index == nullptr) made_index = new Index;
    return *made_index;
}

// As at load the index knows nothing of the environment: it is taken anew at its next use. What
// it allocated stays its own (the environment may still point at it) and is freed as it is
// replaced.
void reset_index() {
    if (made_index != nullptr) made_index->built = false;
}

const StateRecord index_record("platform/environment_index", StateScope::platform, reset_index);

std::string_view name_of(const char* entry) {
    const char* equals = std::strchr(entry, '=');
    return equals != nullptr ? std::string_view(entry, static_cast<std::size_t>(equals - entry))
                             : std::string_view();
}

void index_names(Index& index) {
    index.first.clear();
    for (std::size_t i = 0; index.entries[i] != nullptr; ++i) {
        const std::string_view name = name_of(index.entries[i]);
        if (!name.empty()) index.first.emplace(std::string(name), i);
    }
}

void retire(Index& index, char* entry);

// Takes the environment as it stands now into the layer's array. Entries of the layer's own
// that a change by other means took out are retired as a replaced one is.
void rebuild(Index& index) {
    std::vector<char*> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.push_back(*entry);
    entries.push_back(nullptr);
    std::unordered_map<char*, std::size_t> still_owned;
    for (char* entry : entries) {
        if (entry == nullptr) continue;
        const auto owned = index.owned.find(entry);
        if (owned != index.owned.end()) still_owned.emplace(*owned);
    }
    std::vector<char*> dropped;
    for (const auto& [entry, room] : index.owned)
        if (still_owned.count(entry) == 0) dropped.push_back(entry);
    index.entries.swap(entries);
    index.snapshot = index.entries;
    index_names(index);
    environ = index.entries.data();
    index.built = true;
    for (char* entry : dropped)
        retire(index, entry);
}

// The index, built anew when the environment was changed by other means since its last use.
Index& current_index() {
    Index& index = the_index();
    if (!index.built || environ != index.entries.data() ||
        std::memcmp(index.entries.data(), index.snapshot.data(),
                    index.snapshot.size() * sizeof(char*)) != 0)
        rebuild(index);
    return index;
}

void retire(Index& index, char* entry) {
    if (index.owned.erase(entry) == 0) return; // the C library's or the start-up's: never freed
    std::free(index.retired[index.next_retired]);
    index.retired[index.next_retired] = entry;
    index.next_retired = (index.next_retired + 1) % retired_count;
}

} // namespace

const char* indexed_getenv(const char* name) {
    // No entry's name holds "=" nor is empty: such a name is the C library's to answer.
    if (*name == '\0' || std::strchr(name, '=') != nullptr) return std::getenv(name);
    Index& index = current_index();
    const auto found = index.first.find(std::string_view(name));
    if (found == index.first.end()) return nullptr;
    return index.entries[found->second] + found->first.size() + 1;
}

bool indexed_setenv(const char* name, const char* value, bool overwrite) {
    try {
        Index& index = current_index();
        const std::size_t name_length = std::strlen(name);
        const std::size_t value_length = std::strlen(value);
        const std::string_view key(name, name_length);
        const auto found = index.first.find(key);
        if (found != index.first.end() && !overwrite) return true;
        const std::size_t size = name_length + value_length + 2;
        if (found != index.first.end()) {
            // A value that fits where the entry of this layer's own holds the old one goes there.
            const auto owned = index.owned.find(index.entries[found->second]);
            if (owned != index.owned.end() && owned->second >= size) {
                std::memcpy(owned->first + name_length + 1, value, value_length + 1);
                return true;
            }
        }
        // Room for a new entry first, so that nothing is changed unless all of it can be.
        if (found == index.first.end()) {
            index.entries.reserve(index.entries.size() + 1);
            index.snapshot.reserve(index.entries.size() + 1);
        }
        char* entry = static_cast<char*>(std::malloc(size));
        if (entry == nullptr) return false;
        std::memcpy(entry, name, name_length);
        entry[name_length] = '=';
        std::memcpy(entry + name_length + 1, value, value_length + 1);
        try {
            index.owned.emplace(entry, size);
            if (found == index.first.end())
                index.first.emplace(std::string(key), index.entries.size() - 1);
        } catch (const std::bad_alloc&) {
            index.owned.erase(entry);
            std::free(entry);
            return false;
        }
        if (found != index.first.end()) {
            char* old = index.entries[found->second];
            index.entries[found->second] = entry;
            index.snapshot[found->second] = entry;
            retire(index, old);
            return true;
        }
        index.entries.back() = entry;
        index.entries.push_back(nullptr); // within the room reserved
        index.snapshot.back() = entry;
        index.snapshot.push_back(nullptr);
        environ = index.entries.data();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool indexed_unsetenv(const char* name) {
    try {
        Index& index = current_index();
        if (index.first.find(std::string_view(name)) == index.first.end()) return true;
        const std::string_view wanted(name);
        std::size_t kept = 0;
        for (std::size_t i = 0; index.entries[i] != nullptr; ++i) {
            char* entry = index.entries[i];
            if (name_of(entry) == wanted) {
                retire(index, entry);
                continue;
            }
            index.entries[kept++] = entry;
        }
        index.entries.resize(kept);
        index.entries.push_back(nullptr); // shorter than before: no allocation
        index.snapshot = index.entries;
        environ = index.entries.data();
        index_names(index);
        return true;
    } catch (const std::bad_alloc&) {
        // The entries are right; the names are taken anew at the next use.
        the_index().built = false;
        return false;
    }
}

} // namespace vosku
