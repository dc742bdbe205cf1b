#pragma once

#include <cstdio>

#include "zyl/objects/Export.h"
#include "zyl/objects/KString.h"

namespace ZYL::OS {

// Opens a C runtime stream. The mode is the C runtime's; a "D" in it makes the file
// temporary: it is deleted when the stream is closed with fclose. Only a regular file is
// opened: a FIFO, a socket, a device, a pipe or a directory fails, without waiting on it. 0 on
// success with the stream stored; non-zero on failure with *stream left null.
ZYL_OBJECTS_API int ufopen(std::FILE** stream, const ZYL::Objects::KString& path,
                           const char* mode) noexcept;
// The same with wide texts; the stream, or null.
ZYL_OBJECTS_API std::FILE* wfopen(const wchar_t* path, const wchar_t* mode) noexcept;

// The absolute form of the path, "." and ".." steps resolved by the text and one separator
// style ("\" on Windows, "/" on POSIX), so two spellings of one file give one text. Windows
// file systems ignore letter case, so there the text is in upper case. Released with free();
// null for a null or empty path or when memory runs out.
ZYL_OBJECTS_API wchar_t* NormalizePath(const wchar_t* path) noexcept;

} // namespace ZYL::OS
