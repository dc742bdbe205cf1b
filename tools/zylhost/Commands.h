#pragma once

#include <string>
#include <vector>

#include "ModuleSession.h"

namespace zylhost {

// Exit codes of every command.
constexpr int kDone = 0;     // done, or found
constexpr int kNotDone = 1;  // not done, or not found
constexpr int kBadUsage = 2; // wrong usage; a one-line message went to standard error

// Options that every command takes.
struct GlobalOptions {
    std::wstring modulePath; // --module PATH; empty: the build beside the tool
};

using Arguments = std::vector<std::wstring>;

// What a command works with: the options and the module, loaded on first need. One context
// serves one command line, or every line of a shell.
class Context {
public:
    explicit Context(GlobalOptions options) : mOptions(std::move(options)) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    // Releases the open stream while the module that made it is still loaded.
    ~Context() { SetStream(nullptr); }

    const GlobalOptions& Options() const { return mOptions; }
    // The registered handler, loading the module first when needed; null after printing
    // why it cannot be had.
    ZYL::Devices::IFileHandler* Handler();
    ModuleSession& Session() { return mSession; }

    // The stream that the shell's open made, owned by the context; null when none is open.
    ZYL::Devices::IBinaryIOHandler* Stream() const { return mStream; }
    // Takes ownership of the stream (or null), releasing the one held before with Delete().
    void SetStream(ZYL::Devices::IBinaryIOHandler* stream);

private:
    GlobalOptions mOptions;
    ModuleSession mSession;
    bool mTried = false;
    ZYL::Devices::IBinaryIOHandler* mStream = nullptr;
};

// Where a command can be given.
enum CommandPlace : unsigned { kCommandLine = 1, kShell = 2, kBoth = 3 };

struct Command {
    const char* name;
    const char* summary;
    const char* usage; // the text of COMMAND --help
    unsigned places;
    int (*run)(Context& context, const Arguments& arguments);
};

// Every command, in the order of the help text.
const std::vector<Command>& AllCommands();

// Prints "zylhost: MESSAGE" to standard error and gives kBadUsage.
int BadUsage(const std::string& message);

int RunDemo(Context& context, const Arguments& arguments);
int RunShell(Context& context, const Arguments& arguments);
int RunFind(Context& context, const Arguments& arguments);

// The file-system commands (FileCommands.cpp), on the command line and in the shell.
int RunDirs(Context& context, const Arguments& arguments);
int RunList(Context& context, const Arguments& arguments);
int RunMakeDirectory(Context& context, const Arguments& arguments);
int RunRemoveTree(Context& context, const Arguments& arguments);
int RunRemove(Context& context, const Arguments& arguments);
int RunCopy(Context& context, const Arguments& arguments);

// The shell's stream commands (StreamCommands.cpp): one binary stream at a time.
int RunStreamOpen(Context& context, const Arguments& arguments);
int RunStreamWrite(Context& context, const Arguments& arguments);
int RunStreamSeek(Context& context, const Arguments& arguments);
int RunStreamRead(Context& context, const Arguments& arguments);
int RunStreamSize(Context& context, const Arguments& arguments);
int RunStreamClose(Context& context, const Arguments& arguments);

// Temporary storage (TempCommands.cpp).
int RunSweep(Context& context, const Arguments& arguments);
int RunTempDir(Context& context, const Arguments& arguments);
int RunTempFile(Context& context, const Arguments& arguments);
int RunRegister(Context& context, const Arguments& arguments);
int RunUnregister(Context& context, const Arguments& arguments);
int RunClear(Context& context, const Arguments& arguments);

} // namespace zylhost
