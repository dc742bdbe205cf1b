#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZYLFileHandler.h"
#include "support/Scratch.h"

namespace zyltest {

// A handler whose three well-known directories are what a test sets (unset: null), and
// that logs each call that begins a stage with the host heap's live count at that moment.
class PlacedHandler : public ZYL::Devices::ZYLFileHandler {
public:
    struct Call {
        std::string name;
        std::int64_t liveBlocks;
    };

    std::optional<std::wstring> exeDirectory;
    std::optional<std::wstring> tempDirectory;
    std::optional<std::wstring> currentDirectory;
    std::vector<Call> calls;

    ZYL::Objects::KString* ExeDirectory() override { return Hand("ExeDirectory", exeDirectory); }
    ZYL::Objects::KString* TempDirectory() override { return Hand("TempDirectory", tempDirectory); }
    ZYL::Objects::KString* CurrentDirectory() override {
        return Hand("CurrentDirectory", currentDirectory);
    }
    int ShaderPathCount() override {
        Log("ShaderPathCount");
        return ZYLFileHandler::ShaderPathCount();
    }
    int ShaderIncludePathCount() override {
        Log("ShaderIncludePathCount");
        return ZYLFileHandler::ShaderIncludePathCount();
    }
    int ImagePathCount() override {
        Log("ImagePathCount");
        return ZYLFileHandler::ImagePathCount();
    }

private:
    void Log(const char* name) {
        calls.push_back({name, ZYL::Objects::HeapOperators::LiveCount()});
    }
    ZYL::Objects::KString* Hand(const char* name, const std::optional<std::wstring>& directory) {
        Log(name);
        return directory ? new ZYL::Objects::KString(directory->c_str()) : nullptr;
    }
};

// One try of a search as the observer was told it.
struct Try {
    ZYL::Devices::FindFileStage stage;
    std::wstring candidate;
    bool exists;
    bool operator==(const Try& other) const {
        return stage == other.stage && candidate == other.candidate && exists == other.exists;
    }
};
std::ostream& operator<<(std::ostream& out, const Try& tried);

class RecordingObserver : public ZYL::Devices::IFindFileObserver {
public:
    std::vector<Try> tries;
    void Tried(ZYL::Devices::FindFileStage stage, const ZYL::Objects::KString& candidate,
               bool exists) override {
        tries.push_back({stage, candidate.ToChars(), exists});
    }
};

// The path as the platform's full-path function writes it: with "\" on Windows, where the
// system writes that separator throughout, unchanged on POSIX.
std::wstring NativePath(std::wstring path);

// The result of a search as text, "(null)" for none; releases the result.
std::wstring TakeResult(ZYL::Objects::KString* result);

} // namespace zyltest
