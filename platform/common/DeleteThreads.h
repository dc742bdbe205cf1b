#pragma once

namespace zyl::platform {

// The most threads that one tree delete uses, the calling one included, for a process that
// may run on the given number of processors: at most those processors and 8, or what
// ZYL_DELETE_THREADS says (1 or 0 turns the threads off; at most 64); never less than 1.
// Each backend counts the processors and calls this once per process.
int DeleteThreadsFor(int processors) noexcept;

} // namespace zyl::platform
