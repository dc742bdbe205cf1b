#pragma once

#include "ZYLDevices.h"
#include "ZYLObjects.h"

namespace zyltest {

// A factory entry that is not a file handler, and that tells when it is destroyed and
// whether its entry still stood at that moment.
class ForeignObject : public ZYL::Objects::IClone, public ZYL::Objects::HeapOperators {
public:
    ForeignObject(bool* destroyed, const ZYL::Objects::UString* name = nullptr,
                  bool* entryStoodAtDestruction = nullptr)
        : mDestroyed(destroyed), mName(name), mEntryStood(entryStoodAtDestruction) {}
    ~ForeignObject() override {
        if (mDestroyed)
            *mDestroyed = true;
        if (mEntryStood)
            *mEntryStood = ZYL::Objects::ObjModel::Factory()->Contains(mName);
    }
    ZYL::Objects::IClone* Clone() override { return this; }

private:
    bool* mDestroyed;
    const ZYL::Objects::UString* mName;
    bool* mEntryStood;
};

inline ZYL::Objects::UString* FileHandlerName() {
    return ZYL::Objects::Intern(L"FileHandler");
}

} // namespace zyltest
