// Inside the platform layer only: the signals whose disposition this layer has changed, so that a
// forked child that runs a program linked into this one puts exactly those back to their
// defaults (process.cpp).
#pragma once

namespace vosku {

// The disposition of `signal` may have been changed from the default by this layer.
void note_signal_disposition(int signal);

// `handler` installed for `signal` with `flags` and an empty mask, and noted.
void install_signal_handler(int signal, void (*handler)(int), int flags);

// Anything (an embedded interpreter) may have changed any disposition since they were last
// asked: every signal counts as changed until they are asked again.
void forget_signal_dispositions();

} // namespace vosku
