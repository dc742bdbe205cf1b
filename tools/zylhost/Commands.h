#pragma once

#include <string>
#include <vector>

#include "ModuleSession.h"
#include "Options.h"
#include "Output.h"
#include "ZYLFileHandler.h"
#include "zyl/platform/FailureCode.h"
#include "zyl/platform/FailureReason.h"

namespace zylhost {

// Exit codes of every command.
constexpr int kDone = 0;     // done, or found
constexpr int kNotDone = 1;  // not done, or not found; the reason went to standard error
constexpr int kBadUsage = 2; // wrong usage; a one-line message went to standard error
constexpr int kNoModule = 3; // the module could not be loaded, or is of another version

// Options that every command takes.
struct GlobalOptions {
    std::wstring modulePath; // --module PATH; empty: the build beside the tool, or ../lib
    bool quiet = false;      // -q: no notes, summaries or progress; data and errors only
    bool verbose = false;    // -v: one line for each entry that a command works on
};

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
    // why it cannot be had (the command then exits with kNoModule).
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

// One run of a command: its own options and operands, and the quiet and verbose switches,
// given before the command or among its arguments.
struct Invocation {
    const char* command;
    ParsedArguments arguments;
    bool quiet;
    bool verbose;
    CommandPlace place;

    const Arguments& Operands() const { return arguments.operands; }
    bool Has(const char* option) const { return arguments.Has(option); }
    // -0, --json or -N when the command was given one, else quoted lines.
    NameFormat Format() const;
};

struct Command {
    const char* name;
    const char* summary;
    const char* usage; // the text of COMMAND --help, before the global options
    unsigned places;
    std::vector<KnownOption> options; // besides -h, -q and -v, which every command takes
    int (*run)(Context& context, const Invocation& invocation);
};

// Every command, in the order of the help text.
const std::vector<Command>& AllCommands();
// The command of the name that can be given at the place; null when there is none.
const Command* FindCommand(const char* name, CommandPlace place);
// Reads the arguments against the command's options and runs it: COMMAND --help prints its
// usage, wrong usage gives kBadUsage.
int RunCommand(const Command& command, Context& context, const Arguments& arguments,
               CommandPlace place);
// The usage text of the command, with the global options for one that the command line takes.
void PrintUsage(const Command& command, CommandPlace place);

// Prints "zylhost: MESSAGE" to standard error and gives kBadUsage.
int BadUsage(const std::string& message);
// Prints "zylhost: COMMAND: MESSAGE (see zylhost COMMAND --help)" (in the shell: "see help
// COMMAND") and gives kBadUsage.
int BadUsage(const Invocation& invocation, const std::string& message);
// With more operands than the command takes, prints "extra operand 'X'" for the first one
// beyond them as BadUsage does and gives kBadUsage; otherwise gives kDone.
int CheckOperands(const Invocation& invocation, std::size_t most);
// Prints "zylhost: COMMAND: 'PATH': reason" to standard error, with the reason that the
// operation that just failed left (errno, GetLastError), as a host sees it, or the fallback
// when it left none; gives kNotDone. Called before anything else can change that reason.
int Failed(const char* command, const std::wstring& path, const char* fallback);
// The same with the reason's code taken earlier.
int FailedWithCode(const char* command, const std::wstring& path, int code, const char* fallback);
// The same with a reason that the tool knows.
int FailedWith(const char* command, const std::wstring& path, const std::string& reason);
// Prints a note (a summary, a confirmation) to standard output unless -q was given.
void Note(const Invocation& invocation, const char* format, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 2, 3))) // the runtime's own printf, which takes %zu
#elif defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// FindFile through the module's ExplainFindFile, which tells the observer each candidate
// tried; plain FindFile when the module exports no ExplainFindFile or observer is null.
// The result is the caller's.
ZYL::Objects::KString* FindExplained(Context& context, const ZYL::Objects::KString& name, int flags,
                                     ZYL::Devices::IFindFileObserver* observer);
// The word of --in and of the explanation for a stage: "shader", "absolute".
const char* FindStageWord(ZYL::Devices::FindFileStage stage);

int RunDemo(Context& context, const Invocation& invocation);
int RunShell(Context& context, const Invocation& invocation);
int RunFind(Context& context, const Invocation& invocation);
int RunHelp(Context& context, const Invocation& invocation);
// The tool's help: zylhost --help, and zylhost help.
void PrintHelp();

// The file-system commands (FileCommands.cpp), on the command line and in the shell.
int RunDirs(Context& context, const Invocation& invocation);
int RunList(Context& context, const Invocation& invocation);
int RunMakeDirectory(Context& context, const Invocation& invocation);
int RunRemoveTree(Context& context, const Invocation& invocation);
int RunRemove(Context& context, const Invocation& invocation);
int RunCopy(Context& context, const Invocation& invocation);

// The shell's stream commands (StreamCommands.cpp): one binary stream at a time.
int RunStreamOpen(Context& context, const Invocation& invocation);
int RunStreamWrite(Context& context, const Invocation& invocation);
int RunStreamSeek(Context& context, const Invocation& invocation);
int RunStreamRead(Context& context, const Invocation& invocation);
int RunStreamSize(Context& context, const Invocation& invocation);
int RunStreamClose(Context& context, const Invocation& invocation);

// Temporary storage (TempCommands.cpp).
int RunSweep(Context& context, const Invocation& invocation);
int RunTempDir(Context& context, const Invocation& invocation);
int RunTempFile(Context& context, const Invocation& invocation);
int RunRegister(Context& context, const Invocation& invocation);
int RunUnregister(Context& context, const Invocation& invocation);
int RunClear(Context& context, const Invocation& invocation);

} // namespace zylhost
