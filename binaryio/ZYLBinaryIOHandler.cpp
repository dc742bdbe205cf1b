// The binary file stream: a thin layer over one C runtime stream.
#include "ZYLBinaryIOHandler.h"

#include <cstdint>
#include <cstdlib>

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
    // Aligned by hand: the Windows C runtime has no aligned_alloc. Without the memory the
    // runtime's own buffer serves.
    mBuffer = static_cast<char*>(std::malloc(kBufferSize + kBufferAlignment));
    if (!mBuffer)
        return;
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(mBuffer);
    char* aligned = mBuffer + (kBufferAlignment - address % kBufferAlignment);
    if (std::setvbuf(mStream, aligned, _IOFBF, kBufferSize) != 0) {
        std::free(mBuffer);
        mBuffer = nullptr;
    }
}

ZYLBinaryIOHandler::~ZYLBinaryIOHandler() {
    Close();
}

void ZYLBinaryIOHandler::Turn(Direction next) {
    if (mDirection == Direction::None || mDirection == next) {
        mDirection = next;
        return;
    }
    // The buffer is written out before the relative seek, not by it: glibc's seek on a
    // cookie stream (the POSIX delete-on-close file) takes the position from before such a
    // write and lands short by the bytes written. A refusal here is a lost tail.
    if (mDirection == Direction::Writing && std::fflush(mStream) != 0)
        NoteRefusal();
    std::fseek(mStream, 0, SEEK_CUR);
    mDirection = next;
}

void ZYLBinaryIOHandler::NoteRefusal() {
    if (!std::ferror(mStream))
        return;
    std::clearerr(mStream);
    mWritesRefused = true;
    mLossUnreported = true;
}

int ZYLBinaryIOHandler::ReadBytes(void* buffer, int count) {
    if (!mStream || !buffer || count <= 0)
        return 0;
    Turn(Direction::Reading);
    std::size_t read = std::fread(buffer, 1, static_cast<std::size_t>(count), mStream);
    // A read error is the read's own affair: its short count tells it, and no write was lost.
    std::clearerr(mStream);
    return static_cast<int>(read);
}

int ZYLBinaryIOHandler::WriteBytes(const void* data, int count) {
    if (!mStream || !data || count <= 0 || mWritesRefused)
        return 0;
    Turn(Direction::Writing);
    if (mWritesRefused)
        return 0;
    // The runtime counts the bytes that went into its buffer or reached the file; when its
    // buffer cannot be written the bytes in it are dropped, and the error flag says so.
    std::size_t written = std::fwrite(data, 1, static_cast<std::size_t>(count), mStream);
    NoteRefusal();
    return static_cast<int>(written);
}

int ZYLBinaryIOHandler::Seek(int offset) {
    if (!mStream)
        return -1;
    // Flushed here rather than inside fseek, whose failure would not tell a lost tail from
    // a bad offset.
    if (mDirection == Direction::Writing && std::fflush(mStream) != 0)
        NoteRefusal();
    mDirection = Direction::None; // a seek is the positioning call either way
    mWritesRefused = false;
    if (mLossUnreported) {
        mLossUnreported = false;
        return -1;
    }
    return std::fseek(mStream, offset, SEEK_SET);
}

void ZYLBinaryIOHandler::Close() {
    if (!mStream)
        return;
    std::fclose(mStream);
    mStream = nullptr;
    std::free(mBuffer); // the stream's buffer outlives the stream, never the other way
    mBuffer = nullptr;
}

std::uint32_t ZYLBinaryIOHandler::Size() {
    if (!mStream)
        return 0xFFFFFFFF;
    // The buffer goes to the file first, so that a size reported is a size stored.
    if (mDirection == Direction::Writing && std::fflush(mStream) != 0)
        NoteRefusal();
    if (mLossUnreported) {
        mLossUnreported = false;
        return 0xFFFFFFFF;
    }
    long position = std::ftell(mStream);
    std::fseek(mStream, 0, SEEK_END);
    long size = std::ftell(mStream);
    std::fseek(mStream, position, SEEK_SET);
    mDirection = Direction::None;
    return static_cast<std::uint32_t>(size);
}

} // namespace ZYL::Devices
