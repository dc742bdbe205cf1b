// The system's form of the search-path lists' entries, kept in step with the lists.
#include "EncodedSearchPaths.h"

#include <cstring>
#include <new>

namespace ZYL::Devices {

void EncodedSearchPaths::Clear() noexcept {
    for (int i = 0; i < mCount; ++i)
        delete mTexts[i];
    delete[] mTexts;
    mTexts = nullptr;
    mCount = 0;
    mCapacity = 0;
}

bool EncodedSearchPaths::Append(const KString& entry) noexcept {
    if (mCount == mCapacity) {
        int capacity = mCapacity ? mCapacity * 2 : 8;
        auto** texts = new (std::nothrow) zyl::platform::SearchText*[capacity];
        if (!texts)
            return false;
        if (mCount)
            std::memcpy(texts, mTexts,
                        sizeof(zyl::platform::SearchText*) * static_cast<std::size_t>(mCount));
        delete[] mTexts;
        mTexts = texts;
        mCapacity = capacity;
    }
    auto* text = new (std::nothrow) zyl::platform::SearchText;
    if (text && !text->Assign(entry.ToChars())) {
        delete text;
        text = nullptr;
    }
    mTexts[mCount++] = text; // a null entry is encoded by the search itself
    return true;
}

void EncodedSearchPaths::Added(const ListOfStrings& list) noexcept {
    if (!mInStep) {
        Reset(list); // out of step since memory ran out: a fresh start
        return;
    }
    // A failed Add leaves the count as it was, and then there is nothing to record.
    if (list.mCount == mCount + 1 && !Append(list.mData[list.mCount - 1]))
        mInStep = false;
    if (list.mCount != mCount)
        mInStep = false;
}

void EncodedSearchPaths::Removed(const ListOfStrings& list, int index) noexcept {
    if (mInStep && index >= 0 && index < mCount && list.mCount == mCount - 1) {
        delete mTexts[index];
        std::memmove(mTexts + index, mTexts + index + 1,
                     sizeof(zyl::platform::SearchText*) *
                         static_cast<std::size_t>(mCount - index - 1));
        --mCount;
    }
    if (list.mCount != mCount)
        mInStep = false;
}

void EncodedSearchPaths::Reset(const ListOfStrings& list) noexcept {
    Clear();
    mInStep = true;
    for (int i = 0; mInStep && i < list.mCount; ++i)
        mInStep = Append(list.mData[i]);
}

} // namespace ZYL::Devices
