// Start-up of the platform layer, done before anything else reads the environment or the drives.
#pragma once

namespace vosku {

// Once per process: the locale's character type, the drive map and current drive, the
// environment in OS/2 form, the code pages. Later calls do nothing.
void platform_init();

} // namespace vosku
