#pragma once

namespace zyltest {

// The threads that this process runs now; 0 where the system does not tell.
int ThreadCount();

} // namespace zyltest
