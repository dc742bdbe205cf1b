#pragma once

// The file-service module: its handler class, the flags of FindFile and its two exports.
#include <cstdio>

#include "ZYLDevices.h"
#include "ZYLFileHandlerExport.h"
#include "ZYLObjects.h"

namespace zyl::platform {
class StorageDirectory;
}

namespace ZYL::Devices {

struct SearchPathEncodings;

// The locations that FindFile searches. The search runs in a fixed order that is not the
// order of the bits: executable directory, shader paths, shader include paths, image
// paths, temp root, current directory.
enum FindFileFlags {
    FindInCurrentDirectory = 0x01,
    FindInExeDirectory = 0x02,
    FindInShaderPaths = 0x04,
    FindInShaderIncludePaths = 0x08,
    FindInTempDirectory = 0x10,
    FindInImagePaths = 0x20,
};

// Where a candidate of a search comes from: the bit of FindFileFlags that selected its
// stage, or AbsoluteName for a name that is tried as it stands.
enum class FindFileStage {
    AbsoluteName = 0,
    CurrentDirectory = FindInCurrentDirectory,
    ExeDirectory = FindInExeDirectory,
    ShaderPaths = FindInShaderPaths,
    ShaderIncludePaths = FindInShaderIncludePaths,
    TempDirectory = FindInTempDirectory,
    ImagePaths = FindInImagePaths,
};

// Told every candidate that a search tries, in the order of the tries.
class IFindFileObserver {
public:
    // The candidate is valid during the call only.
    virtual void Tried(FindFileStage stage, const KString& candidate, bool exists) = 0;

protected:
    ~IFindFileObserver() = default;
};

// The module's file service. Normally one exists: the one that ZYLInitialize registers
// under "FileHandler". Operations that build on other operations call them virtually on
// this object, so a derived class that replaces one changes every operation built on it.
class ZYL_FILEHANDLER_API ZYLFileHandler : public IFileHandler,
                                           public ZYL::Objects::NetObjectCountImpl<ZYLFileHandler> {
public:
    ZYLFileHandler();
    // Copies take the fragment library path and the three search-path lists. Temporary
    // storage has one owner: a copy starts without any, and an assignment keeps the
    // target's own.
    ZYLFileHandler(const ZYLFileHandler& other);
    ZYLFileHandler& operator=(const ZYLFileHandler& other);
    // Closes the marker stream, runs Clear, then destroys the members.
    ~ZYLFileHandler() override;

    KString* FindFile(const KString* name, int flags) override;
    KString* ExeDirectory() override;
    KString* TempDirectory() override;
    // Deletes the abandoned directories of the sweep root, within the root as it was opened.
    // A derived class gets FindFiles(<sweep root>, names, true) once, FindFiles(<sweep
    // root>/<name>, files, false) for each name that the opened root also lists as a
    // directory (a "wip" in files keeps the directory, unless, on POSIX, the directory
    // holds that file and no live owner's lock), and DeleteDirectory(<sweep
    // root>/<name>) for each directory claimed, which the base operation answers by deleting
    // the claimed directory itself, relative to the opened root, whatever the path names.
    void ClearTempDirectory() override;
    KString* CurrentDirectory() override;
    bool IsDirectory(KString* path) override;
    bool MakeDirectory(KString* path) override;
    KString FragmentLibraryPath() override;
    void FragmentLibraryPath(const KString& path) override;
    const KString& ShaderPath(int index) const override;
    void AddShaderPath(const KString& path) override;
    void RemoveShaderPath(int index) override;
    int ShaderPathCount() override;
    const KString& ShaderIncludePath(int index) const override;
    void AddShaderIncludePath(const KString& path) override;
    void RemoveShaderIncludePath(int index) override;
    int ShaderIncludePathCount() override;
    const KString& ImagePath(int index) const override;
    void AddImagePath(const KString& path) override;
    void RemoveImagePath(int index) override;
    int ImagePathCount() override;
    // Removes the directory with everything in it. A derived class gets, for each entry in
    // the listing's order and with its full path, DeleteDirectory for a subdirectory (one that
    // may not be listed too: it goes when empty) and for a link to a directory, DelFile for
    // anything else. An object of this class itself gets no call per entry.
    // The walk under way is recorded for the thread that runs it, innermost level first: the
    // directory held open, positioned at the entry that it handed over, and that entry's
    // path. The base DeleteDirectory and DelFile consult the record: called during the
    // override's call, on that thread, with the path that it was handed (the same string or
    // an equal copy), they act on the entry as the walk holds it open (a link loses the link
    // alone), never by the path. A path of anything else, a call from another thread and a
    // call after the override returned act by the path, as a call from outside a walk does.
    // Where the calling thread's stack runs short (a level may take 64 KiB), the walk goes on
    // on a thread with a large stack while the caller waits, and the record goes with it: the
    // calls still come one at a time.
    // The path that the walk hands to DeleteDirectory is a string of the walk's, one for the
    // whole depth: while the base DeleteDirectory runs for that entry, the walk writes the
    // paths of the entries below it into that string (it reads longer, and its units may move:
    // a ToChars() pointer taken before the base call is not valid after it), and it reads as
    // the entry's path again when the base call returns. A copy made before keeps its text.
    // Its units are written in place, so GetLen counts them when asked.
    // Threads: besides that one, this class's own DeleteDirectory starts a few threads for a
    // large tree (past a thousand entries). Every thread starts inside the call and is joined
    // before it returns; none runs between calls. Each start and end of one reaches the entry
    // point of every loaded DLL on Windows (DLL_THREAD_ATTACH, DLL_THREAD_DETACH); on POSIX
    // every signal is blocked in them. ZYL_DELETE_THREADS=1 in the environment, set before
    // the first tree delete, keeps a large tree on the calling thread.
    bool DeleteDirectory(const KString& path) override;
    // Deletes the file; for an entry of the walk under way, as DeleteDirectory says.
    bool DelFile(const KString& path) override;
    bool TempFileName(KString& name) override;
    IBinaryIOHandler* NewBinaryIOHandler(KString& path, bool keep) override;
    bool DoFileCopy(const KString& source, const KString& target) override;
    void FindFiles(const KString& directory, ListOfStrings& names, bool directories) override;
    KString* GetActivatedTempDir() override;
    void RegisterTempFile(const KString& path) override;
    void UnregisterTempFile(const KString& path) override;
    void Clear() override;
    int CurObjectCount() const override;

    // FindFile's search, telling the observer (when not null) of every candidate it tries.
    // Returns what FindFile returns: the full path of the first match as a new string that
    // the caller owns, or null. Not virtual: the order of the operations stays as it is.
    KString* ExplainFindFile(const KString* name, int flags, IFindFileObserver* observer);

    // Returns this object itself: everyone who clones the registered handler shares it.
    ZYL::Objects::IClone* Clone() override;

    // The live count: objects of this class constructed and not yet destroyed.
    static int NetObjectCount();
    static void IncreaseNetObjectCount();
    static void DecreaseNetObjectCount();

private:
    // Brings the lists' encodings in step after the lists were copied in.
    void ResetEncodings();
    // Releases the activated-directory string and the directory held open with it.
    void ForgetActivatedDirectory();

    KString mFragmentLibraryPath;
    ListOfStrings mShaderPaths;
    ListOfStrings mShaderIncludePaths;
    ListOfStrings mImagePaths;
    KString* mActivatedTempDir = nullptr;
    ZYL::Objects::ListOfPStrings mTempFiles{ZYL::Objects::ListLifetime::NoLifetime};
    std::FILE* mMarker = nullptr;
    // The activated directory held open, so that temporary files are made in the directory
    // that was checked; null when there is none. On the host heap.
    zyl::platform::StorageDirectory* mActivatedDirectory = nullptr;
    // The generator's seed at the last activation and how many names were drawn from its
    // sequence since: an activation in the same second goes on past them.
    unsigned mActivationSeed = 0;
    int mSeedDraws = 0;
    // The system's form of the three lists' entries, kept by the operations that change the
    // lists; null when its memory could not be had, and the search then encodes each entry.
    SearchPathEncodings* mEncodings = nullptr;

    static int mNetObjectCount;
};

} // namespace ZYL::Devices

// The module's two exports, with plain C names: a host that loads the module looks them up
// by name (GetProcAddress, dlsym) and calls them from one thread.
extern "C" {
// Registers one ZYLFileHandler under "FileHandler" after a version check. True when an entry
// stands under the name at the end; false on a version conflict or a refused registration.
ZYL_FILEHANDLER_API bool ZYLInitialize();
// Removes the entry under "FileHandler"; the factory's answer.
ZYL_FILEHANDLER_API bool ZYLShutdown();
}
