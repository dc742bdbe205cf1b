#pragma once

#include <cstdint>

#include "zyl/devices/Export.h"
#include "zyl/objects/Interfaces.h"

namespace ZYL::Devices {

// One binary file open for reading and writing, from NewBinaryIOHandler. Positions and
// sizes are 32-bit: files of up to 2^31 - 1 bytes. The holder releases it with Delete(),
// which closes the file first (and deletes it when it was opened with keep false). Reads
// and writes may follow each other freely. One thread at a time.
class ZYL_DEVICES_API IBinaryIOHandler : public ZYL::Objects::IDelete {
public:
    // Reads up to count bytes at the position into buffer and moves the position past them.
    // The bytes read: fewer than count at the end of the file or on an error; 0 without a
    // file, for a null buffer or for a count of 0 or less.
    virtual int ReadBytes(void* buffer, int count) = 0;
    // Writes count bytes from data at the position and moves past them. The bytes that
    // reached the stream's buffer or the file, never more: fewer when the system refuses
    // them, then 0 until a Seek; 0 without a file, for null data or a count of 0 or less.
    virtual int WriteBytes(const void* data, int count) = 0;
    // Sets the position to offset bytes from the start: 0 on success, non-zero on failure,
    // without a file, or once (without moving) when buffered bytes could not be written.
    virtual int Seek(int offset) = 0;
    // Closes the file (a temporary one is deleted then); does nothing when none is open.
    // Nothing opens a file again: the handler stays without one.
    virtual void Close() = 0;
    // Writes out what is buffered, then gives the file's length, the position left where it
    // was; 0xFFFFFFFF without a file, or once when buffered bytes could not be written. Ask
    // it after the last write and before Close() to know that every byte was stored.
    virtual std::uint32_t Size() = 0;

protected:
    IBinaryIOHandler() = default;
    ~IBinaryIOHandler() override;
};

} // namespace ZYL::Devices
