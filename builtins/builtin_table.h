// The shell's table of its 39 built-in commands, which start-up hands to the built-in lookup.
#pragma once

#include <span>

#include "statement/builtin_lookup.h"

namespace vosku {

// The entries in their listed order.
std::span<const Command> builtin_commands();

} // namespace vosku
