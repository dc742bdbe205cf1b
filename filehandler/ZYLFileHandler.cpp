// The handler object itself: construction, copying, destruction, the live count, Clone and
// the fragment library path.
#include "ZYLFileHandler.h"

#include <new>

#include "EncodedSearchPaths.h"
#include "ExactClass.h"

namespace ZYL::Devices {

int ZYLFileHandler::mNetObjectCount = 0;

ZYLFileHandler::ZYLFileHandler() : mEncodings(new (std::nothrow) SearchPathEncodings) {
    NoteExactClassTable(*this);
}

ZYLFileHandler::ZYLFileHandler(const ZYLFileHandler& other)
    : IFileHandler(other), NetObjectCountImpl(other),
      mFragmentLibraryPath(other.mFragmentLibraryPath), mShaderPaths(other.mShaderPaths),
      mShaderIncludePaths(other.mShaderIncludePaths), mImagePaths(other.mImagePaths),
      mEncodings(new (std::nothrow) SearchPathEncodings) {
    NoteExactClassTable(*this);
    ResetEncodings();
}

void ZYLFileHandler::ResetEncodings() {
    if (!mEncodings)
        return;
    mEncodings->shaderPaths.Reset(mShaderPaths);
    mEncodings->shaderIncludePaths.Reset(mShaderIncludePaths);
    mEncodings->imagePaths.Reset(mImagePaths);
}

ZYLFileHandler& ZYLFileHandler::operator=(const ZYLFileHandler& other) {
    if (this == &other)
        return *this;
    IFileHandler::operator=(other);
    mFragmentLibraryPath = other.mFragmentLibraryPath;
    mShaderPaths = other.mShaderPaths;
    mShaderIncludePaths = other.mShaderIncludePaths;
    mImagePaths = other.mImagePaths;
    ResetEncodings();
    return *this;
}

ZYLFileHandler::~ZYLFileHandler() {
    // The activated directory holds the marker file while its stream is open, and the marker
    // is delete-on-close: closing it first leaves Clear a directory that it can remove.
    if (mMarker) {
        std::fclose(mMarker);
        mMarker = nullptr;
    }
    ZYLFileHandler::Clear();
    delete mEncodings;
}

ZYL::Objects::IClone* ZYLFileHandler::Clone() {
    return this;
}

int ZYLFileHandler::CurObjectCount() const {
    return mNetObjectCount;
}
int ZYLFileHandler::NetObjectCount() {
    return mNetObjectCount;
}
void ZYLFileHandler::IncreaseNetObjectCount() {
    ++mNetObjectCount;
}
void ZYLFileHandler::DecreaseNetObjectCount() {
    --mNetObjectCount;
}

KString ZYLFileHandler::FragmentLibraryPath() {
    return mFragmentLibraryPath;
}
void ZYLFileHandler::FragmentLibraryPath(const KString& path) {
    // Copied first: an assignment that cannot get its units would lose the stored path.
    KString replacement(path);
    if (!replacement.Failed())
        mFragmentLibraryPath.Swap(replacement);
}

} // namespace ZYL::Devices
