#pragma once

#include "zyl/platform/Text.h"

namespace zyl::platform {

// What a caller tried to do with a path and could not.
enum class PathIntent {
    ListDirectory,   // read the entries of a directory
    ReadFile,        // open a file for reading
    WriteFile,       // write a file, replacing it or making it
    RemoveFile,      // delete a file, or a link as a link
    DeleteDirectory, // delete a directory (empty by then)
    MakeDirectory,   // make a directory with its missing parents
};

// Asks the system why the intent fails at the path now, with checks that change nothing
// (an attribute query, opening and closing at once, an access check of the parent). The
// operations of the file service answer only true or false; a tool that reports their
// failure asks afterwards, and the answer is the system's own text ("Permission denied").
// False, with reason empty, when the checks find nothing in the way (the entry changed
// meanwhile, or the cause is one that no check can show).
bool WhyCannot(PathIntent intent, const wchar_t* path, Utf8Text& reason) noexcept;

} // namespace zyl::platform
