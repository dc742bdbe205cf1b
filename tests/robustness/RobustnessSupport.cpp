/*
 * Turns wide text into paths and back, records a directory tree as comparable strings, and swaps
 * process-wide state for a scope. Snapshot and AgeSweepRoot both pass the paths they walk through
 * Wide. The two scope classes undo their change in the destructor.
 */
#include "robustness/RobustnessSupport.h"

#include <fstream>
#include <sstream>

#include "support/Scratch.h"
#include "zyl/platform/FileTimes.h"
#include "zyl/platform/TempStorage.h"
#include "zyl/platform/Text.h"

namespace zyltest {
namespace fs = std::filesystem;

fs::path PlatformPath(const std::wstring& text) {
#ifdef _WIN32
    return fs::path(text);
#else
    zyl::platform::Utf8Text bytes;
    if (!zyl::platform::ToSystemBytes(text.c_str(), bytes, zyl::platform::HostBackslash::Separator))
        return fs::path(); // a text that no name reads as names nothing
    return fs::path(std::string(bytes.Text(), bytes.Length()));
#endif
}

std::wstring Wide(const fs::path& path) {
#ifdef _WIN32
    return path.generic_wstring();
#else
    zyl::platform::WideText text;
    zyl::platform::FromSystemBytes(path.native().c_str(), path.native().size(), text);
    return text.Text();
#endif
}

std::set<std::string> Snapshot(const fs::path& directory) {
    std::set<std::string> entries;
    std::error_code error;
    fs::recursive_directory_iterator walk(directory, error), end;
    // A successful increment clears error, so a failed status query on one entry does not end the
    // walk, while a failed step does.
    for (; !error && walk != end; walk.increment(error)) {
        std::string name = Show(Wide(walk->path().lexically_relative(directory)));
        // Links are not followed: one to a directory is recorded as "name->".
        fs::file_status status = walk->symlink_status(error);
        if (fs::is_directory(status)) {
            entries.insert(name + "/");
        } else if (fs::is_regular_file(status)) {
            std::ifstream in(walk->path(), std::ios::binary);
            std::stringstream content;
            // An empty file inserts nothing, which leaves its entry as "name=".
            content << in.rdbuf();
            entries.insert(name + "=" + content.str());
        } else {
            entries.insert(name + "->");
        }
    }
    return entries;
}

void AgeSweepRoot(const fs::path& sweepRoot) {
    std::error_code error;
    std::int64_t past = zyl::platform::CalendarTimeSeconds() - 3600;
    // A missing root gives an empty range, so nothing happens.
    for (const auto& entry : fs::directory_iterator(sweepRoot, error))
        zyl::platform::SetLastWriteTime(Wide(entry.path()).c_str(), past);
}

InstalledHandlerScope::InstalledHandlerScope(ZYL::Devices::IFileHandler* handler) {
    ZYL::Devices::Sys::InstallFileHandler(handler);
}

InstalledHandlerScope::~InstalledHandlerScope() {
    // Scopes must not nest: the inner one's end would leave the outer without its handler.
    ZYL::Devices::Sys::InstallFileHandler(nullptr);
}

CurrentDirectoryScope::CurrentDirectoryScope(const fs::path& directory)
    : mPrevious(fs::current_path()) {
    // Throws if the directory cannot be entered; the destructor then never runs.
    fs::current_path(directory);
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
    std::error_code error;
    // The error overload keeps a failed return from throwing out of the destructor, which would
    // terminate the process.
    fs::current_path(mPrevious, error);
}

} // namespace zyltest
