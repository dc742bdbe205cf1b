#pragma once

#include <cstdint>

#include "zyl/platform/WideText.h"

namespace zyl::platform {

// The attribute word of an entry, as Windows reports it. On POSIX a directory carries
// kAttributeDirectory (a link to one too, as a Windows directory link does), a symbolic
// link kAttributeReparsePoint, and any other file kAttributeNormal.
constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeNormal = 0x80;
constexpr std::uint32_t kAttributeReparsePoint = 0x400;
// The answer for an entry that does not exist or cannot be read.
constexpr std::uint32_t kNoAttributes = 0xFFFFFFFF;

std::uint32_t GetAttributes(const wchar_t* path) noexcept;

// The full path of the running process's executable file (the program that loaded the
// module, not the module). Windows cuts it to 259 units, as GetModuleFileNameW does into a
// buffer of 260; POSIX does not cut it. False when it cannot be had.
bool ExecutablePath(WideText& out) noexcept;

} // namespace zyl::platform
