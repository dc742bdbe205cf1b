#pragma once
// What the fuzz harnesses share: a reader of the fuzzer's bytes, a private scratch
// directory per process, paths confined below it, and snapshots of trees to compare.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace zylfuzz {

// Takes values from the fuzzer's bytes, front to back; past the end every value is 0.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    bool Empty() const { return mUsed >= mSize; }
    std::uint8_t Byte() { return Empty() ? 0 : mData[mUsed++]; }
    std::int32_t Int32();
    // Up to limit raw bytes (fewer at the end).
    std::string Bytes(std::size_t limit);
    // A wide text of up to limit units. A byte below 0x80 is itself; a higher one joins the
    // next byte into one unit (so lone surrogates come up); 0xFF takes the next four bytes
    // as one unit, which may lie beyond the last code point.
    std::wstring WideText(std::size_t limit);

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mUsed = 0;
};

// The harness's own directory, made once per process in the system's temporary directory
// and removed when the process ends. Aborts when it cannot be made: a harness must never
// work on a path it did not make.
const std::filesystem::path& ScratchBase();

// A relative path below a confined root, built from a fixed set of names and separators:
// doubled and final separators, "." steps, long names and non-ASCII names come up, ".."
// never does. The name `linkName` comes up only as the last step, so a path never goes
// through the link, only names it.
std::wstring ConfinedRelativePath(ByteReader& bytes, const std::wstring& linkName);

// Aborts unless the path starts with root and no step of the rest is "..": the last guard
// before a path reaches an operation that makes or deletes.
void CheckConfined(const std::wstring& path, const std::wstring& root);

// Every entry below a directory (links not followed) by relative path, with its kind,
// size and content (of files up to a small size; a link's target).
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot Snapshot(const std::filesystem::path& directory);

// Removes everything below the directory and the directory itself, never following a link.
void RemoveTree(const std::filesystem::path& directory);

// The path as std::filesystem takes it, read as the platform reads it: the system's bytes
// of the text whatever the locale, with every "\\" that the text holds read as "/"; an empty
// path, which names nothing, for a text that no name reads as.
std::filesystem::path FsPath(const std::wstring& path);

// Writes a file with the given content, making its parents.
void WriteFile(const std::filesystem::path& file, const std::string& content);

// With ZYL_FUZZ_EXPLAIN set in the environment, writes the operation and its path to
// standard error: to read what a crashing input does.
void Explain(const char* operation, const std::wstring& path);

// Aborts with the message on standard error when the condition is false.
void Require(bool condition, const char* message);

} // namespace zylfuzz
