#include "zyl/objects/ObjModel.h"

#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <unordered_map>

#include "zyl/platform/Text.h"

namespace ZYL::Objects {

// Built on first use and never destroyed: at process exit a module that put an object into
// the factory may already be unloaded, and deleting its object then would run unmapped code.
class InternTable {
public:
    static InternTable& Instance() {
        static auto* table = new InternTable;
        return *table;
    }
    UString* Find(const wchar_t* text) {
        auto entry = mNames.emplace(text, nullptr).first;
        if (!entry->second)
            entry->second = new UString(entry->first.c_str());
        return entry->second;
    }
    int Calls() const { return mCalls; }
    void CountCall() { ++mCalls; }

private:
    std::unordered_map<std::wstring, UString*> mNames;
    int mCalls = 0;
};

namespace {

struct ErrorLog {
    int count = 0;
    std::wstring last;
};

ErrorLog& Errors() {
    static auto* log = new ErrorLog;
    return *log;
}

std::map<const UString*, IClone*>& Entries() {
    static auto* entries = new std::map<const UString*, IClone*>;
    return *entries;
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
    try {
        InternTable::Instance().CountCall();
        if (!text)
            return nullptr;
        return InternTable::Instance().Find(text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool ClassFactory::Contains(const UString* name) const noexcept {
    return name && Entries().count(name) != 0;
}

bool ClassFactory::AddObject(const UString* name, IClone* object) noexcept {
    bool added = false;
    if (name && object && !Contains(name)) {
        try {
            Entries().emplace(name, object);
            added = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!added)
        delete object;
    return added;
}

bool ClassFactory::RemoveObject(const UString* name) noexcept {
    auto found = name ? Entries().find(name) : Entries().end();
    if (found == Entries().end())
        return false;
    // The entry still stands while the object is destroyed, so code that runs in its
    // destructor and asks the factory for the name still reaches it.
    delete found->second;
    Entries().erase(name);
    return true;
}

IClone* ClassFactory::Create(const UString* name) noexcept {
    IClone* object = Object(name);
    return object ? object->Clone() : nullptr;
}

IClone* ClassFactory::Object(const UString* name) const noexcept {
    auto found = name ? Entries().find(name) : Entries().end();
    return found == Entries().end() ? nullptr : found->second;
}

ClassFactory* ObjModel::Factory() noexcept {
    static ClassFactory factory;
    return &factory;
}

void ObjModel::Error(const wchar_t* message, const wchar_t* detail1, const wchar_t* detail2,
                     const wchar_t* detail3, int code) noexcept {
    ErrorLog& log = Errors();
    ++log.count;
    try {
        log.last = message ? message : L"";
    } catch (const std::bad_alloc&) {
        log.last.clear();
    }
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
    return Errors().last.c_str();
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
