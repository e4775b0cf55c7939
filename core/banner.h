// The start-up banner.
#pragma once

namespace vosku {

class LocalVariables;

// Writes the banner to standard output: the screen cleared and bold first unless
// `argument_error`, the logo (double-byte box drawing under code pages 932, 942 and 943, ASCII
// otherwise), the banner text, and the attributes reset; on a plain terminal (TERM, looked up in
// `variables`) the text alone.
void show_banner(const LocalVariables& variables, bool argument_error);

} // namespace vosku
