// Start-up of the platform layer.
#include "platform/init.h"

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/state_registry.h"

namespace vosku {

namespace {

// The file's record: whether platform_init() has run.
struct Initialization {
    bool done = false;
};
Initialization initialization;

void reset_initialization() {
    initialization = Initialization();
}

const StateRecord initialization_record("platform/init", StateScope::platform,
                                        reset_initialization);

} // namespace

void platform_init() {
    if (initialization.done) return;
    initialization.done = true;
    drives_init();
    // The code page first: the environment is converted into it.
    codepage_init();
    environment_init();
}

} // namespace vosku
