#pragma once

#include "zyl/objects/Export.h"
#include "zyl/objects/HeapOperators.h"

namespace ZYL::Objects {

// Base of every object that the host heap holds and that its holder releases with Delete.
// The destructor is declared first: its slot opens every table built on this class and
// Delete follows it, the order that the host's callers index.
class ZYL_OBJECTS_API IDelete : public HeapOperators {
protected:
    virtual ~IDelete();
    IDelete() = default;
    IDelete(const IDelete&) = default;
    IDelete& operator=(const IDelete&) = default;

public:
    // Destroys the object and returns its memory to the host heap.
    virtual void Delete();
};

// What the class factory holds: an object that can hand out a copy of itself (or itself).
// Deleting through this view destroys and frees the whole object.
class ZYL_OBJECTS_API IClone {
public:
    virtual ~IClone();
    // A new object or this one; null when none can be had.
    virtual IClone* Clone() = 0;

protected:
    IClone() = default;
    IClone(const IClone&) = default;
    IClone& operator=(const IClone&) = default;
};

// Keeps the live count of T: T supplies the static IncreaseNetObjectCount and
// DecreaseNetObjectCount. Holds no data.
template <typename T> class NetObjectCountImpl {
public:
    NetObjectCountImpl() noexcept { T::IncreaseNetObjectCount(); }
    NetObjectCountImpl(const NetObjectCountImpl&) noexcept { T::IncreaseNetObjectCount(); }
    NetObjectCountImpl& operator=(const NetObjectCountImpl&) noexcept { return *this; }
    ~NetObjectCountImpl() { T::DecreaseNetObjectCount(); }
};

} // namespace ZYL::Objects
