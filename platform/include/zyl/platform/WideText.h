#pragma once

#include <cstddef>

namespace zyl::platform {

// A wide text that a backend hands back: owned, null-terminated, released on destruction.
// Backends fill it; callers copy it out. Its memory is the C runtime's, never the host heap.
class WideText {
public:
    WideText() noexcept = default;
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    ~WideText();

    // Replaces the content with the first length units of text; false when memory runs out.
    bool Assign(const wchar_t* text, std::size_t length) noexcept;
    bool Assign(const wchar_t* text) noexcept;

    const wchar_t* Text() const noexcept { return mText ? mText : L""; }
    std::size_t Length() const noexcept { return mLength; }

private:
    wchar_t* mText = nullptr;
    std::size_t mLength = 0;
};

} // namespace zyl::platform
