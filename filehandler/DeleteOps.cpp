// DeleteDirectory and DelFile: the platform's delete walk, as the handler drives it.
#include "ExactClass.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/FileSystem.h"
#include "zyl/platform/TreeDelete.h"

namespace ZYL::Devices {
namespace {

namespace platform = zyl::platform;

bool IsSeparator(wchar_t unit) {
    return unit == L'/' || unit == L'\\';
}

// Makes path the prefix followed by the name. The path keeps its room from one entry to the
// next, so that a walk allocates once for all its entries. False when memory runs out.
bool SetEntryPath(KString& path, const KString& prefix, std::uint64_t prefixLength,
                  const wchar_t* name) {
    if (path.Failed() || path.GetLen() < prefixLength)
        path = prefix;
    else
        path.Buffer()[prefixLength] = 0;
    path += name;
    return !path.Failed();
}

// The walk under way on this thread for a derived handler: the directory it works in and
// the full path of the entry it handed to the handler's DelFile or DeleteDirectory. The
// base operations, called for that very entry, act through the open directory and not
// through the path, so a derived handler that passes the entry on keeps the walk inside its
// tree. Called for any other path, they act by the path.
struct WalkRecord {
    platform::DeleteWalk* directory;
    const KString* entryPath;
    WalkRecord* previous; // the walk that this one runs inside of, if any
};

thread_local WalkRecord* tWalk = nullptr;

class WalkMark {
public:
    WalkMark(platform::DeleteWalk& directory, const KString& entryPath)
        : mRecord{&directory, &entryPath, tWalk} {
        tWalk = &mRecord;
    }
    WalkMark(const WalkMark&) = delete;
    WalkMark& operator=(const WalkMark&) = delete;
    ~WalkMark() { tWalk = mRecord.previous; }

private:
    WalkRecord mRecord;
};

// The walk's directory when path is the entry it is at, null otherwise.
platform::DeleteWalk* WalkAt(const KString& path) {
    return tWalk && *tWalk->entryPath == path ? tWalk->directory : nullptr;
}

} // namespace

bool ZYLFileHandler::DeleteDirectory(const KString& path) {
    if (path.IsEmpty())
        return false; // nothing that names a directory
    platform::DeleteWalk directory;
    if (platform::DeleteWalk* parent = WalkAt(path)) {
        // The entry as the listing gave it: a file is no directory to delete, and a link
        // to one goes as a link, as it does when its path is the tree's root.
        if (parent->Kind() == platform::WalkEntryKind::File)
            return false;
        if (parent->Kind() == platform::WalkEntryKind::DirectoryLink)
            return parent->RemoveEntryLink();
        switch (directory.OpenEntry(*parent)) {
        case platform::WalkStart::Opened:
            break;
        case platform::WalkStart::NotDirectory:
            return parent->DeleteEntry(); // swapped for a link or a file: never entered
        case platform::WalkStart::Link:
        case platform::WalkStart::Failed:
            return false;
        }
    } else if (IsExactlyZYLFileHandler(*this)) {
        // This object is exactly the base class, so no DelFile or DeleteDirectory of a
        // derived class waits to see the entries: the platform deletes the whole tree by
        // itself, without a call back per entry, with no recursion and a bounded number of
        // open directories whatever the depth.
        return platform::DeleteTree(path.ToChars());
    } else {
        switch (directory.Open(path.ToChars())) {
        case platform::WalkStart::Opened:
            break;
        case platform::WalkStart::Link:
            // The tree to delete is the link alone: what it points to lies outside.
            return directory.RemoveLink();
        case platform::WalkStart::NotDirectory:
        case platform::WalkStart::Failed:
            return false;
        }
    }

    // A derived handler sees every entry through its own DelFile and DeleteDirectory, with
    // the full path, in the listing's order; each directory level is one call deeper, so
    // the depth of a tree it deletes is bounded by its thread's stack.
    KString prefix = IsSeparator(path[path.GetLen() - 1]) ? path : path + L"/";
    KString entryPath = prefix;
    if (prefix.Failed())
        return false;
    std::uint64_t prefixLength = prefix.GetLen();
    {
        WalkMark walking(directory, entryPath);
        while (directory.Next()) {
            if (!SetEntryPath(entryPath, prefix, prefixLength, directory.Name()))
                continue; // no memory for this one; the final removal reports what stays
            // Results are not examined: the walk goes on, and the final removal tells
            // whether everything went.
            switch (directory.Kind()) {
            case platform::WalkEntryKind::DirectoryLink:
                directory.RemoveEntryLink(); // a link, never descended into
                break;
            case platform::WalkEntryKind::Directory:
                DeleteDirectory(entryPath);
                break;
            case platform::WalkEntryKind::File:
                DelFile(entryPath);
                break;
            }
        }
    }
    return directory.Finish();
}

bool ZYLFileHandler::DelFile(const KString& path) {
    if (platform::DeleteWalk* directory = WalkAt(path))
        return directory->DeleteEntry();
    return platform::DeleteOneFile(path.ToChars());
}

} // namespace ZYL::Devices
