#pragma once

#include <string>

namespace zyltest {

// The stress child of the temporary-storage stress run (the role "stress" of
// RunTempHelper): rounds of activation, temporary files, registry and sweeps on a temp
// root that other children share, until the file stop exists. Writes its counts into
// report after every round. 0 when it ended by itself, 1 when it could not work.
int RunStressChild(const std::wstring& root, const std::wstring& report, const std::wstring& stop);

} // namespace zyltest
