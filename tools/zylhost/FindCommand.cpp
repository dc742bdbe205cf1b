// zylhost find: FindFile as a host calls it, and with --explain every candidate it tried.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Output.h"
#include "ZYLFileHandler.h"

namespace zylhost {
namespace {

using ZYL::Devices::FindFileStage;
using ZYL::Devices::IFindFileObserver;
using ZYL::Objects::KString;

// ExplainFindFile is a plain member of the handler class, not an operation of the
// interface. A host linked against the module binds to it by this exported name; the tool
// loads the module as a plug-in and looks the same name up. Its type is the member's own
// with the object first, as both platforms' calling conventions pass it; the object is
// given as its IFileHandler view, the first base, which is where the handler begins.
constexpr const char* kExplainSymbol =
    "_ZN3ZYL7Devices14ZYLFileHandler15ExplainFindFileEPKNS_7Objects7KStringEiPNS0_"
    "17IFindFileObserverE";
using ExplainFindFile = KString* (*)(ZYL::Devices::IFileHandler*, const KString*, int,
                                     IFindFileObserver*);

struct Location {
    const char* word; // as --in and the explanation name it
    int flag;
};

// In the order of the search.
constexpr Location kLocations[] = {
    {"exe", ZYL::Devices::FindInExeDirectory},
    {"shader", ZYL::Devices::FindInShaderPaths},
    {"include", ZYL::Devices::FindInShaderIncludePaths},
    {"image", ZYL::Devices::FindInImagePaths},
    {"temp", ZYL::Devices::FindInTempDirectory},
    {"current", ZYL::Devices::FindInCurrentDirectory},
};

const char* StageWord(FindFileStage stage) {
    for (const Location& location : kLocations)
        if (location.flag == static_cast<int>(stage))
            return location.word;
    return "absolute";
}

// Prints each candidate as it is tried: its stage, found or missing, the candidate.
class PrintingObserver : public IFindFileObserver {
public:
    void Tried(FindFileStage stage, const KString& candidate, bool exists) override {
        std::printf("%-8s %-7s %s\n", StageWord(stage), exists ? "found" : "missing",
                    Shown(candidate.ToChars()).c_str());
    }
};

// The flags for a list such as "exe,shader"; false for an unknown or empty word.
bool ParseLocations(const std::string& list, int& flags) {
    flags = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t end = list.find(',', start);
        std::string word = list.substr(start, end == std::string::npos ? end : end - start);
        int flag = 0;
        for (const Location& location : kLocations)
            if (word == location.word)
                flag = location.flag;
        if (!flag)
            return false;
        flags |= flag;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

struct FindRequest {
    std::wstring name;
    int flags = 0;
    bool explain = false;
    Arguments shaderPaths, includePaths, imagePaths;
};

// Reads the arguments; an empty text when they are usable, else the reason.
std::string ParseRequest(const Arguments& arguments, FindRequest& request) {
    bool named = false, located = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string word = Narrow(arguments[i]);
        Arguments* paths = word == "--shader-path"    ? &request.shaderPaths
                           : word == "--include-path" ? &request.includePaths
                           : word == "--image-path"   ? &request.imagePaths
                                                      : nullptr;
        if (word == "--explain") {
            request.explain = true;
        } else if (paths || word == "--in") {
            if (i + 1 >= arguments.size())
                return word + " needs a value";
            const std::wstring& value = arguments[++i];
            if (paths)
                paths->push_back(value);
            else if (!ParseLocations(Narrow(value), request.flags))
                return "--in takes a list of exe, shader, include, image, temp, current";
            located = located || !paths;
        } else if (word.compare(0, 2, "--") == 0 && word.size() > 2) {
            return "find: unknown option " + word;
        } else if (named) {
            return "find takes one name";
        } else {
            request.name = arguments[i];
            named = true;
        }
    }
    if (!named)
        return "find needs a name (see zylhost find --help)";
    if (!located)
        request.flags = 0x3F;
    return std::string();
}

// Adds the paths for one search and takes them away again after it, so that in a shell a
// search leaves the handler's lists as it found them.
class SearchPaths {
public:
    SearchPaths(ZYL::Devices::IFileHandler& handler, const FindRequest& request)
        : mHandler(handler), mShaders(request.shaderPaths.size()),
          mIncludes(request.includePaths.size()), mImages(request.imagePaths.size()) {
        for (const std::wstring& path : request.shaderPaths)
            handler.AddShaderPath(KString(path.c_str()));
        for (const std::wstring& path : request.includePaths)
            handler.AddShaderIncludePath(KString(path.c_str()));
        for (const std::wstring& path : request.imagePaths)
            handler.AddImagePath(KString(path.c_str()));
    }
    ~SearchPaths() {
        for (std::size_t i = 0; i < mShaders; ++i)
            mHandler.RemoveShaderPath(mHandler.ShaderPathCount() - 1);
        for (std::size_t i = 0; i < mIncludes; ++i)
            mHandler.RemoveShaderIncludePath(mHandler.ShaderIncludePathCount() - 1);
        for (std::size_t i = 0; i < mImages; ++i)
            mHandler.RemoveImagePath(mHandler.ImagePathCount() - 1);
    }

private:
    ZYL::Devices::IFileHandler& mHandler;
    std::size_t mShaders, mIncludes, mImages;
};

} // namespace

int RunFind(Context& context, const Arguments& arguments) {
    FindRequest request;
    std::string problem = ParseRequest(arguments, request);
    if (!problem.empty())
        return BadUsage(problem);
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNotDone;

    ExplainFindFile explain = nullptr;
    if (request.explain) {
        explain = reinterpret_cast<ExplainFindFile>(context.Session().Symbol(kExplainSymbol));
        if (!explain) {
            std::fprintf(stderr, "zylhost: the module does not export ExplainFindFile\n");
            return kNotDone;
        }
    }
    SearchPaths paths(*handler, request);
    KString name(request.name.c_str());
    PrintingObserver observer;
    // The module registers its own handler class under "FileHandler", the class whose
    // member ExplainFindFile is.
    KString* found = explain ? explain(handler, &name, request.flags, &observer)
                             : handler->FindFile(&name, request.flags);
    if (!found)
        return kNotDone;
    std::printf("%s\n", Shown(found->ToChars()).c_str());
    delete found;
    return kDone;
}

} // namespace zylhost
