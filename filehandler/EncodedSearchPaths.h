#pragma once

// The system's form of the entries of the three search-path lists, kept beside the lists by
// the operations that change them, so that a search encodes no entry again. A search only
// reads it, as it reads the lists.
#include "ZYLFileHandler.h"
#include "zyl/platform/Search.h"

namespace ZYL::Devices {

// The encodings of one list, entry for entry. Whatever cannot be had (memory) is left out,
// and a search then encodes that entry itself.
class EncodedSearchPaths {
public:
    EncodedSearchPaths() noexcept = default;
    EncodedSearchPaths(const EncodedSearchPaths&) = delete;
    EncodedSearchPaths& operator=(const EncodedSearchPaths&) = delete;
    ~EncodedSearchPaths() { Clear(); }

    // After the list gained an entry at its end.
    void Added(const ListOfStrings& list) noexcept;
    // After the list lost the entry at index.
    void Removed(const ListOfStrings& list, int index) noexcept;
    // After the list was replaced as a whole.
    void Reset(const ListOfStrings& list) noexcept;

    // The encoding of the entry at index, when entry is the list's own string there and its
    // encoding is known; null otherwise.
    const zyl::platform::SearchText* Find(const ListOfStrings& list, int index,
                                          const KString& entry) const noexcept {
        if (!mInStep || list.mCount != mCount || index < 0 || index >= mCount ||
            &list.mData[index] != &entry)
            return nullptr;
        return mTexts[index];
    }

private:
    void Clear() noexcept;
    bool Append(const KString& entry) noexcept;

    zyl::platform::SearchText** mTexts = nullptr; // host heap; an entry may be null
    int mCount = 0;                               // mirrors the list's count while in step
    int mCapacity = 0;
    bool mInStep = true; // false once an entry could not be recorded at all
};

// The three lists' encodings, one block for the handler.
struct SearchPathEncodings {
    EncodedSearchPaths shaderPaths;
    EncodedSearchPaths shaderIncludePaths;
    EncodedSearchPaths imagePaths;
};

} // namespace ZYL::Devices
