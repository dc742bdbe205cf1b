#pragma once

namespace zyltest {

// True when the Windows build runs under wine on Linux, whose file system acts in places
// where Windows itself acts otherwise (links, delete-on-close files that were moved).
bool RunningUnderWine();

} // namespace zyltest
