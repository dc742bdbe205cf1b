#pragma once

namespace zyl::platform {

// Owns one OS handle and closes it when it goes. Traits give the handle's type, the value
// that means "none" and the call that closes it:
//   struct Traits { using Handle = ...; static Handle Invalid(); static void Close(Handle); };
template <typename Traits> class ScopedHandle {
public:
    using Handle = typename Traits::Handle;

    ScopedHandle() noexcept = default;
    explicit ScopedHandle(Handle handle) noexcept : mHandle(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { Reset(); }

    bool IsValid() const noexcept { return mHandle != Traits::Invalid(); }
    Handle Get() const noexcept { return mHandle; }
    // Closes the handle held, if any, and holds the new one.
    void Reset(Handle handle = Traits::Invalid()) noexcept {
        if (mHandle != Traits::Invalid())
            Traits::Close(mHandle);
        mHandle = handle;
    }
    // Gives the handle up without closing it.
    Handle Release() noexcept {
        Handle handle = mHandle;
        mHandle = Traits::Invalid();
        return handle;
    }

private:
    Handle mHandle = Traits::Invalid();
};

} // namespace zyl::platform
