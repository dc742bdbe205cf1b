#pragma once

#include <cstddef>
#include <cstring>

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// Whether the platform finds an entry for the path itself: a file, a directory or any other
// kind. "*" (any run of units) and "?" (one unit) in the last component are wildcards, and
// the path then exists when any entry of its directory matches. A link is an entry of its
// own, dangling or not. "." and ".." steps are resolved by the text first, on POSIX as the
// Windows lookup does, so that FullPath of the path names the very entry that was found.
// False for a null or empty path and when the lookup fails.
bool EntryExists(const wchar_t* path) noexcept;

// The full path of an existing or missing path: a relative one is joined to the process's
// current directory and "." and ".." steps are resolved by the text alone. Windows writes
// "\" throughout and gives false when the result does not fit into 260 units; POSIX writes
// "/" and cuts nothing. False for a null or empty path and when the form cannot be had.
bool FullPath(const wchar_t* path, WideText& out) noexcept;

} // namespace zyl::platform

namespace zyl::platform {

// A directory or a name that a search joins, in the system's own form (the system's bytes
// on POSIX, wide units on Windows), made once so that each try of a search is a copy of
// the two and one lookup.
class SearchText {
public:
    SearchText() noexcept = default;
    SearchText(const SearchText&) = delete;
    SearchText& operator=(const SearchText&) = delete;
    ~SearchText();

    // Takes the text in. False when it cannot be written in the system's form or memory
    // runs out; a try with it then takes the slow way, which gives the same answer.
    bool Assign(const wchar_t* text) noexcept;

private:
    friend class SearchCandidate;

    char* mUnits = nullptr; // the system's units, as bytes; the C runtime's memory
    std::size_t mSize = 0;  // in bytes, without a terminating zero
    std::size_t mRoom = 0;  // of mUnits, in bytes; grows, never shrinks
    bool mReady = false;
    // Whether the text holds a separator, and whether its part after the last one (all of
    // it without one) is more than a plain entry name: a wildcard, or on Windows a unit that
    // the system reads in a special way there.
    bool mHasSeparator = false;
    bool mLastIsSpecial = false;
    // Whether the text ends with a unit that the system reads in a special way at the end of
    // a path (on Windows a separator, "." or a space, which its path rules drop).
    bool mEndIsSpecial = false;
    // POSIX: whether the text opens with a unit that stands for a continuation byte, and
    // ends with one that stands for any byte above 0x7F. Joined, two such texts could spell
    // a valid sequence where each alone held lone bytes: the joined text is then written
    // as a whole.
    bool mOpensWithByteUnit = false;
    bool mClosesWithByteUnit = false;
    // POSIX: whether a part of the text between separators (its first and last parts among
    // them) is "." or "..". A joined text can hold such a step only where one of its two
    // texts does, since a step that the join makes needs one on either side; a text without
    // one needs no resolving before its lookup.
    bool mHasDotStep = false;
};

// What a try found out.
enum class TryResult { Missing, Found, Failed };

// The tries of one search for one name: each joins a directory and the name in one buffer
// that is kept from try to try. The name's units stay at the buffer's end from try to try,
// so that a try copies only its directory, into the room right before them.
class SearchCandidate {
public:
    SearchCandidate() noexcept = default;
    SearchCandidate(const SearchCandidate&) = delete;
    SearchCandidate& operator=(const SearchCandidate&) = delete;
    ~SearchCandidate();

    // Takes the name that every try joins to its directory, before the first try. The text
    // stays the caller's, unchanged, for as long as the tries go on. A name that cannot be
    // taken in (memory) sends every try the general way, which gives the same answer.
    void SetName(const wchar_t* nameText) noexcept;

    // Whether EntryExists holds for the directory's text followed directly by the name's:
    // directoryText is the text that the directory was made from. Failed only when memory
    // runs out before the answer could be had. Inline, and the system's answer comes
    // straight back to the caller's loop: on processors whose return predictions the kernel
    // clears on every way back from a system call, each frame between the call and the loop
    // costs a mispredicted return per try.
    TryResult Exists(const SearchText& directory, const wchar_t* directoryText) noexcept {
        // The joined text's last component is the name's, or the directory's tail with the
        // name when the name has no separator of its own.
        bool plain = directory.mReady && mName.mReady && !mName.mLastIsSpecial &&
                     !mName.mEndIsSpecial && (mName.mHasSeparator || !directory.mLastIsSpecial) &&
                     !(directory.mClosesWithByteUnit && mName.mOpensWithByteUnit);
        if (!plain)
            return ExistsAsWhole(directoryText, mNameText);
        if ((directory.mSize > mNameAt || mNameRewritten) && !PlaceName(directory.mSize))
            return TryResult::Failed;
        char* joined = mBuffer + mNameAt - directory.mSize;
        if (directory.mSize)
            std::memcpy(joined, directory.mUnits, directory.mSize);
        bool hasDotStep = directory.mHasDotStep || mName.mHasDotStep;
        // Resolving the steps rewrites the joined text, the name's units among them.
        mNameRewritten = hasDotStep;
        return PlainEntryLookup(joined, hasDotStep) == 0 ? TryResult::Found : TryResult::Missing;
    }

private:
    // Wildcards, a join that the system's form cannot take part by part, or a text that
    // could not be taken in: the joined text goes the general way.
    static TryResult ExistsAsWhole(const wchar_t* directoryText, const wchar_t* nameText) noexcept;

    // Makes room for a directory of directorySize bytes before the name and writes the
    // name's units and a terminating zero at the buffer's end. False when memory runs out.
    bool PlaceName(std::size_t directorySize) noexcept;

    // The platform's lookup of a joined path in the system's form, zero-terminated, whose
    // last component is a plain entry name: 0 when the entry exists, as the system's own
    // lookup answers, which it gives back as it is. It may rewrite the text as it resolves
    // the path's "." and ".." steps (POSIX), which it does only when hasDotStep says there
    // may be one.
    static int PlainEntryLookup(char* units, bool hasDotStep) noexcept;

    SearchText mName;
    const wchar_t* mNameText = L"";
    char* mBuffer = nullptr; // the C runtime's memory; grows, never shrinks
    std::size_t mCapacity = 0;
    // Where the name's units begin in mBuffer, which is also the room for a directory
    // before them; none before the first try.
    std::size_t mNameAt = 0;
    bool mNameRewritten = true; // the name is to be written (again) before the next try
};

} // namespace zyl::platform
