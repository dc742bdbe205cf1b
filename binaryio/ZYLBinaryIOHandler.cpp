// The binary file stream: its own buffer over one unbuffered C runtime stream.
#include "ZYLBinaryIOHandler.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ZYLObjects.h"

namespace ZYL::Devices {
namespace {

// The runtime's own buffer is one disk block (4 KiB); 64 KiB cuts the system calls of a
// stream sixteen-fold. Page-aligned, since the kernel copies out of a buffer at an odd
// 16-byte offset at two thirds of the speed.
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kBufferAlignment = 4096;

} // namespace

ZYLBinaryIOHandler::ZYLBinaryIOHandler(const wchar_t* path, bool keep) noexcept {
    // "r+" keeps an existing file's content; "w+" creates the file, or truncates one that
    // "r+" could not open. "D" deletes the file when its stream closes.
    const char* firstMode = keep ? "r+b" : "r+bD";
    const char* secondMode = keep ? "w+b" : "w+bD";
    ZYL::Objects::KString file(path);
    if (ZYL::OS::ufopen(&mStream, file, firstMode) != 0)
        ZYL::OS::ufopen(&mStream, file, secondMode); // a failure leaves the stream null
    if (!mStream)
        return;
    // Unbuffered, the C stream hands each transfer straight to the system, so the count it
    // gives is what reached the file, and it keeps no buffer whose position could go stale:
    // glibc's delete-on-close stream (a cookie stream) misplaces a small seek after its own
    // read-ahead.
    std::setvbuf(mStream, nullptr, _IONBF, 0);
    // Aligned by hand: the Windows C runtime has no aligned_alloc. Without the memory every
    // transfer goes to the stream as it comes.
    mMemory = static_cast<char*>(std::malloc(kBufferSize + kBufferAlignment));
    if (!mMemory)
        return;
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(mMemory);
    mBuffer = mMemory + (kBufferAlignment - address % kBufferAlignment);
    mCapacity = kBufferSize;
}

ZYLBinaryIOHandler::~ZYLBinaryIOHandler() {
    Close();
}

void ZYLBinaryIOHandler::NoteRefusal(bool bytesLost) {
    std::clearerr(mStream);
    mWritesRefused = true;
    mLossUnreported = mLossUnreported || bytesLost;
}

void ZYLBinaryIOHandler::WriteOut() {
    if (mDirection != Direction::Writing || mFill == 0)
        return;
    std::size_t written = std::fwrite(mBuffer, 1, mFill, mStream);
    mStreamPosition += static_cast<long long>(written);
    if (written < mFill)
        NoteRefusal(true);
    mFill = 0;
}

bool ZYLBinaryIOHandler::EndReading() {
    long long position = mStreamPosition - static_cast<long long>(mFill - mAt);
    mFill = mAt = 0;
    mDirection = Direction::None;
    // Positioned absolutely, also when nothing was read ahead: a positioning call lets the
    // C stream turn from reading to writing.
    if (std::fseek(mStream, static_cast<long>(position), SEEK_SET) != 0)
        return false;
    mStreamPosition = position;
    return true;
}

int ZYLBinaryIOHandler::ReadBytes(void* buffer, int count) {
    if (!mStream || !buffer || count <= 0)
        return 0;
    if (mDirection != Direction::Reading) {
        if (mDirection == Direction::Writing) {
            WriteOut(); // a refusal here is a lost tail, reported by the next Seek or Size
            // A positioning call lets the C stream turn from writing to reading; a flush of
            // an unbuffered stream may not count as one (Windows' runtime).
            std::fseek(mStream, static_cast<long>(mStreamPosition), SEEK_SET);
        }
        mDirection = Direction::Reading;
        mFill = mAt = 0;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t wanted = static_cast<std::size_t>(count);
    std::size_t held = mFill - mAt;
    if (wanted <= held) {
        std::memcpy(out, mBuffer + mAt, wanted);
        mAt += wanted;
        return count;
    }
    if (held)
        std::memcpy(out, mBuffer + mAt, held);
    mFill = mAt = 0;
    std::size_t rest = wanted - held;
    // A read error is the read's own affair: its short count tells it, and no write was lost.
    if (rest >= mCapacity) {
        std::size_t got = std::fread(out + held, 1, rest, mStream);
        std::clearerr(mStream);
        mStreamPosition += static_cast<long long>(got);
        return static_cast<int>(held + got);
    }
    std::size_t got = std::fread(mBuffer, 1, mCapacity, mStream);
    std::clearerr(mStream);
    mStreamPosition += static_cast<long long>(got);
    mFill = got;
    mAt = rest < got ? rest : got;
    std::memcpy(out + held, mBuffer, mAt);
    return static_cast<int>(held + mAt);
}

int ZYLBinaryIOHandler::WriteBytes(const void* data, int count) {
    if (!mStream || !data || count <= 0 || mWritesRefused)
        return 0;
    if (mDirection == Direction::Reading && !EndReading())
        return 0;
    mDirection = Direction::Writing;
    std::size_t wanted = static_cast<std::size_t>(count);
    if (wanted < mCapacity && wanted <= mCapacity - mFill) {
        std::memcpy(mBuffer + mFill, data, wanted);
        mFill += wanted;
        return count;
    }
    WriteOut();
    if (mWritesRefused)
        return 0; // the buffer before these bytes was refused: none of them is written
    if (wanted < mCapacity) {
        std::memcpy(mBuffer, data, wanted);
        mFill = wanted;
        return count;
    }
    // A buffer's worth or more goes to the file from the caller's memory.
    std::size_t written = std::fwrite(data, 1, wanted, mStream);
    mStreamPosition += static_cast<long long>(written);
    if (written < wanted)
        NoteRefusal(false); // the short count tells the loss
    return static_cast<int>(written);
}

int ZYLBinaryIOHandler::Seek(int offset) {
    if (!mStream)
        return -1;
    // Written out here rather than inside fseek, whose failure would not tell a lost tail
    // from a bad offset.
    WriteOut();
    mWritesRefused = false;
    if (mLossUnreported) {
        mLossUnreported = false;
        return -1;
    }
    // A failed seek leaves the stream where it was, and with it what was read ahead.
    if (std::fseek(mStream, offset, SEEK_SET) != 0)
        return -1;
    mStreamPosition = offset;
    mDirection = Direction::None;
    mFill = mAt = 0;
    return 0;
}

void ZYLBinaryIOHandler::Close() {
    if (!mStream)
        return;
    WriteOut();
    std::fclose(mStream);
    mStream = nullptr;
    std::free(mMemory);
    mMemory = mBuffer = nullptr;
    mCapacity = mFill = mAt = 0;
}

std::uint32_t ZYLBinaryIOHandler::Size() {
    if (!mStream)
        return 0xFFFFFFFF;
    // The buffer goes to the file first, so that a size reported is a size stored.
    WriteOut();
    if (mLossUnreported) {
        mLossUnreported = false;
        return 0xFFFFFFFF;
    }
    // To the end and back to where the C stream stood, so that what was read ahead still
    // lies before it.
    std::fseek(mStream, 0, SEEK_END);
    long size = std::ftell(mStream);
    std::fseek(mStream, static_cast<long>(mStreamPosition), SEEK_SET);
    return static_cast<std::uint32_t>(size);
}

} // namespace ZYL::Devices
