#pragma once

// The binary file stream that NewBinaryIOHandler hands out. Private to the module: the host
// sees it only through IBinaryIOHandler.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "ZYLDevices.h"

namespace ZYL::Devices {

// One C runtime stream on one file, opened for reading and writing, kept or deleted when it
// is closed. Lives on the host heap; its holder releases it with Delete().
//
// The handler keeps its own buffer and the C stream below it unbuffered: a small transfer
// is a copy, a system call comes only when the buffer fills, empties or the direction
// turns, and every byte that the C stream took has reached the file.
class ZYLBinaryIOHandler : public IBinaryIOHandler {
public:
    // Opens the path (a wide, null-terminated text) for reading and writing: an existing
    // file from its start with its content kept, else a new empty file. With keep false the
    // file is deleted when the stream closes. When neither open succeeds the handler has no
    // file: reads and writes give 0, Seek fails, Size gives 0xFFFFFFFF.
    ZYLBinaryIOHandler(const wchar_t* path, bool keep) noexcept;
    ZYLBinaryIOHandler(const ZYLBinaryIOHandler&) = delete;
    ZYLBinaryIOHandler& operator=(const ZYLBinaryIOHandler&) = delete;

    // Bytes read at the position, which moves past them; 0 without a file, for a null
    // buffer or for a count below 1.
    int ReadBytes(void* buffer, int count) override;
    // Bytes written at the position, which moves past them: those that reached the
    // buffer or the file, never more. 0 without a file, for null data or a count below 1,
    // and after the system refused a write, until the next Seek.
    int WriteBytes(const void* data, int count) override;
    // Moves to offset bytes from the start: 0 on success, non-zero on failure or without a
    // file. Non-zero, once and without moving, when written bytes were lost since the last
    // report (a buffer that the system refused); writing is possible again afterwards.
    int Seek(int offset) override;
    // Closes the file once; later calls do nothing. What the buffer still holds is written;
    // a failure then goes unreported, so a host that must know calls Size first.
    void Close() override;
    // The file's length, the position left where it was, after the buffer went to the file;
    // 0xFFFFFFFF without a file, and once when written bytes were lost since the last report.
    std::uint32_t Size() override;

protected:
    // Closes the file if it is still open.
    ~ZYLBinaryIOHandler() override;

private:
    // What the buffer holds: nothing, bytes read ahead of the position, or bytes written and
    // not yet handed to the C stream.
    enum class Direction { None, Reading, Writing };

    // Hands the bytes written to the C stream; those that do not reach the file are lost.
    void WriteOut();
    // Ends reading: the C stream goes back to the position, before the bytes read ahead.
    bool EndReading();
    // A refused write: writing stops until the next Seek; lost bytes are reported once.
    void NoteRefusal(bool bytesLost);

    std::FILE* mStream = nullptr; // owned; null without a file; unbuffered
    char* mMemory = nullptr;      // the buffer's block (C runtime heap)
    char* mBuffer = nullptr;      // page-aligned inside it; null without the memory
    std::size_t mCapacity = 0;    // 0 without the memory: every transfer goes to the stream
    Direction mDirection = Direction::None;
    std::size_t mFill = 0;         // bytes that the buffer holds
    std::size_t mAt = 0;           // reading: of those, the bytes handed out
    long long mStreamPosition = 0; // where the C stream stands in the file
    bool mWritesRefused = false;   // a write was refused: WriteBytes gives 0 until a Seek
    bool mLossUnreported = false;  // written bytes were dropped: the next Seek or Size fails
};

} // namespace ZYL::Devices
