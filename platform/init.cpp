// Start-up of the platform layer.
#include "platform/init.h"

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/fresh_process.h"

namespace vosku {

namespace {
bool done = false;
} // namespace

void forget_initialization() {
    done = false;
}

void platform_init() {
    if (done) return;
    done = true;
    drives_init();
    // The code page first: the environment is converted into it.
    codepage_init();
    environment_init();
}

} // namespace vosku
