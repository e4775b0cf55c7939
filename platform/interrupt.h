// The interrupt flag (Ctrl-C) and its handler: the handler only sets the flag; the shell's
// long-running work polls it, and every line starts with it cleared.
#pragma once

#include <csignal>

namespace vosku {

// The file's record (interrupt.cpp), declared here so that polling the flag costs one load.
struct InterruptState {
    volatile std::sig_atomic_t raised = 0;
};
extern InterruptState interrupt_state;

// True once an interrupt came and the flag has not been cleared since.
inline bool interrupted() noexcept {
    return interrupt_state.raised != 0;
}
inline void clear_interrupt() noexcept {
    interrupt_state.raised = 0;
}
// Sets the flag as the handler does: for a Ctrl-C read as a key, or a harness that stops a run.
inline void raise_interrupt() noexcept {
    interrupt_state.raised = 1;
}

// Installs the handler for SIGINT, once, at start-up: from then on an interrupt only sets the
// flag. Interrupted system calls are restarted, so no output or input is lost to the signal.
// Nothing else in the process changes the disposition of SIGINT for good (an embedded
// interpreter's handler is in place only while it runs).
void install_interrupt_handler();

} // namespace vosku
