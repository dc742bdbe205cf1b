#pragma once

// The binary file stream that NewBinaryIOHandler hands out. Private to the module: the host
// sees it only through IBinaryIOHandler.
#include <cstdint>
#include <cstdio>

#include "ZYLDevices.h"

namespace ZYL::Devices {

// One C runtime stream on one file, opened for reading and writing, kept or deleted when it
// is closed. Lives on the host heap; its holder releases it with Delete().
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
    // Bytes written at the position, which moves past them: those that reached the stream's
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
    // Whether the stream last read or wrote: the C runtime needs a positioning call between
    // a write and a read that follows it (and the other way round), or it reads stale
    // buffer bytes and writes them back (Windows' runtime does).
    enum class Direction { None, Reading, Writing };
    // Repositions the stream in place when the next transfer goes the other way.
    void Turn(Direction next);
    // Takes a write error of the stream into the handler's own state, and clears it.
    void NoteRefusal();

    std::FILE* mStream = nullptr; // owned; null without a file
    char* mBuffer = nullptr;      // the stream's buffer (C runtime heap), freed after fclose
    Direction mDirection = Direction::None;
    bool mWritesRefused = false;  // a write was refused: WriteBytes gives 0 until a Seek
    bool mLossUnreported = false; // written bytes were dropped: the next Seek or Size fails
};

} // namespace ZYL::Devices
