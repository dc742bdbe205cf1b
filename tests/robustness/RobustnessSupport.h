#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "ZYLFileHandler.h"

namespace zyltest {

// The path as the module's platform layer reads the text: on POSIX the system's bytes of
// it with every "\" that the text holds read as "/", and an empty path for a text that no
// name reads as; on Windows the text itself.
std::filesystem::path PlatformPath(const std::wstring& text);

// The path's text with "/" between its steps: on POSIX its bytes read as the platform reads
// them, since the standard library converts only what the process's locale knows.
std::wstring Wide(const std::filesystem::path& path);

// Every entry below the directory: "a/b/" for a directory, "a/f=content" for a file,
// "a/l->" for anything else. Empty when the directory is missing.
std::set<std::string> Snapshot(const std::filesystem::path& directory);

// Sets the last write of every directory directly in the sweep root an hour back, past the
// sweep's grace period, so that the next sweep takes whatever is abandoned there.
void AgeSweepRoot(const std::filesystem::path& sweepRoot);

// Makes the handler the installed one for its lifetime; none is installed afterwards.
class InstalledHandlerScope {
public:
    explicit InstalledHandlerScope(ZYL::Devices::IFileHandler* handler);
    InstalledHandlerScope(const InstalledHandlerScope&) = delete;
    InstalledHandlerScope& operator=(const InstalledHandlerScope&) = delete;
    ~InstalledHandlerScope();
};

// Moves the process's current directory for its lifetime, back to where it was afterwards.
class CurrentDirectoryScope {
public:
    explicit CurrentDirectoryScope(const std::filesystem::path& directory);
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;
    ~CurrentDirectoryScope();

private:
    std::filesystem::path mPrevious;
};

} // namespace zyltest
