#pragma once

#include "zyl/devices/Export.h"
#include "zyl/devices/IBinaryIOHandler.h"
#include "zyl/objects/ArrayList.h"
#include "zyl/objects/Interfaces.h"
#include "zyl/objects/KString.h"

namespace ZYL::Devices {

using ZYL::Objects::KString;
using ZYL::Objects::ListOfStrings;

// The host's file service. The order of the virtual operations is part of the binary
// interface that the host's callers rely on: never reorder, insert or remove one.
// Returned KString pointers are new strings on the host heap that the caller owns.
class ZYL_DEVICES_API IFileHandler : public ZYL::Objects::IDelete, public ZYL::Objects::IClone {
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

protected:
    IFileHandler() = default;
    IFileHandler(const IFileHandler&) = default;
    IFileHandler& operator=(const IFileHandler&) = default;
    ~IFileHandler() override;
};

} // namespace ZYL::Devices
