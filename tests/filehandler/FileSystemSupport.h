#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "ZYLFileHandler.h"
#include "support/Scratch.h"
#include "support/Wine.h" // no links are planted under wine

namespace zyltest {

// Owns a KString that an operation handed out, and releases it as the caller must.
struct KStringRelease {
    void operator()(ZYL::Objects::KString* text) const { delete text; }
};
using OwnedKString = std::unique_ptr<ZYL::Objects::KString, KStringRelease>;

// The text of a literal for test messages.
inline std::string Show(const wchar_t* text) {
    return Show(std::wstring(text));
}

// The text of an owned result; "(null)" for none, so that a comparison shows it.
std::wstring TextOf(const OwnedKString& text);

// The entries of a list, as a set: listings come in the platform's order.
std::set<std::wstring> AsSet(const ZYL::Objects::ListOfStrings& names);

// Plants a symbolic link; false, with the reason in *why, when the platform refuses
// (Windows without the privilege for links).
bool MakeLink(const std::wstring& target, const std::wstring& link, bool toDirectory,
              std::string* why);

// Sets an environment variable (or removes it, given nullopt) for its lifetime and puts
// the old value back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

private:
    std::string mName;
    std::optional<std::string> mOld;
};

// A sentinel beside a tree that is deleted: a directory of files and a subdirectory of
// files that no delete of the tree may touch.
constexpr int kSentinelFiles = 20;
void MakeSentinel(const std::filesystem::path& sentinel);

// The regular files under a directory, at any depth; links are not followed.
int FilesIn(const std::filesystem::path& directory);

// The attacker of a walk that deletes a tree: from wait on, moves directory to moved, puts a
// link to target in its place, then puts the directory back, again and again until stop is
// set or the directory is gone (the walk removed it). The caller joins the thread.
std::thread StartLinkSwaps(std::filesystem::path directory, std::filesystem::path moved,
                           std::filesystem::path target, std::chrono::microseconds wait,
                           const std::atomic<bool>& stop);

} // namespace zyltest
