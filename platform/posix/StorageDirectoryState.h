#pragma once

#include <cstdint>

#include "Handles.h"
#include "common/RuntimeHeap.h"
#include "zyl/platform/TempStorage.h"

namespace zyl::platform {

// What an open StorageDirectory holds on POSIX: the directory's descriptor, which everything
// done in it goes through.
struct StorageDirectory::State {
    posix::ScopedDescriptor directory;
    // The directory that OpenActivated opened, as fstat described it; 0 for another.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    unsigned lastNumber = 0; // of the last name that CreateTempFile made; 0 for none
};

namespace posix {

// The open directory's descriptor; -1 when it is closed, which every call refuses (EBADF).
inline int DescriptorOf(const StorageDirectory& directory) noexcept {
    const StorageDirectory::State* held = directory.Held();
    return held ? held->directory.Get() : -1;
}

// The state of a directory that holds the opened descriptor, which it takes over; null, with
// the descriptor still the caller's, when memory runs out.
inline StorageDirectory::State* HoldOpened(ScopedDescriptor& opened) noexcept {
    auto* state = MakeState<StorageDirectory::State>();
    if (state)
        state->directory.Reset(opened.Release());
    return state;
}

} // namespace posix
} // namespace zyl::platform
