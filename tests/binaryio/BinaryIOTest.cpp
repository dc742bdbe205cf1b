#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ZYLFileHandler.h"
#include "support/Faults.h"
#include "support/Scratch.h"

namespace {

using ZYL::Devices::IBinaryIOHandler;
using ZYL::Devices::ZYLFileHandler;
using ZYL::Objects::HeapOperators;
using ZYL::Objects::KString;

constexpr std::uint32_t kNoFile = 0xFFFFFFFF;

// Releases a stream with Delete, the way its holder must, also when an assertion ends a test.
struct DeleteStream {
    void operator()(IBinaryIOHandler* stream) const { stream->Delete(); }
};
using Stream = std::unique_ptr<IBinaryIOHandler, DeleteStream>;

const char* KeepName(bool keep) {
    return keep ? "keep" : "temporary";
}

// Reads up to count bytes at the stream's position into a string.
std::string Read(IBinaryIOHandler& stream, int count) {
    std::string bytes(static_cast<std::size_t>(count), '\0');
    int read = stream.ReadBytes(&bytes[0], count);
    bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return bytes;
}

int Write(IBinaryIOHandler& stream, const std::string& bytes) {
    return stream.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
}

// Makes another directory the current one for as long as it lives.
class CurrentDirectoryChange {
public:
    explicit CurrentDirectoryChange(const std::filesystem::path& directory)
        : mPrevious(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~CurrentDirectoryChange() {
        std::error_code ignored;
        std::filesystem::current_path(mPrevious, ignored);
    }
    CurrentDirectoryChange(const CurrentDirectoryChange&) = delete;
    CurrentDirectoryChange& operator=(const CurrentDirectoryChange&) = delete;

private:
    std::filesystem::path mPrevious;
};

class BinaryIOTest : public zyltest::ScratchTest {
protected:
    Stream Open(const std::wstring& relative, bool keep) {
        KString path = KAt(relative);
        return Stream(mHandler.NewBinaryIOHandler(path, keep));
    }

    ZYLFileHandler mHandler;
};

// Every combination of keep, a file there before or not, and the end of the stream by
// Close or by destruction.
TEST_F(BinaryIOTest, OpensKeptOrTemporaryFilesWithoutLosingContent) {
    struct Row {
        bool keep;
        bool present;
        bool closeFirst; // Close before Delete, or Delete alone
    };
    const Row rows[] = {
        {true, false, true},  {true, false, false},  {true, true, true},  {true, true, false},
        {false, false, true}, {false, false, false}, {false, true, true}, {false, true, false},
    };
    const std::string before = "0123456789";
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(KeepName(row.keep)) +
                     (row.present ? ", file present" : ", file absent") +
                     (row.closeFirst ? ", Close then Delete" : ", Delete alone"));
        std::wstring name = L"file" + std::to_wstring(index++) + L".bin";
        if (row.present)
            WriteFile(name, before);

        KString path = KAt(name);
        Stream stream(mHandler.NewBinaryIOHandler(path, row.keep));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(path, At(name).c_str()) << "the path is left as it was";
        EXPECT_TRUE(Exists(name));

        // An existing file opens at its start with its content; a new one is empty.
        const std::string expected = row.present ? before : "";
        EXPECT_EQ(stream->Size(), expected.size());
        EXPECT_EQ(Read(*stream, 32), expected);
        ASSERT_EQ(stream->Seek(0), 0);
        EXPECT_EQ(Write(*stream, "AB"), 2);
        EXPECT_EQ(stream->Size(), row.present ? before.size() : 2u);

        if (row.closeFirst) {
            stream->Close();
            EXPECT_EQ(Exists(name), row.keep) << "after Close";
        }
        stream.reset();
        EXPECT_EQ(Exists(name), row.keep) << "after Delete";
        if (row.keep) {
            EXPECT_EQ(ReadFile(name), row.present ? "AB23456789" : "AB");
        }
    }
}

TEST_F(BinaryIOTest, SizeLeavesThePositionWhereItWas) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(KeepName(keep));
        std::wstring name = keep ? L"kept.bin" : L"temporary.bin";
        WriteFile(name, "0123456789abcdef");
        Stream stream = Open(name, keep);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->Seek(10), 0);
        EXPECT_EQ(stream->Size(), 16u);
        EXPECT_EQ(Read(*stream, 3), "abc");

        // Bytes still in the stream's buffer count as well.
        ASSERT_EQ(stream->Seek(16), 0);
        EXPECT_EQ(Write(*stream, "gh"), 2);
        EXPECT_EQ(stream->Size(), 18u);
        ASSERT_EQ(stream->Seek(15), 0);
        EXPECT_EQ(Read(*stream, 8), "fgh");
    }
}

TEST_F(BinaryIOTest, ReadingAtOrPastTheEndGivesNothing) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(KeepName(keep));
        std::wstring name = keep ? L"kept.bin" : L"temporary.bin";
        WriteFile(name, "wxyz");
        Stream stream = Open(name, keep);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(Read(*stream, 4), "wxyz");
        EXPECT_EQ(Read(*stream, 4), "");
        ASSERT_EQ(stream->Seek(4), 0);
        EXPECT_EQ(Read(*stream, 1), "");

        // A seek past the end succeeds and changes nothing until a write fills the gap.
        ASSERT_EQ(stream->Seek(8), 0);
        EXPECT_EQ(Read(*stream, 1), "");
        EXPECT_EQ(stream->Size(), 4u);
        ASSERT_EQ(stream->Seek(8), 0);
        EXPECT_EQ(Write(*stream, "Z"), 1);
        EXPECT_EQ(stream->Size(), 9u);
        ASSERT_EQ(stream->Seek(3), 0);
        EXPECT_EQ(Read(*stream, 16), std::string("z\0\0\0\0Z", 6));
        EXPECT_NE(stream->Seek(-1), 0);
    }
}

// One step of a sequence on a stream: a write of bytes, a read of a count, a seek to an
// offset, or a size query.
struct Step {
    char kind; // 'W', 'R', 'S' or 'Z'
    std::string bytes;
    int number;
};
Step W(std::string bytes) {
    return {'W', std::move(bytes), 0};
}
Step R(int count) {
    return {'R', {}, count};
}
Step S(int offset) {
    return {'S', {}, offset};
}
Step Z() {
    return {'Z', {}, 0};
}

// Sequences held against a model of the file's bytes and the one position: writes and reads
// that cross the stream's 64 KiB buffer, turns of direction without a seek, seeks into bytes
// read ahead, failed seeks and size queries between them. The first row is the sequence that
// once read 4 bytes at the end of a new temporary file.
TEST_F(BinaryIOTest, SequencesOfTransfersKeepOneFileAndOnePosition) {
    constexpr int kBuffer = 64 * 1024;
    const std::string big(kBuffer + 100, 'b'), whole(kBuffer, 'w'), part(kBuffer - 3, 'p');
    struct Row {
        const char* label;
        std::string initial; // the file's content before the stream opens
        std::vector<Step> steps;
    };
    const std::vector<Row> rows = {
        {"a write over a seek back, then a read at the end",
         "",
         {W("abcd"), S(3), W("efgh"), R(16), S(0), R(16)}},
        {"a read, a write inside what was read ahead, a read",
         "0123456789",
         {R(2), W("AB"), R(3), S(0), R(16)}},
        {"a failed seek keeps the position of a read",
         "0123456789",
         {R(3), S(-1), R(2), Z(), R(2), W("x"), S(0), R(16)}},
        {"a size query between writes and reads",
         "0123456789",
         {W("ab"), Z(), R(2), Z(), W("cd"), Z(), S(0), R(16)}},
        {"writes that cross the buffer, read back in pieces",
         "",
         {W(part), W("0123456"), W(big), Z(), S(kBuffer - 10), R(20), W(whole), R(5), S(0),
          R(kBuffer + 7), R(3), Z()}},
        {"a large read, then a small write and a read",
         std::string(3 * kBuffer, 'r'),
         {R(kBuffer + 5), W("W"), R(kBuffer), R(1), S(kBuffer + 4), R(3), Z()}},
        {"a write past the end after a read that met it",
         "abc",
         {R(8), W("def"), S(10), W("g"), Z(), S(0), R(16)}},
    };
    for (const Row& row : rows) {
        for (bool keep : {true, false}) {
            SCOPED_TRACE(std::string(row.label) + ", " + KeepName(keep));
            std::wstring name = keep ? L"kept.bin" : L"temporary.bin";
            if (!row.initial.empty())
                WriteFile(name, row.initial);
            std::string model = row.initial;
            std::size_t position = 0;
            {
                Stream stream = Open(name, keep);
                ASSERT_NE(stream, nullptr);
                for (std::size_t i = 0; i < row.steps.size(); ++i) {
                    const Step& step = row.steps[i];
                    SCOPED_TRACE("step " + std::to_string(i) + " " + step.kind);
                    switch (step.kind) {
                    case 'W':
                        ASSERT_EQ(Write(*stream, step.bytes), static_cast<int>(step.bytes.size()));
                        if (model.size() < position + step.bytes.size())
                            model.resize(position + step.bytes.size(), '\0');
                        model.replace(position, step.bytes.size(), step.bytes);
                        position += step.bytes.size();
                        break;
                    case 'R': {
                        std::string expected =
                            position < model.size()
                                ? model.substr(position, static_cast<std::size_t>(step.number))
                                : std::string();
                        ASSERT_EQ(Read(*stream, step.number), expected);
                        position += expected.size();
                        break;
                    }
                    case 'S':
                        if (step.number < 0) {
                            ASSERT_NE(stream->Seek(step.number), 0);
                        } else {
                            ASSERT_EQ(stream->Seek(step.number), 0);
                            position = static_cast<std::size_t>(step.number);
                        }
                        break;
                    case 'Z':
                        ASSERT_EQ(stream->Size(), model.size());
                        break;
                    }
                }
                if (keep) {
                    stream.reset();
                    EXPECT_EQ(ReadFile(name), model);
                }
            }
            std::error_code ignored;
            std::filesystem::remove(At(name), ignored);
        }
    }
}

TEST_F(BinaryIOTest, CloseTwiceClosesOnce) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(KeepName(keep));
        std::wstring name = keep ? L"kept.bin" : L"temporary.bin";
        Stream stream = Open(name, keep);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(Write(*stream, "data"), 4);
        stream->Close();
        EXPECT_EQ(Exists(name), keep);

        // A file that now stands under the name is no longer the stream's affair.
        WriteFile(name, "someone else's");
        stream->Close();
        EXPECT_EQ(stream->Size(), kNoFile);
        EXPECT_EQ(Write(*stream, "more"), 0);
        stream.reset();
        EXPECT_EQ(ReadFile(name), "someone else's");
    }
}

TEST_F(BinaryIOTest, AHandlerWithoutAFileWhenNeitherOpenSucceeds) {
    MakeDirs(L"directory");
    struct Row {
        const char* label;
        std::wstring relative;
    };
    const Row rows[] = {
        {"a path in a missing directory", L"missing/file.bin"},
        {"a path that names a directory", L"directory"},
    };
    for (const Row& row : rows) {
        for (bool keep : {true, false}) {
            SCOPED_TRACE(std::string(row.label) + ", " + KeepName(keep));
            Stream stream = Open(row.relative, keep);
            ASSERT_NE(stream, nullptr) << "a handler comes back whether or not a file opened";
            EXPECT_EQ(stream->Size(), kNoFile);
            char buffer[4] = {'-', '-', '-', '-'};
            EXPECT_EQ(stream->ReadBytes(buffer, 4), 0);
            EXPECT_EQ(std::string(buffer, 4), "----");
            EXPECT_EQ(stream->WriteBytes("data", 4), 0);
            EXPECT_NE(stream->Seek(0), 0);
            EXPECT_NE(stream->Seek(3), 0);
            stream->Close();
            EXPECT_EQ(stream->Size(), kNoFile);
        }
    }
    EXPECT_FALSE(Exists(L"missing"));
    EXPECT_TRUE(std::filesystem::is_directory(At(L"directory")));
    EXPECT_TRUE(Names(L"directory").empty());
}

TEST_F(BinaryIOTest, NegativeCountsReadAndWriteNothing) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(KeepName(keep));
        std::wstring name = keep ? L"kept.bin" : L"temporary.bin";
        WriteFile(name, "abcdef");
        Stream stream = Open(name, keep);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->Seek(2), 0);
        char buffer[4] = {'-', '-', '-', '-'};
        EXPECT_EQ(stream->ReadBytes(buffer, -1), 0);
        EXPECT_EQ(std::string(buffer, 4), "----");
        EXPECT_EQ(stream->WriteBytes("xyz", -3), 0);
        EXPECT_EQ(stream->ReadBytes(buffer, 0), 0);
        EXPECT_EQ(Read(*stream, 2), "cd") << "the position stayed at 2";
        EXPECT_EQ(stream->Size(), 6u);
    }
}

TEST_F(BinaryIOTest, NoHandlerAndNoFileWhenTheHeapIsExhausted) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(KeepName(keep));
        KString path = KAt(L"never.bin");
        HeapOperators::FailAfter(0);
        IBinaryIOHandler* stream = mHandler.NewBinaryIOHandler(path, keep);
        HeapOperators::FailAfter(-1);
        EXPECT_EQ(stream, nullptr);
        if (stream)
            stream->Delete();
        EXPECT_FALSE(Exists(L"never.bin"));
    }
}

// The temporary file is the one that was opened, wherever the current directory has gone
// since: a relative path names a file in the directory that was current at the open.
TEST_F(BinaryIOTest, ATemporaryFileOpenedByARelativePathGoesAfterTheDirectoryChanged) {
    MakeDirs(L"first");
    WriteFile(L"second/same.bin", "keep me");
    Stream stream;
    {
        CurrentDirectoryChange inFirst(At(L"first"));
        KString relative(L"same.bin");
        stream.reset(mHandler.NewBinaryIOHandler(relative, false));
    }
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(Exists(L"first/same.bin"));
    {
        CurrentDirectoryChange inSecond(At(L"second"));
        stream->Close();
    }
    EXPECT_FALSE(Exists(L"first/same.bin"));
    EXPECT_EQ(ReadFile(L"second/same.bin"), "keep me");
}

// Closing a temporary file deletes that file, not another one that has since taken its name.
TEST_F(BinaryIOTest, ATemporaryFileReplacedUnderItsNameLeavesTheReplacement) {
    Stream stream = Open(L"temporary.bin", false);
    ASSERT_NE(stream, nullptr);
    WriteFile(L"replacement.bin", "new content");
    std::error_code error;
    std::filesystem::rename(At(L"replacement.bin"), At(L"temporary.bin"), error);
    if (error) {
        stream.reset();
        GTEST_SKIP() << "this platform does not let an open file be replaced: " << error.message();
    }
    stream.reset();
    EXPECT_EQ(ReadFile(L"temporary.bin"), "new content");
}

TEST_F(BinaryIOTest, ANullBufferReadsAndWritesNothing) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(KeepName(keep));
        std::wstring name = keep ? L"kept.bin" : L"temporary.bin";
        WriteFile(name, "abcdef");
        Stream stream = Open(name, keep);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->Seek(2), 0);
        EXPECT_EQ(stream->ReadBytes(nullptr, 4), 0);
        EXPECT_EQ(stream->WriteBytes(nullptr, 4), 0);
        EXPECT_EQ(Read(*stream, 2), "cd") << "the position stayed at 2";
        EXPECT_EQ(stream->Size(), 6u);
    }
}

// Writes that the system refuses (a file-size limit) are reported: the counts never exceed
// what reached the buffer or the file, later writes give 0 until a Seek, and the bytes that
// the buffer could not store make Size report failure.
TEST_F(BinaryIOTest, WritesPastAFileSizeLimitAreReported) {
    constexpr std::size_t kLimit = 256 * 1024;
    constexpr std::size_t kBuffer = 64 * 1024; // the stream's buffer
    const std::string chunk(1000, 'w');
    for (bool keep : {true, false}) {
        SCOPED_TRACE(KeepName(keep));
        std::wstring name = keep ? L"kept.bin" : L"temporary.bin";
        Stream stream = Open(name, keep);
        ASSERT_NE(stream, nullptr);
        std::size_t reported = 0;
        int last = 0;
        {
            zyltest::FileSizeLimit limit(kLimit);
            if (!limit.Why().empty())
                GTEST_SKIP() << limit.Why();
            for (int i = 0; i < 1024; ++i) {
                last = Write(*stream, chunk);
                reported += static_cast<std::size_t>(last);
                if (last != static_cast<int>(chunk.size()))
                    break;
            }
            EXPECT_LT(last, static_cast<int>(chunk.size())) << "a write falls short";
            EXPECT_EQ(Write(*stream, chunk), 0) << "and every later one gives nothing";
            EXPECT_EQ(stream->Size(), kNoFile) << "the lost tail is reported";
            std::error_code error;
            std::uintmax_t stored = std::filesystem::file_size(At(name), error);
            EXPECT_EQ(stored, kLimit);
            EXPECT_GE(reported, stored);
            EXPECT_LE(reported, stored + kBuffer) << "no more than the buffer held was counted";
        }
        // Reported once; a Seek makes writing possible again.
        EXPECT_EQ(stream->Size(), kLimit);
        ASSERT_EQ(stream->Seek(0), 0);
        EXPECT_EQ(Write(*stream, "AB"), 2);
        EXPECT_EQ(stream->Size(), kLimit);
    }
}
} // namespace

// The host reads and writes one stream in any order, as one file with one position: a read
// right after a write, or a write right after a read, with no Seek between.
TEST_F(BinaryIOTest, ReadsAndWritesFollowEachOtherWithoutASeekBetween) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(KeepName(keep));
        std::wstring name = keep ? L"kept.bin" : L"temporary.bin";
        WriteFile(name, "0123456789");
        Stream stream = Open(name, keep);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(Write(*stream, "AB"), 2);
        EXPECT_EQ(Read(*stream, 3), "234");
        EXPECT_EQ(Write(*stream, "X"), 1);
        EXPECT_EQ(Read(*stream, 2), "67");
        EXPECT_EQ(stream->Size(), 10u);
        ASSERT_EQ(stream->Seek(0), 0);
        EXPECT_EQ(Read(*stream, 16), "AB234X6789");
        // A write after a Seek into bytes that a read had buffered, then a read.
        ASSERT_EQ(stream->Seek(4), 0);
        EXPECT_EQ(Read(*stream, 1), "4");
        ASSERT_EQ(stream->Seek(6), 0);
        EXPECT_EQ(Write(*stream, "yz"), 2);
        EXPECT_EQ(Read(*stream, 16), "89");
        ASSERT_EQ(stream->Seek(0), 0);
        EXPECT_EQ(Read(*stream, 16), "AB234Xyz89");
        if (keep) {
            stream.reset();
            EXPECT_EQ(ReadFile(name), "AB234Xyz89");
        }
    }
}

// What a co-user can put under a stream's name in a shared directory, and the devices that a
// host may be handed: none of them is a file with a position and a size, and a FIFO or a
// pipe would make the first read wait for good. The handler comes back without a file, kept
// or temporary, at once; the entry stays as it was and nothing is made beside it.
TEST_F(BinaryIOTest, OnlyARegularFileIsOpenedAndNothingElseMakesItWait) {
    struct Row {
        const char* label;
        std::wstring path;
        std::function<std::string()> make; // the reason when it cannot be made here
        // The peer that lets a waiting read go on, should one wait.
        std::function<void()> release;
    };
    std::vector<Row> rows = {
        {"a directory", At(L"directory"),
         [&] {
             MakeDirs(L"directory");
             return std::string();
         },
         [] {}},
    };
    // What can stand under a name differs: FIFOs, sockets and devices in the file system on
    // POSIX; devices and named pipes under names of their own on Windows.
#ifdef _WIN32
    zyltest::NamedPipe pipe(L"zyltest-stream-" + std::to_wstring(std::random_device()()));
    rows.push_back({"a named pipe", pipe.Path(), [&] { return pipe.Why(); }, [] {}});
    rows.push_back({"the null device", L"NUL", [] { return std::string(); }, [] {}});
#else
    std::filesystem::path fifo = At(L"fifo"), socket = At(L"socket");
    rows.push_back({"a FIFO", fifo.wstring(),
                    [&] {
                        std::string why;
                        return zyltest::MakeFifo(fifo, &why) ? std::string() : why;
                    },
                    // As much as the stream's buffer asks for, and as the FIFO holds.
                    [&] { std::ofstream(fifo) << std::string(64 * 1024, 'p'); }});
    rows.push_back({"a socket", socket.wstring(),
                    [&] {
                        std::string why;
                        return zyltest::MakeSocket(socket, &why) ? std::string() : why;
                    },
                    [] {}});
    rows.push_back({"the null device", L"/dev/null", [] { return std::string(); }, [] {}});
#endif
    std::string skipped;
    for (const Row& row : rows) {
        std::string why = row.make();
        if (!why.empty()) {
            skipped += std::string("; ") + row.label + ": " + why;
            continue;
        }
        std::vector<std::wstring> before = Names(L"");
        std::filesystem::file_status kind = std::filesystem::status(row.path);
        for (bool keep : {true, false}) {
            SCOPED_TRACE(std::string(row.label) + ", " + KeepName(keep));
            auto opened = std::async(std::launch::async, [&] {
                ZYLFileHandler own;
                KString path(row.path.c_str());
                Stream stream(own.NewBinaryIOHandler(path, keep));
                char byte = 0;
                return stream && stream->Size() == kNoFile && stream->ReadBytes(&byte, 1) == 0 &&
                       stream->WriteBytes("x", 1) == 0;
            });
            if (opened.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
                ADD_FAILURE() << "the stream waits on it";
                row.release(); // lets the waiting read go on, so that the test can end
                if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                    std::fprintf(stderr, "the stream still waits on %s: the test ends here\n",
                                 row.label);
                    std::fflush(nullptr);
                    std::_Exit(1);
                }
            }
            EXPECT_TRUE(opened.get()) << "a handler without a file";
            EXPECT_EQ(std::filesystem::status(row.path).type(), kind.type()) << "left as it was";
            EXPECT_EQ(Names(L""), before) << "nothing made or removed";
        }
    }
    EXPECT_TRUE(Names(L"directory").empty());
    if (!skipped.empty())
        GTEST_SKIP() << "rows not run" << skipped;
}
