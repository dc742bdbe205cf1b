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
//
// Conventions of every operation: none throws; a failure shows only in the result. A
// returned KString* is a new string on the host heap that the caller deletes (`delete p`),
// null meaning "no result"; a returned const KString& stays the handler's. Paths in may use
// "/" and "\" alike. Directories the handler builds end with "/". One thread at a
// time per handler. After a failure, errno (POSIX) or GetLastError() (Windows) holds why: the
// failed system call's code or the module's own for a refusal. docs/reference.md has the
// same entries with their platform differences, exact declarations and failure codes.
//
// The registered handler (ZYLInitialize) belongs to the class factory: hosts never delete
// it. Delete() destroys and frees a handler that the caller made itself.
class ZYL_DEVICES_API IFileHandler : public ZYL::Objects::IDelete, public ZYL::Objects::IClone {
public:
    // The full path of the first entry (file or directory) named name, or null: null or empty
    // name, no match, no full path to be had, no memory. A name with two or more units that
    // starts with "/" or "\", or whose second unit is ":", is tried alone, flags unread.
    // Other names are tried in the locations that flags (FindFileFlags) select, always in
    // the order: executable directory and four levels above it, shader paths, shader
    // include paths, image paths, temp root, current directory. "*" and "?" match as
    // wildcards. Windows writes the result with "\"; POSIX with "/".
    virtual KString* FindFile(const KString* name, int flags) = 0;
    // The running program's directory (not the module's), ending in "/". Null when memory
    // runs out; empty when the system cannot tell it. Windows cuts the path to 259 units.
    virtual KString* ExeDirectory() = 0;
    // The temp root: the application's temporary directory (Sys) exactly as set, when one
    // is; else the system's, ending in "/" and made when missing (Windows: GetTempPathW;
    // POSIX: $TMPDIR when group and others cannot write to it, else <root>zyl-<uid>/ in it
    // or in /tmp, private to the user). Null when memory runs out, the system has none, or
    // (POSIX) that directory is refused, with one ObjModel::Error message saying why.
    virtual KString* TempDirectory() = 0;
    // Sweeps <temp root>zyl (<temp root>zyl-<uid>/zyl under a root others can write to):
    // deletes each directory there whose owner has ended (no live marker "wip"), unless it
    // was written in the last 10 seconds, through the root as it opened it, so nothing it
    // does leaves the root. Files, links and other users' directories (POSIX) stay. A root
    // that is a link, another user's or writable by others is refused: nothing deleted,
    // one ObjModel::Error message. Reports nothing else.
    virtual void ClearTempDirectory() = 0;
    // The process's current directory, ending in "/" (Windows appends it whatever the last
    // unit is, so a drive root gives "C://"; POSIX's root stays "/").
    // Null when memory runs out or the system cannot tell it.
    virtual KString* CurrentDirectory() = 0;
    // True when path names an existing directory (POSIX: a link to one too); false for
    // null, a file, a missing entry. The path is only read.
    virtual bool IsDirectory(KString* path) = 0;
    // Makes the directory with every missing parent. True when it was made or an entry of
    // that name exists already, even a file; false for null, empty or any other failure
    // (parents made by then stay). The path is only read.
    virtual bool MakeDirectory(KString* path) = 0;
    // A copy of the stored fragment library path; empty until set.
    virtual KString FragmentLibraryPath() = 0;
    // Stores the path exactly as given: nothing appended, nothing checked.
    virtual void FragmentLibraryPath(const KString& path) = 0;
    // Shader paths, shader include paths and image paths: three lists alike. Read: the
    // entry at index, the handler's own (valid until that list changes); an empty string
    // for an index outside 0..count-1. Add: appends the path, with "/" unless it ends with
    // "/" or "\"; duplicates stay. Remove: drops the entry at index; outside the range,
    // nothing. Count: the entries. FindFile tries each list in the order of adding.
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
    // Removes the directory and everything in it, at any depth, working relative to each
    // directory it holds open: links and junctions inside (even one swapped in meanwhile) are
    // removed as links, never followed. True when the directory itself is gone. False for an
    // empty, missing or file path, a last component "." or "..", or a path with no last
    // component such as "/" (nothing deleted), or when something could not go (the rest
    // has). Windows: a read-only entry is not deleted and no attribute is changed: it and
    // every directory above it stay (false); a "\\?\" path is taken as the plain form is.
    // Temporary storage clears the attribute in its own directories (the sweep, Clear). A
    // large tree is deleted by several threads when the handler is ZYLFileHandler itself
    // (ZYL_DELETE_THREADS=1 turns them off).
    virtual bool DeleteDirectory(const KString& path) = 0;
    // Deletes one file; true when the system did.
    virtual bool DelFile(const KString& path) = 0;
    // Creates a new, empty file "zyl<hex>.TMP" in the activated directory (made first when
    // needed; POSIX: mode 0600) and sets name to its path. False, name unchanged, when no
    // file could be made. The file goes with the directory at Clear or the handler's end.
    virtual bool TempFileName(KString& name) = 0;
    // A new stream on the file, the caller's, released with Delete(). An existing file opens
    // at position 0 with its content; when that open fails, for whatever reason, the file
    // is created or truncated. keep false: the file is deleted when the stream closes, an
    // existing one too. Null only when memory runs out; when neither open works the stream
    // has no file (Size() 0xFFFFFFFF). The path is only read.
    virtual IBinaryIOHandler* NewBinaryIOHandler(KString& path, bool keep) = 0;
    // Copies one file onto target with the source's permission bits. An existing target is
    // replaced whole: a new file beside it is renamed over it only when complete, so on any
    // failure (false) the target is as it was; its owner, group and extended attributes are
    // kept. False at once for a source or target that is not a regular file.
    virtual bool DoFileCopy(const KString& source, const KString& target) = 0;
    // Appends to names (the caller's list, not emptied first) the bare names of the
    // directory's subdirectories, "." and ".." among them (directories true), or of its
    // other entries (false), in the file system's order. Nothing when it cannot be listed.
    // Windows: a directory in the "\\?\" form is listed as the plain form is.
    virtual void FindFiles(const KString& directory, ListOfStrings& names, bool directories) = 0;
    // This handler's own temporary directory, "<temp root>zyl/<number>/" (Windows:
    // "<temp root>\zyl\<number>/", the same directory), made on first use or when it has
    // vanished, and marked live by its open "wip".
    // Null when memory runs out or no directory name could be had.
    virtual KString* GetActivatedTempDir() = 0;
    // Remembers the file (by its absolute, normalised path; once) to be deleted at Clear or
    // at the handler's end. Nothing happens on disk now.
    virtual void RegisterTempFile(const KString& path) = 0;
    // Forgets a remembered file; the file stays.
    virtual void UnregisterTempFile(const KString& path) = 0;
    // Deletes the remembered files, then the activated directory with its content, and
    // forgets both; the next activation makes a new directory. Windows keeps the directory
    // until its marker closes (next activation, or the handler's end); a sweep takes it.
    virtual void Clear() = 0;
    // The handlers alive in the process (of the module's class).
    virtual int CurObjectCount() const = 0;

protected:
    // Out of line: the device library keeps the live handlers, so that it finds the one that
    // the class factory holds without asking any object for its type.
    IFileHandler() noexcept;
    IFileHandler(const IFileHandler& other) noexcept;
    IFileHandler& operator=(const IFileHandler&) = default;
    ~IFileHandler() override;
};

} // namespace ZYL::Devices
