// zylhost: a host for the file-service module, to try it from a terminal and to script it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "ZYLDevices.h"
#include "zyl/platform/Console.h"
#include "zyl/platform/FileSystem.h"

#ifndef ZYLHOST_VERSION
// Used only when the build defines no version of its own. It has to be a string literal, since
// PrintVersion hands it to printf for a %s.
#define ZYLHOST_VERSION "0"
#endif

namespace zylhost {

// The one table behind the help texts and the commands' places. A row holds the name, the summary,
// the usage, the places where the command may run, its options and the function that runs it. An
// option is its long name, its short name or nullptr, and whether a value follows it: --in is
// true, --explain is false. The usage is plain text that nothing ties to the options or the
// places, so a new option has to be written in both. The help lists print the rows in the order
// they have here.
const std::vector<Command>& AllCommands() {
    // Built once, at the first call, and const from then on. The vector never grows, so a
    // reference or pointer to one of its rows stays valid until the program ends.
    static const std::vector<Command> commands = {
        {"demo",
         "a tour of the module as a host uses it",
         "usage: zylhost [GLOBAL OPTIONS] demo [-q|-v]\n"
         "A tour of the module in a scratch directory that it makes and removes: loads and\n"
         "registers the module, then calls each operation as a host does and shuts it\n"
         "down. Each step prints the call, \"->\" what came back and \"why\" a host cares;\n"
         "paths inside the scratch directory read DEMO/..., and the last line is the\n"
         "verdict.\n"
         "  -q  the verdict alone\n"
         "  -v  the full paths, and under each search every candidate that it tried\n"
         "Exit code: 0 when every step gave what it should, 1 otherwise.\n",
         kCommandLine,
         {},
         RunDemo},
        {"shell",
         "read commands from standard input, one a line, in one process",
         "usage: zylhost [GLOBAL OPTIONS] shell [-e]\n"
         "Runs each line of standard input as a command on one registered handler; help\n"
         "lists the commands. Lines starting with # are skipped; quit or the end of input\n"
         "ends the shell. On a terminal it prompts and edits lines. A line holding a NUL\n"
         "byte is refused.\n"
         "  -e, --exit-on-error  stop at the first line that fails\n"
         "Exit code: 0 when every line succeeded, 1 when any failed.\n",
         kCommandLine,
         {{"--exit-on-error", "-e", false}},
         RunShell},
        {"help",
         "list the commands, or show one command's usage",
         "usage: zylhost [GLOBAL OPTIONS] help [COMMAND]\n"
         "Without COMMAND: the tool's help (in the shell: the shell's commands). With it:\n"
         "the usage of COMMAND, as COMMAND --help prints it.\n"
         "Exit code: 0; 2 for a command that there is not.\n",
         kBoth,
         {},
         RunHelp},
        {"dirs",
         "show the executable, current and temporary directories",
         "usage: zylhost [GLOBAL OPTIONS] dirs [-N|-0|--json]\n"
         "Prints the handler's ExeDirectory, CurrentDirectory and TempDirectory, one a line,\n"
         "each path quoted as ls quotes names (see zylhost --help).\n"
         "  -N, --literal  the paths unquoted, as their bytes\n"
         "  -0, --null     the three paths alone, in that order, each ended by a NUL byte\n"
         "                 (an empty one for a directory the handler has not)\n"
         "  --json         {\"executable\": PATH, \"current\": PATH, \"temp\": PATH}, null for\n"
         "                 none; each PATH a string or {\"bytes\": BASE64}, as ls writes names\n"
         "Exit code: 0 when all three were had, 1 otherwise.\n",
         kBoth,
         {{"--literal", "-N", false}, {"--null", "-0", false}, {"--json", nullptr, false}},
         RunDirs},
        {"ls",
         "list a directory's subdirectories and other entries",
         "usage: zylhost [GLOBAL OPTIONS] ls [--dirs|--files] [-U] [-N|-0|--json] [--] [DIR]\n"
         "Lists the entries of DIR (the current directory \".\" when none is given) with\n"
         "FindFiles, sorted by name byte by byte, as coreutils ls sorts in the C locale.\n"
         "Subdirectories carry a final \"/\" (\".\" and \"..\" among them); --dirs or --files\n"
         "lists one kind. Each name is quoted as a shell reads it back, on a terminal and in\n"
         "a pipe alike (see zylhost --help), so that each line is one name.\n"
         "  --dirs         subdirectories only\n"
         "  --files        the other entries only\n"
         "  -U, --unsorted in the order that FindFiles gives: subdirectories first, then the\n"
         "                 other entries, each in the file system's order\n"
         "  -N, --literal  each name unquoted, as its bytes: in a pipe as they are (a name\n"
         "                 with a newline then takes two lines), on a terminal with \"?\" for\n"
         "                 each control character or byte that is no UTF-8\n"
         "  -0, --null     each name as its bytes, ended by a NUL byte\n"
         "  --json         {\"directory\": NAME, \"entries\": [{\"name\": NAME, \"type\":\n"
         "                 \"directory\"|\"file\"}]}; NAME is a string when the name's bytes\n"
         "                 are UTF-8, else {\"bytes\": BASE64} of its bytes\n"
         "  -0 and --json leave out \".\" and \"..\".\n"
         "Exit code: 0 when DIR could be listed, 1 otherwise (a refused listing too).\n",
         kBoth,
         {{"--dirs", nullptr, false},
          {"--files", nullptr, false},
          {"--unsorted", "-U", false},
          {"--literal", "-N", false},
          {"--null", "-0", false},
          {"--json", nullptr, false}},
         RunList},
        {"mkdir",
         "make directories with their missing parents",
         "usage: zylhost [GLOBAL OPTIONS] mkdir [-p] [--] PATH...\n"
         "Makes each PATH with MakeDirectory, and every missing directory above it, as\n"
         "mkdir -p does (-p is taken and changes nothing); one that stands already is no\n"
         "failure. -v tells for each whether it was made or stood already.\n"
         "Exit code: 0 when a directory stands at every PATH, 1 otherwise.\n",
         kBoth,
         {{"--parents", "-p", false}},
         RunMakeDirectory},
        {"rmtree",
         "delete a directory with everything in it",
         "usage: zylhost [GLOBAL OPTIONS] rmtree [--] PATH\n"
         "Deletes PATH and everything below it with DeleteDirectory. Links inside are\n"
         "removed as links; what they point to stays. A PATH whose last component is \".\"\n"
         "or \"..\" is refused. -v prints each entry that is gone afterwards; on a terminal\n"
         "the count removed and the rate are shown meanwhile.\n"
         "Exit code: 0 when the directory is gone, 1 otherwise (the first entry that stays\n"
         "and why).\n",
         kBoth,
         {},
         RunRemoveTree},
        {"rm",
         "delete files",
         "usage: zylhost [GLOBAL OPTIONS] rm [-f] [--] PATH...\n"
         "Deletes each file PATH with DelFile; a link goes as a link, a directory stays\n"
         "(rmtree deletes one). -v prints each file deleted.\n"
         "  -f, --force  a PATH that is not there is no failure, and no operand is none\n"
         "Exit code: 0 when every PATH was deleted, 1 otherwise.\n",
         kBoth,
         {{"--force", "-f", false}},
         RunRemove},
        {"cp",
         "copy files, replacing the target",
         "usage: zylhost [GLOBAL OPTIONS] cp [--] FROM TO\n"
         "       zylhost [GLOBAL OPTIONS] cp [--] FROM... DIR\n"
         "Copies the file FROM to TO with DoFileCopy; an existing TO is replaced. When TO\n"
         "is a directory, or several files are given, each goes into DIR under its own\n"
         "name, as with coreutils cp. A directory, a FIFO or a device is not copied. -v\n"
         "prints each copy with its size; on a terminal the bytes copied are shown\n"
         "meanwhile.\n"
         "Exit code: 0 when every file was copied, 1 otherwise.\n",
         kBoth,
         {},
         RunCopy},
        {"find",
         "find a file as FindFile does, optionally with every candidate tried",
         "usage: zylhost [GLOBAL OPTIONS] find [--in exe,shader,include,image,temp,current]\n"
         "         [--shader-path DIR]... [--include-path DIR]... [--image-path DIR]...\n"
         "         [--explain] [-N|-0|--json] [--] NAME\n"
         "Searches for NAME in the locations that --in names (all six when it is not given),\n"
         "always in the order exe, shader, include, image, temp, current, and prints the full\n"
         "path of the first match. The --*-path directories are added to the handler's lists\n"
         "for this search only. --explain first prints each candidate tried, one a line:\n"
         "its stage (absolute for an absolute NAME), found or missing, and the candidate.\n"
         "Paths are quoted as ls quotes names (see zylhost --help).\n"
         "  -N, --literal  the paths unquoted, as their bytes\n"
         "  -0, --null     the path found, ended by a NUL byte (not with --explain)\n"
         "  --json         {\"name\": NAME, \"found\": PATH|null, \"tried\": [{\"stage\": ...,\n"
         "                 \"exists\": ..., \"path\": PATH}]} (tried with --explain only);\n"
         "                 each a string or {\"bytes\": BASE64}, as ls writes names\n"
         "Exit code: 0 found, 1 not found, 2 wrong usage.\n",
         kBoth,
         {{"--in", nullptr, true},
          {"--shader-path", nullptr, true},
          {"--include-path", nullptr, true},
          {"--image-path", nullptr, true},
          {"--explain", nullptr, false},
          {"--literal", "-N", false},
          {"--null", "-0", false},
          {"--json", nullptr, false}},
         RunFind},
        {"open",
         "open a binary stream on a file, kept or deleted on close",
         "usage: open PATH keep|temp\n"
         "Opens PATH for reading and writing through the handler: an existing file from its\n"
         "start with its content, else a new empty one. temp deletes the file on close.\n"
         "The shell holds one stream: opening another closes the first.\n"
         "Exit code: 0 when a file is open, 1 otherwise.\n",
         kShell,
         {},
         RunStreamOpen},
        {"write",
         "write a text at the stream's position",
         "usage: write TEXT\n"
         "Writes the UTF-8 bytes of TEXT (quoted to keep blanks) at the position.\n"
         "Exit code: 0 when every byte was written, 1 otherwise.\n",
         kShell,
         {},
         RunStreamWrite},
        {"seek",
         "move the stream to an offset from the file's start",
         "usage: seek N\n"
         "Moves the position to N bytes from the start of the file.\n"
         "Exit code: 0 when the stream moved, 1 otherwise.\n",
         kShell,
         {},
         RunStreamSeek},
        {"read",
         "read bytes at the stream's position and show them",
         "usage: read N\n"
         "Reads up to N bytes at the position and prints them quoted, other than printable\n"
         "ASCII as \\xHH.\n"
         "Exit code: 0 when N bytes were read, 1 when fewer (the end of the file).\n",
         kShell,
         {},
         RunStreamRead},
        {"size",
         "show the length of the stream's file",
         "usage: size\n"
         "Prints the file's length in bytes; the position stays where it was.\n"
         "Exit code: 0 when the stream has a file, 1 otherwise.\n",
         kShell,
         {},
         RunStreamSize},
        {"close",
         "close the stream (a temporary file goes with it)",
         "usage: close\n"
         "Closes the stream's file and releases the stream.\n"
         "Exit code: 0 when a stream was open, 1 otherwise.\n",
         kShell,
         {},
         RunStreamClose},
        {"sweep",
         "delete the directories that ended processes left in the sweep root",
         "usage: zylhost [GLOBAL OPTIONS] sweep [-N|-0|--json]\n"
         "Sweeps the zyl directory of the temp root: deletes every directory there whose\n"
         "owner has ended and that nothing wrote to for 10 seconds, and prints how many\n"
         "are gone. -v prints each one gone; on a terminal the count is shown meanwhile.\n"
         "  -N, --literal  the paths of -v unquoted, as their bytes\n"
         "  -0, --null     the paths of the directories gone, each ended by a NUL byte\n"
         "  --json         {\"root\": PATH, \"removed\": [PATH...], \"stayed\": [PATH...]};\n"
         "                 each a string or {\"bytes\": BASE64}, as ls writes names\n"
         "A root that is a link, another user's or open to others is refused: nothing\n"
         "is deleted, and the error names it.\n"
         "Exit code: 0 when the sweep ran, 1 when there is no temp root or it is refused.\n",
         kBoth,
         {{"--literal", "-N", false}, {"--null", "-0", false}, {"--json", nullptr, false}},
         RunSweep},
        {"tempdir",
         "the activated directory, made with its marker when needed",
         "usage: tempdir\nPrints the path of this handler's activated directory.\n"
         "Exit code: 0, or 1 when there is none.\n",
         kShell,
         {},
         RunTempDir},
        {"tempfile",
         "make a new empty temporary file in the activated directory",
         "usage: tempfile\nMakes a new, empty file with a unique name and prints its path.\n"
         "Exit code: 0, or 1 when no file could be made.\n",
         kShell,
         {},
         RunTempFile},
        {"register",
         "register a file to be deleted at clear",
         "usage: register PATH\nRegisters the file; clear, or the end of the shell, deletes "
         "it.\nExit code: 0; 2 without a path.\n",
         kShell,
         {},
         RunRegister},
        {"unregister",
         "forget a registered file, leaving it on disk",
         "usage: unregister PATH\nForgets the file (in any spelling of its path).\n"
         "Exit code: 0; 2 without a path.\n",
         kShell,
         {},
         RunUnregister},
        {"clear",
         "delete the registered files and the activated directory",
         "usage: clear\nDeletes every registered file and the activated directory.\n"
         "Exit code: 0.\n",
         kShell,
         {},
         RunClear},
    };
    return commands;
}

void PrintHelp() {
    // This text is itself the format that printf reads, as is the long one below, so a percent
    // sign added to either has to be doubled.
    std::printf("Usage: zylhost [GLOBAL OPTIONS] COMMAND [OPTIONS] [--] [ARGUMENTS]\n"
                "  or:  zylhost help [COMMAND]\n"
                "  or:  zylhost COMMAND --help\n"
                "A host for the file-service module: it loads the module as a plug-in, as a host\n"
                "does, and runs its operations from the command line, a script or a shell.\n"
                "\ncommands:\n");
    // This test is on one bit, so a command for both places is listed here. The field is ten
    // columns wide, which "unregister" fills exactly; a longer name would push its summary out of
    // line.
    for (const Command& command : AllCommands())
        if (command.places & kCommandLine)
            std::printf("  %-10s %s\n", command.name, command.summary);
    std::printf("\nshell commands:\n");
    // Compared for equality, unlike the loop above: only commands that the shell alone has are
    // listed, and one for both places is not shown twice. So demo and ls appear above, write
    // appears here, and no command is in both lists.
    for (const Command& command : AllCommands())
        if (command.places == kShell)
            std::printf("  %-10s %s\n", command.name, command.summary);
    // The exit codes stand here as plain numbers, while the code returns kDone, kNotDone,
    // kBadUsage and kNoModule, so a change to those has to be made here too. Backslashes are
    // doubled for the compiler: the four in the source before "for" print as two, the escape that
    // a name's single backslash gets.
    std::printf(
        "\nglobal options:\n"
        "  --module PATH    load this build of the module; without it, the one beside\n"
        "                   zylhost, or in ../lib beside its directory when installed\n"
        "  --temp-root DIR  use DIR, which must exist, as the application's temporary\n"
        "                   directory\n"
        "  -q, --quiet      no notes, summaries or progress: the data asked for and errors\n"
        "  -v, --verbose    one line for each entry that rmtree, cp and sweep work on\n"
        "  --version        the tool's version and the loaded module's\n"
        "  -h, --help       this text\n"
        "  --               ends the global options\n"
        "Every command also takes -h, -q and -v among its arguments, and \"--\" to end its\n"
        "options.\n"
        "\nnames in the output:\n"
        "  Names and paths print one a line, quoted as a POSIX shell reads them back and as\n"
        "  coreutils ls quotes them on a terminal: bare when nothing in them is special;\n"
        "  '...' around a blank or a shell character (a \"'\" as '\\''); $'...' with C\n"
        "  escapes around a control character or a byte that is no UTF-8 (\\n, \\t, \\\\ for\n"
        "  \"\\\", \\' for \"'\", \\ooo in octal for any other byte). Unlike coreutils ls,\n"
        "  the tool quotes in a pipe too, so that every line is one name; -N (--literal)\n"
        "  prints the bytes unquoted, as coreutils ls does in a pipe. -0 (--null) ends\n"
        "  each name, as its bytes, with a NUL byte. --json writes a name whose bytes are\n"
        "  UTF-8 as a JSON string, any other as {\"bytes\": BASE64} of its bytes. The bytes\n"
        "  of a name are the file system's on POSIX, its UTF-8 on Windows.\n"
        "  Errors go to standard error as \"zylhost: COMMAND: 'PATH': reason\", the path\n"
        "  always quoted.\n"
        "\nexit codes:\n"
        "  0  done, or found\n"
        "  1  the operation failed, or found nothing\n"
        "  2  wrong usage\n"
        "  3  the module could not be loaded, or is of another version\n");
}

namespace {

int PrintVersion(const GlobalOptions& options) {
    // Printed before the module is opened, so the tool's own version is told even when the module
    // cannot be loaded and the exit code is kNoModule.
    std::printf("zylhost %s\n", ZYLHOST_VERSION);
    // A session of its own: --version runs no command, so neither a Context nor a handler is
    // needed. The path is empty unless --module gave one.
    ModuleSession session;
    if (!session.Open(options.modulePath)) {
        std::fprintf(stderr, "zylhost: %s\n", session.Error().c_str());
        return kNoModule;
    }
    // An empty version is told in words, so that the line does not end in a bare blank. The
    // strings whose c_str() is passed here live until the call has returned.
    std::printf("module %s %s\n", Shown(session.Path()).c_str(),
                session.Version().empty() ? "(no version check)" : session.Version().c_str());
    return kDone;
}

// The application's temporary directory, through the device library. It must stand: the
// tool makes nothing on the way to it. The module joins names to it directly, so it gets
// its final separator here.
bool SetTempRoot(const std::wstring& root) {
    // The failure reason read below belongs to this call, so no other platform call should come
    // between the two.
    std::uint32_t attributes = zyl::platform::GetAttributes(root.c_str());
    // Three cases are refused: an empty path, a path with nothing at it, and an entry that is no
    // directory. The attributes are tested for kNoAttributes before the directory bit, since that
    // value is a marker and its bits say nothing about an entry.
    if (root.empty() || attributes == zyl::platform::kNoAttributes ||
        !(attributes & zyl::platform::kAttributeDirectory)) {
        zyl::platform::Utf8Text reason;
        // Only a path with no attributes has a failure to describe. An empty path, or an entry
        // that is there but is no directory, gets the fixed text, because for these the last
        // failure would be missing or about something else. The order of the tests keeps
        // DescribeFailure from being called in those cases; where it is called and gives nothing,
        // the fixed text serves too. The 15 is that text's length and has to change with it.
        if (root.empty() || attributes != zyl::platform::kNoAttributes ||
            !zyl::platform::DescribeFailure(zyl::platform::LastFailure(), reason))
            reason.Assign("not a directory", 15);
        std::fprintf(stderr, "zylhost: --temp-root: %s: %s\n", Shown(root).c_str(), reason.Text());
        return false;
    }
    std::wstring directory = root;
    // back() needs a string that is not empty, which the check above has made sure of. "/tmp/x"
    // becomes "/tmp/x/", while "/tmp/x/" and a path ending in a backslash stay as they are.
    if (directory.back() != L'/' && directory.back() != L'\\')
        directory += L'/';
    // This sets state of the device library for the whole process rather than a field of
    // GlobalOptions. Main calls it while it still reads the options, so it is in place before the
    // Context is made and a command runs.
    ZYL::Devices::Sys::SetApplicationTempDirectory(ZYL::Objects::KString(directory.c_str()));
    return true;
}

int Main(int argc, char** argv) {
    // The command line is read in three parts: the global options, the command's name, and
    // everything after it, which goes to RunCommand unread. at is the index of the argument looked
    // at, and after the loop that of the command's name. Take zylhost -q --temp-root /tmp ls -U:
    // -q is 1, --temp-root is 2 and takes 3 as its value, the loop stops at 4 with ls, and -U is
    // left as the command's one argument.
    GlobalOptions options;
    bool version = false;
    int at = 1;
    // The loop ends at the first argument that is no option. A lone "-" and an empty argument are
    // none, so either is then taken as the command's name. Since the loop stops there, a -q after
    // the command is not seen here. Short options are compared whole and cannot be joined: -qv is
    // an unknown option.
    for (; at < argc && argv[at][0] == '-' && argv[at][1] != 0; ++at) {
        std::string option = argv[at];
        if (option == "--") {
            // break skips the loop's own step, so "--" has to be passed here, or it would be taken
            // for the command's name.
            ++at;
            break;
        }
        // Help is given at once, and nothing after it is looked at. Options before it have been
        // handled by then: an unknown one, or a --temp-root that is refused, ends the run before
        // this is reached.
        if (option == "-h" || option == "--help") {
            PrintHelp();
            return kDone;
        }
        if (option == "--version") {
            // Only noted here, since a --module that follows still has to be read: --version
            // --module PATH tells the version of the module at PATH.
            version = true;
        } else if (option == "-q" || option == "--quiet") {
            options.quiet = true;
        } else if (option == "-v" || option == "--verbose") {
            options.verbose = true;
        } else if ((option == "--module" || option == "--temp-root") && at + 1 < argc) {
            // The next argument is the value whatever it looks like, even with a leading dash, and
            // the step in at keeps the loop from reading it as an option. An option that comes
            // last has no value; it fails the test on argc above and gets the message below.
            std::wstring value = Widen(argv[++at]);
            // The module's path is only stored, so the last --module counts. The temporary
            // directory is checked and set at once; SetTempRoot has already printed the reason
            // when it gives false, so nothing is added here.
            if (option == "--module")
                options.modulePath = value;
            else if (!SetTempRoot(value))
                return kBadUsage;
        } else if (option == "--module" || option == "--temp-root") {
            return BadUsage(option + " needs a value (see zylhost --help)");
        } else {
            return BadUsage("unknown option " + option + " (see zylhost --help)");
        }
    }
    // Settled after the loop, so that quiet wins in either order: -q -v and -v -q both leave
    // verbose off. Code that gets the options need not weigh the two against each other.
    options.verbose = options.verbose && !options.quiet;
    // Something left over after --version is refused rather than ignored: zylhost --version ls is
    // wrong usage. This has to come before the check for a missing command, because --version is
    // complete without one.
    if (version && at < argc)
        return BadUsage(std::string("--version takes no command or operand: extra operand ") +
                        Shown(Widen(argv[at])) + " (see zylhost --help)");
    if (version)
        return PrintVersion(options);
    // Reached by zylhost alone, by options without a command, and by a final "--". It also guards
    // the reads of argv[at] below.
    if (at >= argc)
        return BadUsage("no command given (see zylhost --help)");
    // Looked up for the command line only, so a command of the shell alone, such as write, is
    // unknown here although the table has it.
    const Command* command = FindCommand(argv[at], kCommandLine);
    if (!command)
        return BadUsage("unknown command " + Shown(Widen(argv[at])) + " (see zylhost --help)");
    // The command's name is left out, as the shell leaves it out, so RunCommand gets the same kind
    // of list from both. Options and a "--" among these arguments are passed on as they stand.
    Arguments arguments;
    for (int i = at + 1; i < argc; ++i)
        arguments.push_back(Widen(argv[i]));
    // Made only now, so each kind of wrong usage above ends without a Context. options is declared
    // earlier in this function and therefore outlives it. The exit code is worked out by
    // RunCommand before the Context is destroyed on return.
    Context context(options);
    return RunCommand(*command, context, arguments, kCommandLine);
}

} // namespace
} // namespace zylhost

#if defined(_WIN32)
// Windows hands the command line over as wide text; the narrow arguments would be in the
// console's code page. Every argument is taken as UTF-8 from here on.
int wmain(int argc, wchar_t** wideArguments) {
    // Done before Main, so that whatever it prints, errors in the options included, comes after
    // the console has been set up.
    zyl::platform::UseUtf8Console();
    // All strings are stored before a pointer to one is taken. A push_back can move the strings to
    // new memory, and a short string keeps its characters inside itself, so pointers taken in the
    // same loop could be left dangling.
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(zylhost::Narrow(wideArguments[i]));
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which must stay unchanged until Main has
    // returned.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The null pointer after the last argument is what the standard promises of argv. argc does
    // not count it.
    argv.push_back(nullptr);
    return zylhost::Main(argc, argv.data());
}
#else
int main(int argc, char** argv) {
    // The arguments are passed on as they came; Main widens the ones it keeps. What it returns is
    // the exit code of the process.
    return zylhost::Main(argc, argv);
}
#endif
