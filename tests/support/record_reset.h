// One state record put back by its name, for tests of a cache that follow its owner through the
// owner's reset (platform/state_registry.h).
#pragma once

namespace vosku::test_support {

// Puts back the record registered as `name` ("platform/drives"); false when none is.
bool reset_record(const char* name);

} // namespace vosku::test_support
