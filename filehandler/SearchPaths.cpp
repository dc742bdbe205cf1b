// The three search-path lists. Each entry ends with a separator, because file search joins
// an entry and a name with nothing between them.
#include "ZYLFileHandler.h"

#include "EncodedSearchPaths.h"

namespace ZYL::Devices {
namespace {

// What a read gives for an index outside the list: an empty entry rather than a stray read.
const KString kNoEntry;

const KString& EntryAt(const ListOfStrings& list, int index) {
    return index >= 0 && index < list.mCount ? list.mData[index] : kNoEntry;
}

void AddSearchPath(ListOfStrings& list, const KString& path) {
    // An empty path has no last unit to look at; it is stored as "/", the same rule as for
    // any path without a final separator.
    std::uint64_t length = path.GetLen();
    wchar_t last = length ? path[length - 1] : L'\0';
    if (last == L'/' || last == L'\\') {
        list.Add(path);
        return;
    }
    KString entry = path + L"/";
    if (!entry.Failed())
        list.Add(entry);
}

void AddEncoded(ListOfStrings& list, const KString& path, EncodedSearchPaths* encodings) {
    AddSearchPath(list, path);
    if (encodings)
        encodings->Added(list);
}

void RemoveEncoded(ListOfStrings& list, int index, EncodedSearchPaths* encodings) {
    list.RemoveAt(index);
    if (encodings)
        encodings->Removed(list, index);
}

} // namespace

const KString& ZYLFileHandler::ShaderPath(int index) const {
    return EntryAt(mShaderPaths, index);
}
void ZYLFileHandler::AddShaderPath(const KString& path) {
    AddEncoded(mShaderPaths, path, mEncodings ? &mEncodings->shaderPaths : nullptr);
}
void ZYLFileHandler::RemoveShaderPath(int index) {
    RemoveEncoded(mShaderPaths, index, mEncodings ? &mEncodings->shaderPaths : nullptr);
}
int ZYLFileHandler::ShaderPathCount() {
    return mShaderPaths.mCount;
}

const KString& ZYLFileHandler::ShaderIncludePath(int index) const {
    return EntryAt(mShaderIncludePaths, index);
}
void ZYLFileHandler::AddShaderIncludePath(const KString& path) {
    AddEncoded(mShaderIncludePaths, path, mEncodings ? &mEncodings->shaderIncludePaths : nullptr);
}
void ZYLFileHandler::RemoveShaderIncludePath(int index) {
    RemoveEncoded(mShaderIncludePaths, index,
                  mEncodings ? &mEncodings->shaderIncludePaths : nullptr);
}
int ZYLFileHandler::ShaderIncludePathCount() {
    return mShaderIncludePaths.mCount;
}

const KString& ZYLFileHandler::ImagePath(int index) const {
    return EntryAt(mImagePaths, index);
}
void ZYLFileHandler::AddImagePath(const KString& path) {
    AddEncoded(mImagePaths, path, mEncodings ? &mEncodings->imagePaths : nullptr);
}
void ZYLFileHandler::RemoveImagePath(int index) {
    RemoveEncoded(mImagePaths, index, mEncodings ? &mEncodings->imagePaths : nullptr);
}
int ZYLFileHandler::ImagePathCount() {
    return mImagePaths.mCount;
}

} // namespace ZYL::Devices
