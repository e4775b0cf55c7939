// The start-up banner.
#pragma once

namespace vosku {

// Writes the banner to standard output: the screen cleared and bold first unless
// `argument_error`, the logo (double-byte box drawing under code pages 932, 942 and 943, ASCII
// otherwise), the banner text, and the attributes reset.
void show_banner(bool argument_error);

} // namespace vosku
