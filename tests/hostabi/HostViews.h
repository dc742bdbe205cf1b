#pragma once

// The module's interfaces as a host compiled to their slot lists declares them, written from
// the order of the slots alone. Nothing but the position of each slot joins these to the
// module's own declarations. Strings and lists are the object model's: the host's own
// library, not what is under test.
//
// In Microsoft's ABI a virtual destructor takes one slot, the scalar deleting destructor
// (a delete-expression calls it with the flag that frees the object), and overloads of one
// name share adjacent slots in the reverse of their declaration order. A host declares the
// overloads in the order listed, as the module does, so both count alike.
#include <cstdint>

#include "ZYLObjects.h"

// Outside an unnamed namespace: closed to one file, the hierarchy would have no class that
// implements these functions, and the compiler may draw conclusions about the calls from it
// (g++ warns of uninitialised values that are not there).
namespace hostview {

using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

// Each destructor is a real virtual destructor, so that it takes the slots that this
// compiler's ABI gives one: two under the Itanium ABI that g++, clang and mingw-w64 follow
// (the complete-object destructor, then the deleting destructor that a delete-expression
// calls), one under Microsoft's (the deleting destructor). A host built to the same ABI as
// the module counts them the same way, and Delete follows them.
class IDelete {
public:
    virtual ~IDelete() = default;
    virtual void Delete() = 0;
};

class IClone {
public:
    virtual ~IClone() = default;
    virtual IClone* Clone() = 0;
};

class IBinaryIOHandler : public IDelete {
public:
    virtual int ReadBytes(void* buffer, int count) = 0;
    virtual int WriteBytes(const void* data, int count) = 0;
    virtual int Seek(int offset) = 0;
    virtual void Close() = 0;
    virtual std::uint32_t Size() = 0;
};

class IFileHandler : public IDelete, public IClone {
public:
    virtual KString* FindFile(const KString* name, int flags) = 0;
    virtual KString* ExeDirectory() = 0;
    virtual KString* TempDirectory() = 0;
    virtual void ClearTempDirectory() = 0;
    virtual KString* CurrentDirectory() = 0;
    virtual bool IsDirectory(KString* path) = 0;
    virtual bool MakeDirectory(KString* path) = 0;
    virtual KString FragmentLibraryPath() = 0;
    virtual void FragmentLibraryPath(const KString& path) = 0;
    virtual const KString& ShaderPath(int index) const = 0;
    virtual void AddShaderPath(const KString& path) = 0;
    virtual void RemoveShaderPath(int index) = 0;
    virtual int ShaderPathCount() = 0;
    virtual const KString& ShaderIncludePath(int index) const = 0;
    virtual void AddShaderIncludePath(const KString& path) = 0;
    virtual void RemoveShaderIncludePath(int index) = 0;
    virtual int ShaderIncludePathCount() = 0;
    virtual const KString& ImagePath(int index) const = 0;
    virtual void AddImagePath(const KString& path) = 0;
    virtual void RemoveImagePath(int index) = 0;
    virtual int ImagePathCount() = 0;
    virtual bool DeleteDirectory(const KString& path) = 0;
    virtual bool DelFile(const KString& path) = 0;
    virtual bool TempFileName(KString& name) = 0;
    virtual IBinaryIOHandler* NewBinaryIOHandler(KString& path, bool keep) = 0;
    virtual bool DoFileCopy(const KString& source, const KString& target) = 0;
    virtual void FindFiles(const KString& directory, ListOfStrings& names, bool directories) = 0;
    virtual KString* GetActivatedTempDir() = 0;
    virtual void RegisterTempFile(const KString& path) = 0;
    virtual void UnregisterTempFile(const KString& path) = 0;
    virtual void Clear() = 0;
    virtual int CurObjectCount() const = 0;
};

// The locations of FindFile, as the host passes them.
enum FindFileFlags { FindInCurrentDirectory = 0x01, FindInShaderPaths = 0x04 };

} // namespace hostview
