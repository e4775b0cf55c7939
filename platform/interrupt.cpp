// The interrupt flag and its handler (interrupt.h).
#include "platform/interrupt.h"

#include "platform/signal_dispositions.h"
#include "platform/state_registry.h"

namespace vosku {

InterruptState interrupt_state;

namespace {

void reset_interrupt() {
    interrupt_state.raised = 0;
}

std::string describe_interrupt() {
    return interrupted() ? "raised" : "clear";
}

const StateRecord interrupt_record("platform/interrupt", StateScope::platform, reset_interrupt,
                                   describe_interrupt);

void on_interrupt(int) {
    raise_interrupt();
}

} // namespace

void install_interrupt_handler() {
    install_signal_handler(SIGINT, on_interrupt, SA_RESTART);
}

} // namespace vosku
