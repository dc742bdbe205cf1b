/*
 * Turns the fuzzer's bytes into numbers, texts and paths, and gives the harnesses a place on disk
 * to use them. ScratchBase makes one directory per process on first use and registers its removal
 * at exit. ConfinedRelativePath builds the part of a path below a root, and CheckConfined tests
 * the joined result before it is used. Snapshot records a tree as text, so two calls around an
 * operation show what it changed. Failed checks end in Require, which aborts.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "zyl/platform/TempStorage.h"
#include "zyl/platform/Text.h"

namespace zylfuzz {
namespace fs = std::filesystem;

// The first byte is the highest: 00 00 01 02 gives 258. Bytes missing at the end count as 0, so a
// lone 01 gives 0x01000000. The value is built unsigned, so shifting into the top bit is well
// defined.
std::int32_t ByteReader::Int32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | Byte();
    return static_cast<std::int32_t>(value);
}

std::string ByteReader::Bytes(std::size_t limit) {
    std::string text;
    while (!Empty() && text.size() < limit)
        text.push_back(static_cast<char>(Byte()));
    return text;
}

std::wstring ByteReader::WideText(std::size_t limit) {
    std::wstring text;
    while (!Empty() && text.size() < limit) {
        std::uint8_t first = Byte();
        if (first < 0x80) {
            text.push_back(static_cast<wchar_t>(first));
        } else if (first == 0xFF) {
            auto unit = static_cast<std::uint32_t>(Int32());
            // The mask clears the top bit, so the unit is not negative where wchar_t is a signed
            // 32-bit type: FF 80 00 00 41 gives 0x41.
            text.push_back(static_cast<wchar_t>(unit & 0x7FFFFFFF));
        } else {
            text.push_back(static_cast<wchar_t>((first & 0x7F) << 8 | Byte()));
        }
    }
    // A zero unit would end the text early; the operations never see one inside.
    for (wchar_t& unit : text)
        if (unit == 0)
            unit = L'0';
    return text;
}

void Explain(const char* operation, const std::wstring& path) {
    static const bool explain = std::getenv("ZYL_FUZZ_EXPLAIN") != nullptr;
    if (!explain)
        return;
    zyl::platform::Utf8Text bytes;
    zyl::platform::ToUtf8(path.c_str(), bytes);
    std::fprintf(stderr, "%s %s\n", operation, bytes.Text());
}

void Require(bool condition, const char* message) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", message);
    // An abort, unlike an error return, makes the fuzzer stop and keep the input that led here.
    std::abort();
}

namespace {

fs::path MakeBase() {
    std::error_code error;
    fs::path system = fs::temp_directory_path(error);
    Require(!error && system.is_absolute(), "no temporary directory");
    // A name of this process's own, made only when it is new: nothing planted is reused.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path base = system / ("zyl-fuzz-" + std::to_string(zyl::platform::CurrentProcessId()) +
                                  "-" + std::to_string(attempt));
        // create_directory answers false without an error when the name is already there, so a
        // directory left by another run is passed over and the next number is tried.
        if (fs::create_directory(base, error) && !error) {
            fs::permissions(base, fs::perms::owner_all, error);
            return base;
        }
    }
    Require(false, "cannot make the scratch directory");
    // Not reached, since Require aborts; it only gives the function a value to return.
    return fs::path();
}

} // namespace

const fs::path& ScratchBase() {
    static const fs::path base = MakeBase();
    // The order of these two statics matters. Exit handlers and static destructors run in reverse
    // order of registration, so the removal, registered after base was built, still finds base
    // alive.
    static const bool removeAtExit = [] {
        std::atexit([] { RemoveTree(ScratchBase()); });
        return true;
    }();
    (void)removeAtExit;
    return base;
}

std::wstring ConfinedRelativePath(ByteReader& bytes, const std::wstring& linkName) {
    static const wchar_t* const kNames[] = {
        L"a", L"b",    L"c",          L"d",   L"f.txt", L".", L"x y", L"a.", L" ",
        L"é", L"日本", L"\U0001F600", L"...", L"wip",   L"*", L"?",   L"-",  L"~",
    };
    static const wchar_t* const kSeparators[] = {L"/", L"\\", L"//", L"/\\"};
    constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];
    constexpr std::size_t kSeparatorCount = sizeof kSeparators / sizeof kSeparators[0];

    std::wstring path;
    int steps = 1 + bytes.Byte() % 8;
    for (int step = 0; step < steps; ++step) {
        if (step > 0)
            path += kSeparators[bytes.Byte() % kSeparatorCount];
        // Values below 0xF0 pick a short name, the next eight a name of 250 to 264 units, and the
        // last eight one of 1000 to 5200 units.
        std::uint8_t choice = bytes.Byte();
        if (choice < 0xF0)
            path += kNames[choice % kNameCount];
        else if (choice < 0xF8)
            path += std::wstring(250 + (choice - 0xF0) * 2, L'n'); // about NAME_MAX
        else
            path += std::wstring(1000 + (choice - 0xF8) * 600, L'p'); // past PATH_MAX
    }
    // One byte decides both endings. 11 leaves 1 by 5 and 2 by 3, so it adds the link name and
    // then separator 3, a slash and a backslash.
    std::uint8_t ending = bytes.Byte();
    if (ending % 5 == 1)
        path += (path.empty() ? L"" : L"/") + linkName;
    if (ending % 3 == 2)
        path += kSeparators[ending % kSeparatorCount];
    return path;
}

void CheckConfined(const std::wstring& path, const std::wstring& root) {
    Require(!root.empty() && path.compare(0, root.size(), root) == 0, "path outside the root");
    std::size_t start = root.size();
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = path.size();
        // Whole steps are compared, so the name "..." passes. Doubled separators give empty steps,
        // which pass too.
        Require(path.compare(start, end - start, L"..") != 0, "a \"..\" step in a path");
        start = end + 1;
    }
}

TreeSnapshot Snapshot(const fs::path& directory) {
    TreeSnapshot tree;
    std::error_code error;
    fs::recursive_directory_iterator walk(directory, fs::directory_options::none, error);
    // An error ends the walk early, and the Require below then aborts, so a partial snapshot is
    // not compared as if it were whole. A directory that is absent ends the same way.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        std::string key = entry.path().lexically_relative(directory).string();
        fs::file_status status = entry.symlink_status();
        // Links are tested first and by their own status, so a link to a directory is recorded
        // with its target and not as a directory.
        if (fs::is_symlink(status)) {
            tree[key] = "link " + fs::read_symlink(entry.path(), error).string();
        } else if (fs::is_directory(status)) {
            tree[key] = "directory";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            // Only the first 4096 bytes are kept, so a change further into a file does not show.
            tree[key] = "file " + content.str().substr(0, 4096);
        }
    }
    Require(!error, "cannot walk a tree to compare it");
    return tree;
}

fs::path FsPath(const std::wstring& path) {
    zyl::platform::Utf8Text bytes;
    if (!zyl::platform::ToSystemBytes(path.c_str(), bytes, zyl::platform::HostBackslash::Separator))
        return fs::path(); // a text that no name reads as names nothing
    return fs::path(std::string(bytes.Text(), bytes.Length()));
}

void RemoveTree(const fs::path& directory) {
    // The error is dropped on purpose: callers also clear directories that do not exist yet.
    std::error_code error;
    fs::remove_all(directory, error); // removes links, never what they point to
}

void WriteFile(const fs::path& file, const std::string& content) {
    std::error_code error;
    // An output stream makes no directories, so the parents have to be there first. An existing
    // file is truncated, which lets a call restore its content.
    fs::create_directories(file.parent_path(), error);
    std::ofstream(file, std::ios::binary) << content;
}

} // namespace zylfuzz
