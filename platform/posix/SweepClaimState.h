#pragma once

#include "Handles.h"
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

// What a POSIX claim holds from Take to the end of its delete.
struct SweepClaim::State {
    posix::ScopedDescriptor held;      // holds the lock that keeps owners and sweeps out
    posix::ScopedDescriptor directory; // the claimed directory; the delete's walk takes it over
};

} // namespace zyl::platform
