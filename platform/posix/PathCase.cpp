/*
 * Leaves the path's text unchanged and reports success.
 */
#include "zyl/platform/PathCase.h"

namespace zyl::platform {

bool FoldPathCase(WideText&) noexcept {
    return true;
}

} // namespace zyl::platform
