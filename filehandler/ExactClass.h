#pragma once

// Whether a handler is exactly ZYLFileHandler or an object of a class derived from it, told
// without run-time type information: hosts build derived handlers with it, without it
// (/GR-, -fno-rtti) and with other compilers' runtimes, and no type descriptor of theirs is
// read here.
#include "ZYLFileHandler.h"

namespace ZYL::Devices {

// Called at the end of each of ZYLFileHandler's constructors, where the object's table is
// ZYLFileHandler's own, whatever class is being built around it.
void NoteExactClassTable(const ZYLFileHandler& handler) noexcept;

// True when handler is a ZYLFileHandler itself, not an object of a derived class: its table
// is the one that the constructors saw. Also true while ~ZYLFileHandler runs, when calls on
// the object reach the base class's operations alone.
bool IsExactlyZYLFileHandler(const ZYLFileHandler& handler) noexcept;

} // namespace ZYL::Devices
