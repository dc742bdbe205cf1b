// The binary file stream: a thin layer over one C runtime stream.
#include "ZYLBinaryIOHandler.h"

#include "ZYLObjects.h"

namespace ZYL::Devices {

ZYLBinaryIOHandler::ZYLBinaryIOHandler(const wchar_t* path, bool keep) noexcept {
    // "r+" keeps an existing file's content; "w+" creates the file, or truncates one that
    // "r+" could not open. "D" deletes the file when its stream closes.
    const char* firstMode = keep ? "r+b" : "r+bD";
    const char* secondMode = keep ? "w+b" : "w+bD";
    ZYL::Objects::KString file(path);
    if (ZYL::OS::ufopen(&mStream, file, firstMode) != 0)
        ZYL::OS::ufopen(&mStream, file, secondMode); // a failure leaves the stream null
}

ZYLBinaryIOHandler::~ZYLBinaryIOHandler() {
    Close();
}

int ZYLBinaryIOHandler::ReadBytes(void* buffer, int count) {
    if (!mStream || count <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(count), mStream));
}

int ZYLBinaryIOHandler::WriteBytes(const void* data, int count) {
    if (!mStream || count <= 0)
        return 0;
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(count), mStream));
}

int ZYLBinaryIOHandler::Seek(int offset) {
    if (!mStream)
        return -1;
    return std::fseek(mStream, offset, SEEK_SET);
}

void ZYLBinaryIOHandler::Close() {
    if (!mStream)
        return;
    std::fclose(mStream);
    mStream = nullptr;
}

std::uint32_t ZYLBinaryIOHandler::Size() {
    if (!mStream)
        return 0xFFFFFFFF;
    long position = std::ftell(mStream);
    std::fseek(mStream, 0, SEEK_END);
    long size = std::ftell(mStream);
    std::fseek(mStream, position, SEEK_SET);
    return static_cast<std::uint32_t>(size);
}

} // namespace ZYL::Devices
