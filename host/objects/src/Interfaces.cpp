#include "zyl/objects/Interfaces.h"

namespace ZYL::Objects {

// Out of line so the vtables and type information live in this library alone. Our libraries
// and the module never ask a host's object for its type: a host may build without
// run-time type information.
IDelete::~IDelete() = default;
void IDelete::Delete() {
    delete this;
}
IClone::~IClone() = default;

} // namespace ZYL::Objects
