// zylhost find: FindFile as a host calls it, and with --explain every candidate it tried.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Handles.h"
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
// with the object first, as every build's calling convention passes it; the object is
// given as its IFileHandler view, the first base, which is where the handler begins. The
// name is the one of the compiler's ABI: Microsoft's decoration or g++'s (Itanium).
#if defined(_MSC_VER)
constexpr const char* kExplainSymbol =
    "?ExplainFindFile@ZYLFileHandler@Devices@ZYL@@"
    "QEAAPEAVKString@Objects@3@PEBV453@HPEAVIFindFileObserver@23@@Z";
#else
constexpr const char* kExplainSymbol =
    "_ZN3ZYL7Devices14ZYLFileHandler15ExplainFindFileEPKNS_7Objects7KStringEiPNS0_"
    "17IFindFileObserverE";
#endif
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

// Prints each candidate as it is tried, a line each: its stage, found or missing, the
// candidate; for --json it keeps them for the document instead.
class PrintingObserver : public IFindFileObserver {
public:
    explicit PrintingObserver(NameFormat format)
        : mJson(format == NameFormat::Json), mFormat(format) {}
    void Tried(FindFileStage stage, const KString& candidate, bool exists) override {
        std::wstring path = candidate.ToChars();
        if (!mJson) {
            std::printf("%-8s %-7s ", StageWord(stage), exists ? "found" : "missing");
            PrintName(path, "", mFormat);
            return;
        }
        mTried += std::string(mTried.empty() ? "" : ", ") + "{\"stage\": \"" + StageWord(stage) +
                  "\", \"exists\": " + (exists ? "true" : "false") +
                  ", \"path\": " + JsonName(path) + "}";
    }
    const std::string& Tried() const { return mTried; }

private:
    bool mJson;
    NameFormat mFormat;
    std::string mTried;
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
    int flags = 0x3F; // all six locations unless --in names some
    bool explain = false;
    Arguments shaderPaths, includePaths, imagePaths;
};

// Reads the arguments; an empty text when they are usable, else the reason.
std::string ParseRequest(const Invocation& invocation, FindRequest& request) {
    if (invocation.Operands().empty())
        return "missing operand: the name to find";
    if (invocation.Operands().size() > 1)
        return "extra operand " + Shown(invocation.Operands()[1]);
    request.name = invocation.Operands()[0];
    request.explain = invocation.Has("--explain");
    if (request.explain && invocation.Has("--null"))
        return "-0 gives the path found alone; --explain goes with the lines or --json";
    std::vector<std::wstring> locations = invocation.arguments.Values("--in");
    if (!locations.empty() && !ParseLocations(Narrow(locations.back()), request.flags))
        return "--in takes a list of exe, shader, include, image, temp, current";
    request.shaderPaths = invocation.arguments.Values("--shader-path");
    request.includePaths = invocation.arguments.Values("--include-path");
    request.imagePaths = invocation.arguments.Values("--image-path");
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

ZYL::Objects::KString* FindExplained(Context& context, const ZYL::Objects::KString& name, int flags,
                                     IFindFileObserver* observer) {
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return nullptr;
    auto explain = reinterpret_cast<ExplainFindFile>(context.Session().Symbol(kExplainSymbol));
    return explain && observer ? explain(handler, &name, flags, observer)
                               : handler->FindFile(&name, flags);
}

const char* FindStageWord(FindFileStage stage) {
    return StageWord(stage);
}

int RunFind(Context& context, const Invocation& invocation) {
    FindRequest request;
    std::string problem = ParseRequest(invocation, request);
    if (!problem.empty())
        return BadUsage(invocation, problem);
    ZYL::Devices::IFileHandler* handler = context.Handler();
    if (!handler)
        return kNoModule;

    ExplainFindFile explain = nullptr;
    if (request.explain) {
        explain = reinterpret_cast<ExplainFindFile>(context.Session().Symbol(kExplainSymbol));
        if (!explain) {
            std::fprintf(stderr, "zylhost: find: the module does not export ExplainFindFile\n");
            return kNotDone;
        }
    }
    SearchPaths paths(*handler, request);
    KString name(request.name.c_str());
    NameFormat format = invocation.Format();
    PrintingObserver observer(format);
    // The module registers its own handler class under "FileHandler", the class whose
    // member ExplainFindFile is.
    OwnedString found(explain ? explain(handler, &name, request.flags, &observer)
                              : handler->FindFile(&name, request.flags));
    std::wstring path = found ? Text(found.get()) : std::wstring();
    if (format == NameFormat::Json)
        std::printf("{\"name\": %s, \"found\": %s%s}\n", JsonName(request.name).c_str(),
                    found ? JsonName(path).c_str() : "null",
                    request.explain ? (", \"tried\": [" + observer.Tried() + "]").c_str() : "");
    else if (found)
        PrintName(path, "", format);
    return found ? kDone : kNotDone;
}

} // namespace zylhost
