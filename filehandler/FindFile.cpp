// File search along the configured locations.
#include <memory>

#include "EncodedSearchPaths.h"
#include "NewOwnedString.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/FailureCode.h"
#include "zyl/platform/Search.h"

namespace ZYL::Devices {
namespace {

// The levels of the executable-directory stage: the directory itself and four above it.
constexpr int kExeDirectoryLevels = 5;

// A directory string that a stage asked the handler for; released when the stage ends.
using OwnedString = std::unique_ptr<KString>;

enum class Outcome { Missing, Found, Failed };

bool IsAbsolute(const KString& name) {
    return name.GetLen() >= 2 && (name[0] == L'\\' || name[0] == L'/' || name[1] == L':');
}

bool HasText(const KString* text) {
    return text && !text->IsEmpty();
}

// Ends the directory after the last "/" that comes before its final unit: C:/a/b/ becomes
// C:/a/. False, and the directory unchanged, when there is no level above it.
bool GoUpOneLevel(KString& directory) {
    std::uint64_t length = directory.GetLen();
    for (std::uint64_t at = length < 2 ? 0 : length - 1; at-- > 0;) {
        if (directory[at] == L'/') {
            directory.Buffer()[at + 1] = 0;
            return true;
        }
    }
    return false;
}

// One search: the name, the observer and the candidate that was found. Every stage stops at
// its first candidate that exists, or when a candidate cannot be built; the search then ends,
// so that a failed allocation never lets a later location win. The name is put into the
// system's form once, and each try joins it to the directory's in one buffer; the candidate
// as a string is made only for the observer and for the one that is found.
class Search {
public:
    Search(ZYLFileHandler& handler, const KString& name, IFindFileObserver* observer)
        : mHandler(handler), mName(name), mObserver(observer) {
        mCandidate.SetName(name.ToChars());
    }

    Outcome Absolute() { return Try(FindFileStage::AbsoluteName, KString()); }

    Outcome ExeDirectory() {
        OwnedString directory(mHandler.ExeDirectory());
        if (!HasText(directory.get()))
            return Outcome::Missing;
        for (int level = 0; level < kExeDirectoryLevels; ++level) {
            if (level > 0 && !GoUpOneLevel(*directory))
                break;
            Outcome outcome = Try(FindFileStage::ExeDirectory, *directory);
            if (outcome != Outcome::Missing)
                return outcome;
        }
        return Outcome::Missing;
    }

    // One try per entry of a search-path list, read through the handler's own operations.
    // An entry that is the list's own string comes with its encoding; any other (a derived
    // class's) is encoded for its try.
    Outcome List(FindFileStage stage, int (ZYLFileHandler::*count)(),
                 const KString& (ZYLFileHandler::*entry)(int) const, const ListOfStrings& list,
                 const EncodedSearchPaths* encodings) {
        int entries = (mHandler.*count)();
        for (int index = 0; index < entries; ++index) {
            const KString& directory = (mHandler.*entry)(index);
            const zyl::platform::SearchText* encoded =
                encodings ? encodings->Find(list, index, directory) : nullptr;
            Outcome outcome =
                encoded ? TryEncoded(stage, directory, *encoded) : Try(stage, directory);
            if (outcome != Outcome::Missing)
                return outcome;
        }
        return Outcome::Missing;
    }

    // The temp root and the current directory: one try each, in the directory given.
    Outcome Directory(FindFileStage stage, KString* (ZYLFileHandler::*directory)()) {
        OwnedString owned((mHandler.*directory)());
        if (!HasText(owned.get()))
            return Outcome::Missing;
        return Try(stage, *owned);
    }

    // The full path of the candidate that was found, as a new string; null when it cannot
    // be had.
    KString* FullPathOfFound() const {
        zyl::platform::WideText full;
        if (!zyl::platform::FullPath(mFound.ToChars(), full))
            return nullptr;
        return NewOwnedString(full.Text());
    }

private:
    // Tests the directory followed directly by the name, with nothing put between them.
    Outcome Try(FindFileStage stage, const KString& directory) {
        zyl::platform::SearchText encoded;
        encoded.Assign(directory.ToChars()); // one not taken in goes the general way
        return TryEncoded(stage, directory, encoded);
    }

    Outcome TryEncoded(FindFileStage stage, const KString& directory,
                       const zyl::platform::SearchText& encoded) {
        zyl::platform::TryResult result = mCandidate.Exists(encoded, directory.ToChars());
        if (result == zyl::platform::TryResult::Failed)
            return Outcome::Failed;
        bool exists = result == zyl::platform::TryResult::Found;
        if (!mObserver && !exists)
            return Outcome::Missing;
        KString candidate = directory + mName;
        if (candidate.Failed())
            return Outcome::Failed;
        if (mObserver)
            mObserver->Tried(stage, candidate, exists);
        if (!exists)
            return Outcome::Missing;
        mFound = candidate;
        return mFound.Failed() ? Outcome::Failed : Outcome::Found;
    }

    ZYLFileHandler& mHandler;
    const KString& mName;
    IFindFileObserver* mObserver;
    zyl::platform::SearchCandidate mCandidate;
    KString mFound;
};

} // namespace

KString* ZYLFileHandler::FindFile(const KString* name, int flags) {
    return ExplainFindFile(name, flags, nullptr);
}

KString* ZYLFileHandler::ExplainFindFile(const KString* name, int flags,
                                         IFindFileObserver* observer) {
    if (!name || name->IsEmpty()) {
        zyl::platform::Refuse(zyl::platform::Refusal::InvalidArgument);
        return nullptr;
    }
    KString ownName = *name;
    if (ownName.Failed())
        return nullptr;
    Search search(*this, ownName, observer);

    Outcome outcome = Outcome::Missing;
    if (IsAbsolute(ownName)) {
        // The name alone is tried; the flags are not looked at.
        outcome = search.Absolute();
    } else {
        // The fixed order of the stages, which is not the order of their bits.
        if (outcome == Outcome::Missing && (flags & FindInExeDirectory))
            outcome = search.ExeDirectory();
        if (outcome == Outcome::Missing && (flags & FindInShaderPaths))
            outcome = search.List(FindFileStage::ShaderPaths, &ZYLFileHandler::ShaderPathCount,
                                  &ZYLFileHandler::ShaderPath, mShaderPaths,
                                  mEncodings ? &mEncodings->shaderPaths : nullptr);
        if (outcome == Outcome::Missing && (flags & FindInShaderIncludePaths))
            outcome = search.List(FindFileStage::ShaderIncludePaths,
                                  &ZYLFileHandler::ShaderIncludePathCount,
                                  &ZYLFileHandler::ShaderIncludePath, mShaderIncludePaths,
                                  mEncodings ? &mEncodings->shaderIncludePaths : nullptr);
        if (outcome == Outcome::Missing && (flags & FindInImagePaths))
            outcome = search.List(FindFileStage::ImagePaths, &ZYLFileHandler::ImagePathCount,
                                  &ZYLFileHandler::ImagePath, mImagePaths,
                                  mEncodings ? &mEncodings->imagePaths : nullptr);
        if (outcome == Outcome::Missing && (flags & FindInTempDirectory))
            outcome =
                search.Directory(FindFileStage::TempDirectory, &ZYLFileHandler::TempDirectory);
        if (outcome == Outcome::Missing && (flags & FindInCurrentDirectory))
            outcome = search.Directory(FindFileStage::CurrentDirectory,
                                       &ZYLFileHandler::CurrentDirectory);
    }
    if (outcome == Outcome::Found)
        return search.FullPathOfFound();
    // However many locations were tried, and why each one failed, the answer is one.
    zyl::platform::Refuse(zyl::platform::Refusal::NotFound);
    return nullptr;
}

} // namespace ZYL::Devices
