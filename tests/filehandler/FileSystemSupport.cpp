/*
 * Helpers for the file handler tests: environment variables changed for a scope, listings compared
 * as sets, symbolic links, and the pieces for testing a tree's deletion while links are swapped
 * in. For the last, MakeSentinel lays down a known number of files, StartLinkSwaps works beside
 * the deletion, and FilesIn counts what is left.
 */
#include "filehandler/FileSystemSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace zyltest {
namespace {

// On Windows an empty value removes the variable, so there an empty string and nullopt come to the
// same; elsewhere an empty string leaves it set but empty.
void SetVariable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
#endif
}

} // namespace

std::wstring TextOf(const OwnedKString& text) {
    return text ? text->ToChars() : L"(null)";
}

std::set<std::wstring> AsSet(const ZYL::Objects::ListOfStrings& names) {
    std::set<std::wstring> set;
    for (int i = 0; i < names.Count(); ++i)
        set.insert(names[i].ToChars());
    return set;
}

bool MakeLink(const std::wstring& target, const std::wstring& link, bool toDirectory,
              std::string* why) {
    std::error_code error;
    if (toDirectory)
        std::filesystem::create_directory_symlink(target, link, error);
    else
        std::filesystem::create_symlink(target, link, error);
    if (error && why)
        *why = error.message();
    return !error;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : mName(name) {
    // Copied before the change, since setting the variable may invalidate the pointer from getenv.
    // With no old value mOld stays empty, and the destructor removes the variable.
    if (const char* old = std::getenv(name))
        mOld = old;
    SetVariable(mName, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    SetVariable(mName, mOld);
}

void MakeSentinel(const std::filesystem::path& sentinel) {
    std::filesystem::create_directories(sentinel / "sub");
    // Ten rounds of two files make the 20 of kSentinelFiles. Keep that number even: 21 would still
    // make 20.
    for (int i = 0; i < kSentinelFiles / 2; ++i) {
        std::ofstream(sentinel / ("s" + std::to_string(i)), std::ios::binary) << "x";
        std::ofstream(sentinel / "sub" / ("s" + std::to_string(i)), std::ios::binary) << "x";
    }
}

int FilesIn(const std::filesystem::path& directory) {
    int count = 0;
    std::error_code error;
    // A directory that cannot be opened counts as 0, and an error on the way ends the walk with
    // the count so far.
    for (std::filesystem::recursive_directory_iterator it(directory, error), end;
         !error && it != end; it.increment(error))
        count += it->is_regular_file();
    return count;
}

std::thread StartLinkSwaps(std::filesystem::path directory, std::filesystem::path moved,
                           std::filesystem::path target, std::chrono::microseconds wait,
                           const std::atomic<bool>& stop) {
    // The thread owns its paths but only refers to stop, which must outlive it: set it and join
    // before it goes out of scope.
    return std::thread([directory = std::move(directory), moved = std::move(moved),
                        target = std::move(target), wait, &stop] {
        namespace fs = std::filesystem;
        std::this_thread::sleep_for(wait);
        // Read only between rounds, so a round that has begun still goes on to the step that puts
        // the directory back.
        while (!stop) {
            std::error_code error;
            fs::rename(directory, moved, error);
            if (error)
                return; // the walk removed it: nothing left to swap
            fs::create_directory_symlink(target, directory, error);
            std::this_thread::yield();
            fs::remove(directory, error); // the link, never what it leads to
            fs::rename(moved, directory, error);
        }
    });
}

} // namespace zyltest
