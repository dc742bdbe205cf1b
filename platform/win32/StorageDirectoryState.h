#pragma once

#include "Handles.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/WideText.h"

namespace zyl::platform {

// What an open StorageDirectory holds on Win32: the directory's path, which everything done
// in it goes by, and for a root that OpenRoot checked, the root itself, held open without
// sharing its deletion so that the path keeps naming it.
struct StorageDirectory::State {
    WideText path;                // with a final "/"
    win32::ScopedFileHandle root; // none for a directory held by its path alone
};

namespace win32 {

// The path of an open directory, with a final "/". The directory must be open (IsOpen).
inline const WideText& PathOf(const StorageDirectory& directory) noexcept {
    return directory.Held()->path;
}

} // namespace win32
} // namespace zyl::platform
