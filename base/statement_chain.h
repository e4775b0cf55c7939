// How a separator between two statements decides whether the second one runs: the one rule of
// the shell's statement loop and of cmd.exe, so that a line behaves alike whichever of its
// commands are built-ins.
#pragma once

namespace vosku {

enum class Chain {
    always,    // "&": whatever the status
    if_ok,     // "&&": only after status 0
    if_failed, // "||": only after a non-zero status
};

// True when the statement after a separator of kind `chain` runs, `status` being the status of
// the last statement that ran. A statement that does not run leaves the status as it was, and
// its own separator decides about the statement after it: "false && a || b" runs b, and
// "true || a && b" runs b too.
constexpr bool next_statement_runs(Chain chain, int status) {
    switch (chain) {
    case Chain::if_ok:
        return status == 0;
    case Chain::if_failed:
        return status != 0;
    case Chain::always:
        break;
    }
    return true;
}

} // namespace vosku
