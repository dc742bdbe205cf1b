#pragma once

namespace zyl::platform {

// What an entry is, for a tool that tells why an operation that takes a regular file did
// not take this one.
enum class FileKind {
    Missing,
    Regular,
    Directory,
    DanglingLink, // a symbolic link whose target is not there
    Fifo,
    Socket,
    CharacterDevice,
    BlockDevice,
    Other,
};

// The kind of the entry at the path, a link followed. Windows knows regular files and
// directories only.
FileKind KindOf(const wchar_t* path) noexcept;

} // namespace zyl::platform
