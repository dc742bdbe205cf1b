#pragma once

#include <cstddef>

namespace zyl::platform::win32 {

// A full path in the "\\?\" form, which every file call takes at any length up to the
// system's 32,767 units and reads literally (no "." or ".." is resolved, no final dot or
// space dropped), with "\" as its only separator. Its memory is the C runtime's.
class LongPath {
public:
    LongPath() noexcept = default;
    LongPath(const LongPath&) = delete;
    LongPath& operator=(const LongPath&) = delete;
    ~LongPath();

    // The full form of a path as the caller wrote it (relative to the current directory, with
    // either separator, with or without a drive), its final separators dropped. False when
    // it has no last component (a drive or share root), when that is "." or "..", or when
    // memory runs out.
    bool SetTree(const wchar_t* path) noexcept;
    // Copies another long path.
    bool Assign(const LongPath& other) noexcept;
    // Cuts the path back to a length that Length gave before.
    void Truncate(std::size_t length) noexcept;

    const wchar_t* Text() const noexcept { return mUnits ? mUnits : L""; }
    std::size_t Length() const noexcept { return mLength; }

private:
    bool Reserve(std::size_t length) noexcept;

    wchar_t* mUnits = nullptr;
    std::size_t mLength = 0;
    std::size_t mRoom = 0;
};

} // namespace zyl::platform::win32
