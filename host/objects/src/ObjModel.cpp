#include "zyl/objects/ObjModel.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <new>

#include "NameTable.h"
#include "PointerMap.h"
#include "zyl/platform/Text.h"

namespace ZYL::Objects {

// Built on first use and never destroyed (neither it nor the factory's entries have a
// destructor): at process exit a module that put an object into the factory may already be
// unloaded, and deleting its object then would run unmapped code.
class InternTable {
public:
    static InternTable& Instance() noexcept {
        static InternTable table;
        return table;
    }
    // The one UString of the text; null when memory runs out.
    UString* Find(const wchar_t* text) noexcept {
        auto* entry = mNames.FindOrAdd(text);
        if (!entry)
            return nullptr;
        if (!entry->value) {
            void* room = std::malloc(sizeof(UString));
            if (!room)
                return nullptr;
            entry->value = new (room) UString(entry->text);
        }
        return entry->value;
    }
    int Calls() const noexcept { return mCalls; }
    void CountCall() noexcept { ++mCalls; }

private:
    NameTable<UString*> mNames;
    int mCalls = 0;
};

namespace {

// The error count and a copy of the last message, which LastError hands out.
struct ErrorLog {
    int count = 0;
    wchar_t* last = nullptr;

    void Keep(const wchar_t* message) noexcept {
        std::size_t length = std::wcslen(message);
        auto* copy = static_cast<wchar_t*>(std::realloc(last, (length + 1) * sizeof(wchar_t)));
        if (!copy) {
            if (last)
                last[0] = 0; // no room for the new message: none rather than an old one
            return;
        }
        std::wmemcpy(copy, message, length + 1);
        last = copy;
    }
};

ErrorLog& Errors() noexcept {
    static ErrorLog log;
    return log;
}

PointerMap<UString, IClone>& Entries() noexcept {
    static PointerMap<UString, IClone> entries;
    return entries;
}

struct Version {
    int major, minor, build, revision;
};

Version gHostVersion{8, 1, 401, 0};
Version gCheckedVersion{0, 0, 0, 0};
int gChecks = 0;

void WriteUtf8(const wchar_t* text) {
    zyl::platform::Utf8Text bytes;
    if (zyl::platform::ToUtf8(text, bytes))
        std::fputs(bytes.Text(), stderr);
}

} // namespace

UString* Intern(const wchar_t* text) noexcept {
    InternTable::Instance().CountCall();
    if (!text)
        return nullptr;
    return InternTable::Instance().Find(text);
}

bool ClassFactory::Contains(const UString* name) const noexcept {
    return name && Entries().Contains(name);
}

bool ClassFactory::AddObject(const UString* name, IClone* object) noexcept {
    bool added = name && object && Entries().Add(name, object);
    if (!added)
        delete object;
    return added;
}

bool ClassFactory::RemoveObject(const UString* name) noexcept {
    IClone* object = name ? Entries().Find(name) : nullptr;
    if (!object)
        return false;
    // The entry still stands while the object is destroyed, so code that runs in its
    // destructor and asks the factory for the name still reaches it.
    delete object;
    Entries().Remove(name);
    return true;
}

IClone* ClassFactory::Create(const UString* name) noexcept {
    IClone* object = Object(name);
    return object ? object->Clone() : nullptr;
}

IClone* ClassFactory::Object(const UString* name) const noexcept {
    return name ? Entries().Find(name) : nullptr;
}

ClassFactory* ObjModel::Factory() noexcept {
    static ClassFactory factory;
    return &factory;
}

void ObjModel::Error(const wchar_t* message, const wchar_t* detail1, const wchar_t* detail2,
                     const wchar_t* detail3, int code) noexcept {
    ErrorLog& log = Errors();
    ++log.count;
    log.Keep(message ? message : L"");
    WriteUtf8(message ? message : L"");
    for (const wchar_t* detail : {detail1, detail2, detail3}) {
        if (detail) {
            std::fputs(" ", stderr);
            WriteUtf8(detail);
        }
    }
    if (code)
        std::fprintf(stderr, " (%d)", code);
    std::fputs("\n", stderr);
}

int ObjModel::ErrorCount() noexcept {
    return Errors().count;
}
const wchar_t* ObjModel::LastError() noexcept {
    return Errors().last ? Errors().last : L"";
}
int ObjModel::InternCount() noexcept {
    return InternTable::Instance().Calls();
}

DLLVersionCheck::DLLVersionCheck(int major, int minor, int build, int revision) noexcept {
    gCheckedVersion = {major, minor, build, revision};
    ++gChecks;
}

int DLLVersionCheck::Count() noexcept {
    return gChecks;
}

void DLLVersionCheck::LastVersion(int& major, int& minor, int& build, int& revision) noexcept {
    major = gCheckedVersion.major;
    minor = gCheckedVersion.minor;
    build = gCheckedVersion.build;
    revision = gCheckedVersion.revision;
}

bool Toolkit::CheckCompatibleVersion(int major, int minor, int, int) noexcept {
    return major == gHostVersion.major && minor == gHostVersion.minor;
}

void Toolkit::SetHostVersion(int major, int minor, int build, int revision) noexcept {
    gHostVersion = {major, minor, build, revision};
}

} // namespace ZYL::Objects
