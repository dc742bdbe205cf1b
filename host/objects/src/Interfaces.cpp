#include "zyl/objects/Interfaces.h"

namespace ZYL::Objects {

// Out of line so the vtables and type information live in this library alone, and a
// dynamic_cast across library boundaries compares one identity.
IDelete::~IDelete() = default;
void IDelete::Delete() {
    delete this;
}
IClone::~IClone() = default;

} // namespace ZYL::Objects
