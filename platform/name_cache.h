// Inside the platform layer only: the letter-case lookup of names in one directory, with the
// folded names of directories looked up more than once kept while the directory is unchanged.
#pragma once

#include <string>
#include <vector>

namespace vosku {

// Looks `name` (host text) up in the host directory `dir` with ASCII letters folded (bytes from
// 0x80 never fold); when several entries match, the first byte-wise wins and replaces `name`.
// While text is converted, an entry is compared in the form it takes through the code page and
// back (host_round_trip), so a name the page cannot hold, listed with "?", is found by that
// spelling. False when nothing matches or the directory cannot be read. The caller has already
// tried the exact name.
bool fold_lookup(const std::string& dir, std::string& name);

// The same for several names at once, with one read of the directory at most: each name found
// is replaced and its flag in `found` (resized to the names) set.
void fold_lookup_all(const std::string& dir, std::vector<std::string>& names,
                     std::vector<bool>& found);

} // namespace vosku
