// The environment's entries by name (see environment_index.h).
#include "platform/environment_index.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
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

constexpr std::size_t no_entry = static_cast<std::size_t>(-1);

std::string_view name_of(const char* entry) {
    const char* equals = std::strchr(entry, '=');
    return equals != nullptr ? std::string_view(entry, static_cast<std::size_t>(equals - entry))
                             : std::string_view();
}

// The first entry of each name, by the name's hash: open addressing over the entries' positions,
// the names read in the entries themselves, so that taking the environment allocates nothing
// for each variable.
class NameTable {
public:
    // The position of the first entry named `name` in `entries`, or no_entry.
    std::size_t find(const std::vector<char*>& entries, std::string_view name) const {
        if (slots_.empty()) return no_entry;
        const std::size_t slot = slot_of(entries, name);
        return slots_[slot] != 0 ? slots_[slot] - 1 : no_entry;
    }

    // Every name of `entries` (null-ended), the first entry of each.
    void fill(const std::vector<char*>& entries) {
        std::size_t size = 16;
        while (size < 2 * entries.size())
            size *= 2;
        slots_.assign(size, 0);
        count_ = 0;
        for (std::size_t i = 0; entries[i] != nullptr; ++i)
            add(entries, i);
    }

    // Adds the entry at `position` unless its name is there already; the table grows to stay at
    // most half full. Raises std::bad_alloc with the table unchanged.
    void insert(const std::vector<char*>& entries, std::size_t position) {
        if (2 * (count_ + 1) > slots_.size()) {
            std::vector<std::size_t> grown(2 * std::max<std::size_t>(slots_.size(), 8), 0);
            grown.swap(slots_); // now the old slots
            count_ = 0;
            for (std::size_t taken : grown)
                if (taken != 0) place(name_of(entries[taken - 1]), taken);
        }
        add(entries, position);
    }

private:
    // FNV-1a: names are short, and a few dozen are taken at every start.
    static std::size_t hash(std::string_view name) {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : name)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    // The slot of `name`, or the empty slot where it would go.
    std::size_t slot_of(const std::vector<char*>& entries, std::string_view name) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash(name) & mask;; slot = (slot + 1) & mask) {
            const std::size_t taken = slots_[slot];
            if (taken == 0) return slot;
            const char* entry = entries[taken - 1];
            if (std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=')
                return slot;
        }
    }
    void add(const std::vector<char*>& entries, std::size_t position) {
        const std::string_view name = name_of(entries[position]);
        if (name.empty()) return;
        const std::size_t slot = slot_of(entries, name);
        if (slots_[slot] != 0) return; // a later entry of a name already there
        slots_[slot] = position + 1;
        ++count_;
    }
    void place(std::string_view name, std::size_t taken) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = hash(name) & mask;
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = taken;
        ++count_;
    }

    std::vector<std::size_t> slots_; // an entry's position + 1; 0 empty; a power of two long
    std::size_t count_ = 0;
};

struct Index {
    std::vector<char*> entries;  // the environment, null-ended
    std::vector<char*> snapshot; // `entries` as written here last
    NameTable first;             // its first entry of each name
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

void index_names(Index& index) {
    index.first.fill(index.entries);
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
    const std::string_view key(name);
    const std::size_t found = index.first.find(index.entries, key);
    if (found == no_entry) return nullptr;
    return index.entries[found] + key.size() + 1;
}

bool indexed_setenv(const char* name, const char* value, bool overwrite) {
    try {
        Index& index = current_index();
        const std::size_t name_length = std::strlen(name);
        const std::size_t value_length = std::strlen(value);
        const std::string_view key(name, name_length);
        const std::size_t found = index.first.find(index.entries, key);
        if (found != no_entry && !overwrite) return true;
        const std::size_t size = name_length + value_length + 2;
        if (found != no_entry) {
            // A value that fits where the entry of this layer's own holds the old one goes there.
            const auto owned = index.owned.find(index.entries[found]);
            if (owned != index.owned.end() && owned->second >= size) {
                std::memcpy(owned->first + name_length + 1, value, value_length + 1);
                return true;
            }
        }
        // Room for a new entry first, so that nothing is changed unless all of it can be.
        if (found == no_entry) {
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
            if (found == no_entry) {
                // Indexed at the place the entry is about to take, the null's.
                index.entries.back() = entry;
                try {
                    index.first.insert(index.entries, index.entries.size() - 1);
                } catch (const std::bad_alloc&) {
                    index.entries.back() = nullptr;
                    throw;
                }
            }
        } catch (const std::bad_alloc&) {
            index.owned.erase(entry);
            std::free(entry);
            return false;
        }
        if (found != no_entry) {
            char* old = index.entries[found];
            index.entries[found] = entry;
            index.snapshot[found] = entry;
            retire(index, old);
            return true;
        }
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
        if (index.first.find(index.entries, std::string_view(name)) == no_entry) return true;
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
