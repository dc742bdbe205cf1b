// A binary stream under any sequence of reads, writes, seeks, size queries and a close,
// held against a model of the file's bytes and the position.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ZYLFileHandler.h"
#include "ZYLObjects.h"

namespace {
namespace fs = std::filesystem;
using ZYL::Devices::IBinaryIOHandler;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;
using namespace zylfuzz;

// Its 36 bytes all differ, so a read from a wrong position gives wrong bytes and not a lucky
// match.
const std::string kSeed = "0123456789abcdefghijklmnopqrstuvwxyz";
// Positions stay small, so a write never makes a large file.
constexpr std::int32_t kFarthest = 1 << 16;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path top = ScratchBase() / "binaryio";
    RemoveTree(top);
    WriteFile(top / "existing", kSeed);
    fs::create_directories(top / "dir");

    ByteReader bytes(data, size);
    std::uint8_t target = bytes.Byte();
    bool keep = target & 0x10;
    static const char* const kNames[] = {"existing", "absent", "dir", "missing/x"};
    fs::path file = top / kNames[target % 4];
    // Only the first two names can open. For the directory and the missing parent the stream
    // object must still exist, and each operation on it must answer as on a closed one.
    bool opens = target % 4 < 2;
    std::string content = target % 4 == 0 ? kSeed : "";
    std::size_t position = 0;

    std::int64_t live = HeapOperators::LiveCount();
    IBinaryIOHandler* stream;
    {
        // Path and handler both end with this block, so the stream is used below without either of
        // them alive.
        KString path(file.wstring().c_str());
        ZYL::Devices::ZYLFileHandler handler;
        stream = handler.NewBinaryIOHandler(path, keep);
        Require(stream != nullptr, "no stream object");
    }
    bool open = opens;
    for (int op = 0; op < 32 && !bytes.Empty(); ++op) {
        std::uint8_t kind = bytes.Byte();
        switch (kind % 5) {
        case 0: {
            // The high bit asks for a count of zero or less, which must read nothing. Otherwise
            // counts are even, up to 510, far beyond the seed's 36 bytes.
            int count = kind & 0x80 ? -static_cast<int>(bytes.Byte()) : bytes.Byte() * 2;
            std::string buffer(count > 0 ? count : 1, '\0');
            int got = stream->ReadBytes(buffer.data(), count);
            // A read stops at the end of the content: at position 30 of 36, a count of 20 gives 6.
            // At or past the end it gives 0, and the test of position keeps the subtraction from
            // wrapping.
            std::size_t expected = open && count > 0 && position < content.size()
                                       ? std::min<std::size_t>(count, content.size() - position)
                                       : 0;
            Require(got == static_cast<int>(expected), "a read gave the wrong count");
            Require(expected == 0 || buffer.compare(0, expected, content, position, expected) == 0,
                    "a read gave the wrong bytes");
            position += expected;
            break;
        }
        case 1: {
            std::string bytesToWrite = bytes.Bytes(bytes.Byte());
            if (kind & 0x80)
                bytesToWrite.clear();
            int count = static_cast<int>(bytesToWrite.size());
            int wrote = stream->WriteBytes(bytesToWrite.data(), count);
            Require(wrote == (open ? count : 0), "a write gave the wrong count");
            if (open && count > 0) {
                // A write past the end fills the gap with zero bytes: 36 bytes, a seek to 40 and a
                // write of 2 give 42 bytes, four of them zeros. The resize must come first, since
                // replace throws when position lies beyond the size.
                if (content.size() < position)
                    content.resize(position, '\0');
                content.replace(position, bytesToWrite.size(), bytesToWrite);
                position += bytesToWrite.size();
            }
            break;
        }
        case 2: {
            std::int32_t offset = kind & 0x80 ? bytes.Int32() : bytes.Byte() * 3;
            // Only large positive offsets are folded, 70000 to 4464. Negative ones go through
            // unchanged, because the stream must refuse them and keep its position.
            if (offset > kFarthest)
                offset %= kFarthest;
            int result = stream->Seek(offset);
            Require((result == 0) == (open && offset >= 0), "a seek answered wrong");
            if (result == 0)
                position = static_cast<std::size_t>(offset);
            break;
        }
        case 3:
            Require(stream->Size() == (open ? content.size() : 0xFFFFFFFFu),
                    "Size gave the wrong length");
            break;
        default:
            // The loop goes on after a close, so later operations, a second close among them, meet
            // a closed stream.
            stream->Close();
            open = false;
            break;
        }
    }
    // The stream goes before the checks below: it counts as a live block, and the file is judged
    // only once nothing holds it open.
    stream->Delete();
    Require(HeapOperators::LiveCount() == live, "host-heap blocks leaked");
    if (opens && keep)
        Require(ReadAll(file) == content, "the kept file does not hold what was written");
    // This holds for "existing" too: a file that was there before is gone after a stream opened
    // without keep.
    if (opens && !keep)
        Require(!fs::exists(file), "a temporary file stayed after its close");
    return 0;
}
