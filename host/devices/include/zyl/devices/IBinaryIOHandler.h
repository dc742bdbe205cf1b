#pragma once

#include <cstdint>

#include "zyl/devices/Export.h"
#include "zyl/objects/Interfaces.h"

namespace ZYL::Devices {

// One binary file open for reading and writing. Positions and sizes are 32-bit: files of
// up to 2^31 - 1 bytes. The holder releases it with Delete().
class ZYL_DEVICES_API IBinaryIOHandler : public ZYL::Objects::IDelete {
public:
    // Bytes read into buffer, fewer than count at the end of the file or on an error.
    virtual int ReadBytes(void* buffer, int count) = 0;
    // Bytes written from data, fewer than count on an error.
    virtual int WriteBytes(const void* data, int count) = 0;
    // Sets the position to offset bytes from the start: 0 on success, non-zero on failure.
    virtual int Seek(int offset) = 0;
    // Closes the file; does nothing when none is open.
    virtual void Close() = 0;
    // The file's length, the position left where it was; 0xFFFFFFFF without a file.
    virtual std::uint32_t Size() = 0;

protected:
    IBinaryIOHandler() = default;
    ~IBinaryIOHandler() override;
};

} // namespace ZYL::Devices
