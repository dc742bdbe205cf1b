// One directory of a delete walk whose client sees every entry, by full paths in their
// "\\?\" form: a reparse point is yielded as a link and never entered.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "Handles.h"
#include "LongPath.h"
#include "zyl/platform/TreeDelete.h"

namespace zyl::platform {
namespace {

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

constexpr DWORD kDirectory = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;

} // namespace

struct DeleteWalk::State {
    win32::LongPath path; // this directory; an entry's name is pushed onto it for a call
    win32::ScopedFindHandle find;
    WIN32_FIND_DATAW entry;
    bool started = false;
    bool current = false; // whether entry holds a current entry
    bool link = false;    // opened as a tree's root that is a link to a directory
};

WalkStart DeleteWalk::Open(const wchar_t* path) noexcept {
    Close();
    void* memory = std::malloc(sizeof(State));
    if (!memory)
        return WalkStart::Failed;
    mState = new (memory) State;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (path && mState->path.SetTree(path))
        attributes = GetFileAttributesW(mState->path.Text());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & kDirectory)) {
        Close();
        return WalkStart::Failed;
    }
    if (attributes & kLink) {
        mState->link = true;
        return WalkStart::Link;
    }
    return WalkStart::Opened;
}

WalkStart DeleteWalk::OpenEntry(DeleteWalk& parent) noexcept {
    Close();
    State* above = parent.mState;
    if (!above || !above->current)
        return WalkStart::Failed;
    void* memory = std::malloc(sizeof(State));
    if (!memory)
        return WalkStart::Failed;
    mState = new (memory) State;
    if (!mState->path.Assign(above->path) || !mState->path.Push(above->entry.cFileName)) {
        Close();
        return WalkStart::Failed;
    }
    // Looked at again: a directory swapped for a link since it was listed is not entered.
    DWORD attributes = GetFileAttributesW(mState->path.Text());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Close();
        return WalkStart::Failed;
    }
    if (!(attributes & kDirectory) || (attributes & kLink)) {
        Close();
        return WalkStart::NotDirectory;
    }
    return WalkStart::Opened;
}

bool DeleteWalk::Next() noexcept {
    if (!mState || mState->link)
        return false;
    State& state = *mState;
    state.current = false;
    for (;;) {
        if (!state.started) {
            state.started = true;
            std::size_t length = state.path.Length();
            if (!state.path.Push(L"*"))
                return false;
            state.find.Reset(FindFirstFileExW(state.path.Text(), FindExInfoBasic, &state.entry,
                                              FindExSearchNameMatch, nullptr,
                                              FIND_FIRST_EX_LARGE_FETCH));
            state.path.Truncate(length);
            if (!state.find.IsValid())
                return false;
        } else if (!state.find.IsValid() || !FindNextFileW(state.find.Get(), &state.entry)) {
            state.find.Reset();
            return false;
        }
        if (!IsDotOrDotDot(state.entry.cFileName)) {
            state.current = true;
            return true;
        }
    }
}

const wchar_t* DeleteWalk::Name() noexcept {
    return mState && mState->current ? mState->entry.cFileName : L"";
}

WalkEntryKind DeleteWalk::Kind() const noexcept {
    if (!mState || !mState->current)
        return WalkEntryKind::File;
    DWORD attributes = mState->entry.dwFileAttributes;
    if (!(attributes & kDirectory))
        return WalkEntryKind::File;
    return (attributes & kLink) ? WalkEntryKind::DirectoryLink : WalkEntryKind::Directory;
}

bool DeleteWalk::DeleteEntry() noexcept {
    if (!mState || !mState->current)
        return false;
    State& state = *mState;
    std::size_t length = state.path.Length();
    if (!state.path.Push(state.entry.cFileName))
        return false;
    // An entry that was swapped for a directory link is removed as the link it now is.
    DWORD attributes = GetFileAttributesW(state.path.Text());
    bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & kDirectory);
    bool removed =
        (!directory || (attributes & kLink)) && win32::RemoveEntry(state.path.Text(), directory);
    state.path.Truncate(length);
    return removed;
}

bool DeleteWalk::RemoveEntryLink() noexcept {
    return DeleteEntry();
}

bool DeleteWalk::RemoveLink() noexcept {
    return mState && mState->link && RemoveDirectoryW(mState->path.Text());
}

bool DeleteWalk::Finish() noexcept {
    if (!mState || mState->link)
        return false;
    mState->find.Reset();
    bool removed = win32::RemoveEntry(mState->path.Text(), true);
    Close();
    return removed;
}

void DeleteWalk::Close() noexcept {
    if (!mState)
        return;
    mState->~State();
    std::free(mState);
    mState = nullptr;
}

} // namespace zyl::platform
