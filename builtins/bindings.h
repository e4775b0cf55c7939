// The key-binding built-ins bindkey, bind and hotkey (handlers declared with all built-ins).
#pragma once

#include "exec/builtin_handlers.h"
