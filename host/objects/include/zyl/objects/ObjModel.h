#pragma once

#include <cstdint>

#include "zyl/objects/Export.h"
#include "zyl/objects/HeapOperators.h"
#include "zyl/objects/Interfaces.h"

namespace ZYL::Objects {

// An interned name: the one object that stands for a text, so that everyone who names a
// factory entry with the same text names the same entry.
class ZYL_OBJECTS_API UString {
public:
    const wchar_t* Text() const noexcept { return mText; }

private:
    friend class InternTable;
    explicit UString(const wchar_t* text) noexcept : mText(text) {}
    const wchar_t* mText;
};

// The one UString of the text; lives until the process ends. Null for a null text or when
// memory runs out.
ZYL_OBJECTS_API UString* Intern(const wchar_t* text) noexcept;

// The process's registry of named objects. It owns what it holds: an object that it takes
// stays until its entry is removed, and is then deleted.
class ZYL_OBJECTS_API ClassFactory {
public:
    // True when an entry stands under the name.
    bool Contains(const UString* name) const noexcept;
    // Enters the object under the name. It refuses a null name, a null object and a name
    // that already has an entry; a refused object is deleted, so it never leaks.
    bool AddObject(const UString* name, IClone* object) noexcept;
    // Deletes the object under the name while its entry still stands, then removes the
    // entry. False when nothing stands under the name.
    bool RemoveObject(const UString* name) noexcept;
    // The entry's Clone(), owned as the object's Clone decides; null when there is no entry.
    IClone* Create(const UString* name) noexcept;
    // The object under the name, still held by the factory; null when there is none.
    IClone* Object(const UString* name) const noexcept;

private:
    friend class ObjModel;
    ClassFactory() = default;
};

class ZYL_OBJECTS_API ObjModel {
public:
    // The process's one class factory; never null.
    static ClassFactory* Factory() noexcept;
    // Writes the message to standard error and keeps it (ErrorCount, LastError). The other
    // texts, when not null, follow the message; code is written when it is not 0.
    static void Error(const wchar_t* message, const wchar_t* detail1, const wchar_t* detail2,
                      const wchar_t* detail3, int code) noexcept;
    static int ErrorCount() noexcept;
    // The message of the last Error; empty when there was none.
    static const wchar_t* LastError() noexcept;
    // Calls of Intern since the process started.
    static int InternCount() noexcept;

    // The allocator that modules pass to the allocator-taking operator new: the host heap.
    static IMemoryAllocator* mDefaultAllocator;
};

// Built by each module at load time with the module's own version.
class ZYL_OBJECTS_API DLLVersionCheck {
public:
    DLLVersionCheck(int major, int minor, int build, int revision) noexcept;
    // How many checks were built, and the version the last one carried.
    static int Count() noexcept;
    static void LastVersion(int& major, int& minor, int& build, int& revision) noexcept;
};

class ZYL_OBJECTS_API Toolkit {
public:
    // True when the major and minor numbers equal the host's.
    static bool CheckCompatibleVersion(int major, int minor, int build, int revision) noexcept;
    // The host's version; 8.1.401.0 unless set.
    static void SetHostVersion(int major, int minor, int build, int revision) noexcept;
};

} // namespace ZYL::Objects
