// The shell's stream commands: open one binary stream through the handler, then write,
// seek, read, ask its size and close it, one line at a time.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Output.h"

namespace zylhost {
namespace {

// The size that a stream without a file answers. It is compared before a size is printed, or it
// would be told as a length of 4294967295 bytes.
constexpr std::uint32_t kNoFile = 0xFFFFFFFF;
constexpr int kLargestRead = 1 << 20; // one line of output; bigger reads say nothing more

// The open stream; null after telling the user to open one.
ZYL::Devices::IBinaryIOHandler* OpenStream(Context& context, const char* verb) {
    ZYL::Devices::IBinaryIOHandler* stream = context.Stream();
    if (!stream)
        std::fprintf(stderr, "zylhost: %s: no stream is open (open PATH keep|temp first)\n", verb);
    return stream;
}

// A decimal count from 0 to INT_MAX, digits only; false for anything else.
bool ParseCount(const std::wstring& text, int& count) {
    // INT_MAX, 2147483647, has ten digits. The limit keeps value at 9999999999 or less, which a
    // long long holds, so the loop cannot overflow and the range is checked once after it. Leading
    // zeros count as digits: 00000000001 is refused. count is written only on success.
    if (text.empty() || text.size() > 10)
        return false;
    long long value = 0;
    for (wchar_t unit : text) {
        if (unit < L'0' || unit > L'9')
            return false;
        value = value * 10 + (unit - L'0');
    }
    if (value > INT_MAX)
        return false;
    count = static_cast<int>(value);
    return true;
}

// The bytes as one quoted line: printable ASCII as it is, everything else escaped.
std::string Quoted(const std::string& bytes) {
    std::string line = "\"";
    // Taken as unsigned, a byte such as 0xC3 falls outside the printable range and prints as \xC3;
    // as a negative char it would be widened to FFFFFFC3 and cut short by the buffer.
    for (unsigned char byte : bytes) {
        if (byte == '"' || byte == '\\') {
            line += '\\';
            line += static_cast<char>(byte);
        } else if (byte >= 0x20 && byte < 0x7F) {
            line += static_cast<char>(byte);
        } else {
            // Room for the backslash, the x, two digits and the final NUL.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            line += escape;
        }
    }
    return line + "\"";
}

} // namespace

int RunStreamOpen(Context& context, const Invocation& invocation) {
    // The operands and the handler are checked before the old stream is dropped, so a mistyped
    // open leaves the current stream as it was.
    const Arguments& arguments = invocation.Operands();
    if (arguments.size() != 2 || (arguments[1] != L"keep" && arguments[1] != L"temp"))
        return BadUsage(invocation, "takes a path and keep or temp");
    bool keep = arguments[1] == L"keep";
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;
    // Closed before the new open, so that a temporary file of the same name is gone first.
    context.SetStream(nullptr);
    ZYL::Objects::KString path(arguments[0].c_str());
    ZYL::Devices::IBinaryIOHandler* opened = handler->NewBinaryIOHandler(path, keep);
    // Read straight after the open, before SetStream or Size can make platform calls that replace
    // the reason.
    int code = zyl::platform::LastFailure(); // why no file could be opened, if none was
    context.SetStream(opened);
    ZYL::Devices::IBinaryIOHandler* stream = context.Stream();
    if (!stream) {
        std::fprintf(stderr, "zylhost: open: no memory for a stream\n");
        return kNotDone;
    }
    std::uint32_t size = stream->Size();
    // A stream object can exist without a file, unlike the null case above. It has been handed to
    // the context already and stays there after this failure.
    if (size == kNoFile) {
        return FailedWithCode("open", arguments[0], code, "no file could be opened");
    }
    Note(invocation, "opened %s (%s, %lu bytes)\n", Shown(arguments[0]).c_str(),
         keep ? "kept" : "temporary, deleted on close", static_cast<unsigned long>(size));
    return kDone;
}

int RunStreamWrite(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    if (arguments.size() != 1)
        return BadUsage(invocation, "takes one text (quote it to keep blanks)");
    ZYL::Devices::IBinaryIOHandler* stream = OpenStream(context, "write");
    if (!stream)
        return kNotDone;
    // The length that counts is that of the UTF-8 bytes, not of the characters: one "é" is told as
    // 2 bytes.
    std::string bytes = Narrow(arguments[0]);
    int written = stream->WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    if (written != static_cast<int>(bytes.size())) {
        std::fprintf(stderr, "zylhost: write: %d of %zu bytes written\n", written, bytes.size());
        return kNotDone;
    }
    Note(invocation, "wrote %d bytes\n", written);
    return kDone;
}

int RunStreamSeek(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    int offset = 0;
    // ParseCount takes digits only, so a sign is refused and the offset is always counted forward
    // from the start.
    if (arguments.size() != 1 || !ParseCount(arguments[0], offset))
        return BadUsage(invocation, "takes an offset from 0 to 2147483647");
    ZYL::Devices::IBinaryIOHandler* stream = OpenStream(context, "seek");
    if (!stream)
        return kNotDone;
    if (stream->Seek(offset) != 0) {
        std::fprintf(stderr, "zylhost: seek: to %d failed\n", offset);
        return kNotDone;
    }
    Note(invocation, "position %d\n", offset);
    return kDone;
}

int RunStreamRead(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    int count = 0;
    // The order matters: count is compared with the limit, 1048576, only once ParseCount has set
    // it.
    if (arguments.size() != 1 || !ParseCount(arguments[0], count) || count > kLargestRead)
        return BadUsage(invocation, "takes a count from 0 to " + std::to_string(kLargestRead));
    ZYL::Devices::IBinaryIOHandler* stream = OpenStream(context, "read");
    if (!stream)
        return kNotDone;
    std::string bytes(static_cast<std::size_t>(count), '\0');
    int read = stream->ReadBytes(&bytes[0], count);
    // Cut to what was read, or the zero bytes that fill the buffer would be shown as content. A
    // negative result counts as nothing read. With 4 bytes left, read 10 shows those 4 as "read 4
    // of 10 bytes" and still ends with kNotDone.
    bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    std::printf("read %d of %d bytes: %s\n", read, count, Quoted(bytes).c_str());
    return read == count ? kDone : kNotDone;
}

int RunStreamSize(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    if (!arguments.empty())
        return CheckOperands(invocation, 0);
    ZYL::Devices::IBinaryIOHandler* stream = OpenStream(context, "size");
    if (!stream)
        return kNotDone;
    std::uint32_t size = stream->Size();
    if (size == kNoFile) {
        std::fprintf(stderr, "zylhost: size: the stream has no file\n");
        return kNotDone;
    }
    std::printf("%lu bytes\n", static_cast<unsigned long>(size));
    return kDone;
}

int RunStreamClose(Context& context, const Invocation& invocation) {
    const Arguments& arguments = invocation.Operands();
    if (!arguments.empty())
        return CheckOperands(invocation, 0);
    ZYL::Devices::IBinaryIOHandler* stream = OpenStream(context, "close");
    if (!stream)
        return kNotDone;
    stream->Close();
    // The context must let go of the stream as well, so that a later command is told that none is
    // open instead of working on a closed one.
    context.SetStream(nullptr);
    Note(invocation, "closed\n");
    return kDone;
}

} // namespace zylhost
