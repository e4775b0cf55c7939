// The built-in keysets: the default layer and the layers vosku, tcsh and ws.
#pragma once

#include <span>

namespace vosku {

struct Keyset {
    const char* name; // lower case
    void (*install)();
    const char* description;
};

// vosku, emacs, tcsh, ws, vz, in the order bind lists and searches them.
std::span<const Keyset> keysets();

// The keyset named name, ignoring ASCII letter case; nullptr when there is none.
const Keyset* find_keyset(const char* name);

// Installs the named keyset: a clean table with the default layer, then the keyset's own rows
// (earlier bindkey and hotkey changes are lost). False, changing nothing, for an unknown name.
[[nodiscard]] bool install_keyset(const char* name);

} // namespace vosku
