// Stand-ins for parts of the shell that other parts are still building. Each file here defines one
// function that its owner has not yet written; the owner deletes the file when the real one lands.
#pragma once

namespace vosku {

// Writes "NAME: not available yet" to standard error; status 1.
int pending_builtin(const char* name);

} // namespace vosku
