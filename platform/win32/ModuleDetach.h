#pragma once

namespace zyl::platform::win32 {

// Called by the library's entry point when the module is unloaded or the process ends:
// from then on the loader's lock may be held while module code runs (the destruction of
// static handlers), under which no thread may be started, and at process end none would
// run. The delete walk then stays on the calling thread.
void NoteModuleDetach() noexcept;

// True once NoteModuleDetach was called.
bool ModuleDetaching() noexcept;

} // namespace zyl::platform::win32
