// Start-up of the platform layer.
#include "platform/init.h"

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/environment.h"

namespace vosku {

void platform_init() {
    static bool done = false;
    if (done) return;
    done = true;
    drives_init();
    // The code page first: the environment is converted into it.
    codepage_init();
    environment_init();
}

} // namespace vosku
