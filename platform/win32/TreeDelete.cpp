// The delete walk on Win32: by full paths in their "\\?\" form, one directory listed at a
// time. A reparse point (a directory link, a junction) is a leaf, removed as itself and never
// entered. The walk keeps its directories in an array on the heap, not on the stack, and
// holds one search handle at a time whatever the depth.
#include "zyl/platform/TreeDelete.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <new>

#include "Handles.h"
#include "LongPath.h"
#include "common/NameList.h"

namespace zyl::platform {
namespace {

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

bool IsDirectory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// One directory of the walk: where its path ends, and its subdirectories still to enter.
// Plain data: the array of frames moves when it grows.
struct Frame {
    std::size_t length;
    bool listed;
    NameList<wchar_t> subdirectories;
};

class Walk {
public:
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        for (std::size_t i = 0; i < mCount; ++i)
            mFrames[i].subdirectories.Release();
        std::free(mFrames);
    }

    // Deletes the directory at path, which the caller found to be a directory and no link.
    bool Run(win32::LongPath& path) {
        if (!Push(path.Length()))
            return false;
        while (mCount > 0) {
            Frame& top = mFrames[mCount - 1];
            path.Truncate(top.length);
            if (!top.listed)
                List(top, path);
            if (const wchar_t* subdirectory = top.subdirectories.Take()) {
                if (path.Push(subdirectory))
                    Push(path.Length()); // without memory it stays, and its parent with it
                continue;
            }
            mFrames[mCount - 1].subdirectories.Release();
            --mCount;
            bool removed = win32::RemoveEntry(path.Text(), true);
            if (mCount == 0)
                return removed;
        }
        return false;
    }

private:
    bool Push(std::size_t length) {
        if (mCount == mRoom) {
            std::size_t grown = mRoom ? mRoom * 2 : 16;
            auto* larger = static_cast<Frame*>(std::realloc(mFrames, grown * sizeof(Frame)));
            if (!larger)
                return false;
            mFrames = larger;
            mRoom = grown;
        }
        mFrames[mCount++] = Frame{length, false, NameList<wchar_t>{}};
        return true;
    }

    // Lists the directory once: other entries are removed as they come, subdirectories
    // noted for later. The search handle is closed before any subdirectory is entered.
    void List(Frame& frame, win32::LongPath& path) {
        frame.listed = true;
        std::size_t length = path.Length();
        if (!path.Push(L"*"))
            return;
        WIN32_FIND_DATAW entry;
        win32::ScopedFindHandle find(FindFirstFileExW(path.Text(), FindExInfoBasic, &entry,
                                                      FindExSearchNameMatch, nullptr,
                                                      FIND_FIRST_EX_LARGE_FETCH));
        path.Truncate(length);
        if (!find.IsValid())
            return; // it stays whole, and its removal reports that
        do {
            if (IsDotOrDotDot(entry.cFileName))
                continue;
            DWORD attributes = entry.dwFileAttributes;
            if (IsDirectory(attributes) && !IsLink(attributes)) {
                frame.subdirectories.Add(entry.cFileName);
                continue;
            }
            // A result is not examined: what stays makes the directory's removal fail.
            if (path.Push(entry.cFileName))
                win32::RemoveEntry(path.Text(), IsDirectory(attributes));
            path.Truncate(length);
        } while (FindNextFileW(find.Get(), &entry));
    }

    Frame* mFrames = nullptr;
    std::size_t mCount = 0;
    std::size_t mRoom = 0;
};

// Deletes whatever the long path names: a directory with everything below it, a directory
// link as a link, anything else as a file.
bool DeleteEntryAt(win32::LongPath& path) {
    DWORD attributes = GetFileAttributesW(path.Text());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!IsDirectory(attributes) || IsLink(attributes))
        return win32::RemoveEntry(path.Text(), IsDirectory(attributes));
    Walk walk;
    return walk.Run(path);
}

} // namespace

struct OpenDirectory::State {
    win32::LongPath path;
};

bool OpenDirectory::Open(const wchar_t* path) noexcept {
    Close();
    void* memory = std::malloc(sizeof(State));
    if (!memory)
        return false;
    mState = new (memory) State;
    if (!path || !mState->path.SetTree(path) ||
        !IsDirectory(GetFileAttributesW(mState->path.Text()))) {
        Close();
        return false;
    }
    return true;
}

void OpenDirectory::Close() noexcept {
    if (!mState)
        return;
    mState->~State();
    std::free(mState);
    mState = nullptr;
}

bool DeleteTreeAt(const OpenDirectory& directory, const wchar_t* name) noexcept {
    if (!directory.mState || !name || !*name || IsDotOrDotDot(name) || std::wcspbrk(name, L"/\\:"))
        return false;
    win32::LongPath path;
    if (!path.Assign(directory.mState->path) || !path.Push(name))
        return false;
    return DeleteEntryAt(path);
}

bool DeleteTree(const wchar_t* path) noexcept {
    win32::LongPath tree;
    if (!tree.SetTree(path))
        return false;
    DWORD attributes = GetFileAttributesW(tree.Text());
    if (!IsDirectory(attributes))
        return false; // nothing there, or a file: no directory to delete
    if (IsLink(attributes))
        return RemoveDirectoryW(tree.Text()); // the link alone: what it names lies outside
    Walk walk;
    return walk.Run(tree);
}

} // namespace zyl::platform
