#pragma once

namespace zyl::platform {

// Owns one OS resource and releases it once, when the holder goes. Traits give the handle
// type (Handle), the value that holds nothing (Invalid()) and how to release one (Close).
template <typename Traits> class ScopedHandle {
public:
    using Handle = typename Traits::Handle;

    ScopedHandle() noexcept = default;
    explicit ScopedHandle(Handle handle) noexcept : mHandle(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : mHandle(other.Release()) {}
    ~ScopedHandle() { Reset(); }

    Handle Get() const noexcept { return mHandle; }
    bool IsValid() const noexcept { return mHandle != Traits::Invalid(); }
    // Gives the handle up without releasing it; the caller owns it then.
    Handle Release() noexcept {
        Handle handle = mHandle;
        mHandle = Traits::Invalid();
        return handle;
    }
    // Releases the handle held, if any, and holds the new one.
    void Reset(Handle handle = Traits::Invalid()) noexcept {
        if (mHandle != Traits::Invalid())
            Traits::Close(mHandle);
        mHandle = handle;
    }

private:
    Handle mHandle = Traits::Invalid();
};

} // namespace zyl::platform
