/*
 * Carries a command from its arguments to its exit code and keeps what commands share: the module
 * session and the shell's open stream. RunCommand parses the arguments, settles the switches and
 * calls the command's function, which reaches the module through Context::Handler. BadUsage and
 * the Failed family print one line to standard error and give the exit code, so a command can
 * return their result directly.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace zylhost {

ZYL::Devices::IFileHandler* Context::Handler() {
    if (!mTried) {
        // Set before the attempt, so a load that fails is tried and reported once; later calls
        // only give what the session holds.
        mTried = true;
        if (!mSession.Open(mOptions.modulePath))
            std::fprintf(stderr, "zylhost: %s\n", mSession.Error().c_str());
    }
    return mSession.Handler();
}

void Context::SetStream(ZYL::Devices::IBinaryIOHandler* stream) {
    // Handing in the stream already held must not delete it, since it stays stored.
    if (mStream && mStream != stream)
        mStream->Delete();
    mStream = stream;
}

NameFormat Invocation::Format() const {
    // RunCommand refuses more than one of these options before a command runs, so the order of the
    // tests decides nothing there.
    return Has("--json")      ? NameFormat::Json
           : Has("--null")    ? NameFormat::Nul
           : Has("--literal") ? NameFormat::Literal
                              : NameFormat::Quoted;
}

int BadUsage(const std::string& message) {
    std::fprintf(stderr, "zylhost: %s\n", message.c_str());
    return kBadUsage;
}

int BadUsage(const Invocation& invocation, const std::string& message) {
    std::string see = invocation.place == kShell
                          ? std::string("help ") + invocation.command
                          : std::string("zylhost ") + invocation.command + " --help";
    return BadUsage(std::string(invocation.command) + ": " + message + " (see " + see + ")");
}

int CheckOperands(const Invocation& invocation, std::size_t most) {
    if (invocation.Operands().size() <= most)
        return kDone;
    // The limit is also the index of the first operand too many: with most 1 and operands a b c,
    // the message names b.
    return BadUsage(invocation, "extra operand " + Shown(invocation.Operands()[most]));
}

int FailedWith(const char* command, const std::wstring& path, const std::string& reason) {
    std::fprintf(stderr, "zylhost: %s: %s: %s\n", command, Shown(path).c_str(), reason.c_str());
    return kNotDone;
}

int FailedWithCode(const char* command, const std::wstring& path, int code, const char* fallback) {
    zyl::platform::Utf8Text reason;
    if (zyl::platform::DescribeFailure(code, reason))
        return FailedWith(command, path, reason.Text());
    return FailedWith(command, path, fallback);
}

int Failed(const char* command, const std::wstring& path, const char* fallback) {
    return FailedWithCode(command, path, zyl::platform::LastFailure(), fallback);
}

void Note(const Invocation& invocation, const char* format, ...) {
    if (invocation.quiet)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}

const Command* FindCommand(const char* name, CommandPlace place) {
    for (const Command& command : AllCommands())
        if ((command.places & place) && std::strcmp(name, command.name) == 0)
            return &command;
    return nullptr;
}

void PrintUsage(const Command& command, CommandPlace place) {
    std::printf("%s", command.usage);
    std::printf("  -h, --help       show this text\n"
                "  -q, --quiet      no notes, summaries or progress: data and errors only\n"
                "  -v, --verbose    one line for each entry worked on\n");
    if (place == kCommandLine)
        std::printf("global options, before the command: --module PATH, --temp-root DIR, -q,\n"
                    "  -v (see zylhost --help)\n"
                    "exit codes: 0 done, 1 not done (the reason on standard error), 2 wrong\n"
                    "  usage, 3 the module could not be loaded\n");
}

int RunCommand(const Command& command, Context& context, const Arguments& arguments,
               CommandPlace place) {
    // A copy, because the command table is shared and constant.
    std::vector<KnownOption> known = command.options;
    known.push_back({"--help", "-h", false});
    known.push_back({"--quiet", "-q", false});
    known.push_back({"--verbose", "-v", false});
    Invocation invocation{
        command.name, {}, context.Options().quiet, context.Options().verbose, place};
    std::string problem = ParseArguments(arguments, known, invocation.arguments);
    if (!problem.empty())
        return BadUsage(std::string(command.name) + ": " + problem + " (see " +
                        (place == kCommandLine ? "zylhost " : "help ") + command.name +
                        (place == kCommandLine ? " --help)" : ")"));
    // Tested after parsing, so a parse problem beside --help is reported instead of the usage
    // text.
    if (invocation.Has("--help")) {
        PrintUsage(command, place);
        return kDone;
    }
    invocation.quiet = invocation.quiet || invocation.Has("--quiet");
    // Quiet is settled first because it wins: -q before the command and -v after it give quiet
    // without verbose.
    invocation.verbose = (invocation.verbose || invocation.Has("--verbose")) && !invocation.quiet;
    // Each Has counts as 0 or 1, so --json with --null makes 2 and is refused.
    if (invocation.Has("--json") + invocation.Has("--null") + invocation.Has("--literal") > 1)
        return BadUsage(invocation, "-0, -N and --json exclude each other");
    int code = command.run(context, invocation);
    // Pushes out buffered output, so that in a shell one command's results come before the next
    // one's errors.
    std::fflush(stdout);
    return code;
}

} // namespace zylhost
