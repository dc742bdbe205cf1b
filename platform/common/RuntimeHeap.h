#pragma once

// The platform's own memory comes from the C runtime's heap (malloc and free), never from
// operator new: the module's operator new serves from the host's heap, which belongs to the
// host and is there for what crosses to it. A backend's hidden state, a listing's buffer and
// a walk's frames are the platform's alone and live in the C runtime's heap, so that they
// work the same before the host's heap is set up and after it is gone. Running out of memory
// is a result here (a null pointer, a false), never an exception.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace zyl::platform {

// Makes a T, initialised from the arguments as T{arguments...}, in memory of its own
// followed by tailBytes more that the T may use past its end (a text that it holds, say).
// Null when memory runs out or the size does not fit. Give it back with FreeState.
template <typename T, typename... Arguments>
T* MakeStateWithTail(std::size_t tailBytes, Arguments&&... arguments) noexcept {
    static_assert(noexcept(T{std::forward<Arguments>(arguments)...}),
                  "state made in the C runtime's heap must not throw as it is made");
    if (tailBytes > static_cast<std::size_t>(-1) - sizeof(T))
        return nullptr;
    void* memory = std::malloc(sizeof(T) + tailBytes);
    if (!memory)
        return nullptr;
    return new (memory) T{std::forward<Arguments>(arguments)...};
}

// Makes a T, initialised from the arguments as T{arguments...}, in memory of its own. Null
// when memory runs out. Give it back with FreeState.
template <typename T, typename... Arguments> T* MakeState(Arguments&&... arguments) noexcept {
    return MakeStateWithTail<T>(0, std::forward<Arguments>(arguments)...);
}

// Ends the T that MakeState or MakeStateWithTail made and gives its memory back; nothing
// for null. The pointer is set to null, so that no one uses or frees it again.
template <typename T> void FreeState(T*& state) noexcept {
    if (!state)
        return;
    state->~T();
    std::free(state);
    state = nullptr;
}

} // namespace zyl::platform
